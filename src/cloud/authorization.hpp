// The address that opens the provider's sign-in page in the browser: the PKCE values of one attempt, and
// the loopback redirect address the browser comes back to.
#pragma once

#include "base/result.hpp"
#include "cloud/cloud_config.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::cloud {

// The values of one sign-in attempt, each 43 characters of base64url.
struct PkceValues {
    std::string verifier;
    std::string challenge;
    std::string state;
};

// Fresh values from the system's random source; fails with "os rng".
Result<PkceValues> make_pkce_values();

std::string redirect_uri_for(std::uint16_t port);

std::string authorization_url(const CloudConfig& config, std::string_view redirect_uri, std::string_view challenge,
                              std::string_view state);

} // namespace quorvel::cloud
