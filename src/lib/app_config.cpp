#include "lib/app_config.hpp"

namespace quorvel::app_config {

std::string content_security_policy() {
    std::string policy;
    for (const auto directive : content_security_policy_directives) {
        if (!policy.empty())
            policy += "; ";
        policy += directive;
    }
    return policy;
}

} // namespace quorvel::app_config
