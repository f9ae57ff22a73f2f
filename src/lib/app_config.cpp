/*
 * Joins the fixed directive list with "; " into one policy text, adding the given script sources
 * to the scripts directive only.
 */
#include "lib/app_config.hpp"

namespace quorvel::app_config {

std::string content_security_policy(std::span<const std::string_view> script_sources) {
    std::string policy;
    for (const auto directive : content_security_policy_directives) {
        if (!policy.empty())
            policy += "; ";
        policy += directive;
        // Matched by prefix with its trailing space, so the sources land only after the script-src
        // directive.
        if (directive.starts_with("script-src ")) {
            for (const auto source : script_sources) {
                policy += ' ';
                policy += source;
            }
        }
    }
    return policy;
}

} // namespace quorvel::app_config
