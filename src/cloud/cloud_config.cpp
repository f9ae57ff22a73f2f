/*
 * Builds the configuration from values fixed at build time, and derives the sign-in scope from its
 * client identifier.
 */
#include "cloud/cloud_config.hpp"

#include "base/text.hpp"

namespace quorvel::cloud {

CloudConfig built_in_cloud_config() {
    // Connect, stall and lock time-outs are not set here and keep the defaults declared in
    // CloudConfig.
    return CloudConfig{
        .authority = QUORVEL_CLOUD_AUTHORITY,
        .client_id = QUORVEL_CLOUD_CLIENT_ID,
        .api_base = QUORVEL_CLOUD_API_BASE,
        .ca_file = QUORVEL_CLOUD_CA_FILE,
        .redirect_timeout = std::chrono::seconds(QUORVEL_CLOUD_REDIRECT_TIMEOUT_SECONDS),
    };
}

std::string cloud_scope(const CloudConfig& config) {
    return fill("api://{}/Backups.ReadWrite openid profile offline_access", {config.client_id});
}

} // namespace quorvel::cloud
