/*
 * Builds one sign-in attempt: a random verifier and state, a challenge derived from the verifier,
 * and the authorize address that carries them together with the loopback redirect.
 */
#include "cloud/authorization.hpp"

#include "base/text.hpp"
#include "cloud/cloud_encoding.hpp"

namespace quorvel::cloud {

Result<PkceValues> make_pkce_values() {
    PkceValues values;
    values.verifier = base64url_encode(QUORVEL_TRY(random_bytes(32)));
    // The challenge is the base64url SHA-256 of the verifier's text, which matches
    // code_challenge_method=S256 in the address.
    values.challenge = base64url_encode(sha256(values.verifier));
    values.state = base64url_encode(QUORVEL_TRY(random_bytes(32)));
    return values;
}

std::string redirect_uri_for(std::uint16_t port) { return "http://localhost:" + std::to_string(port); }

std::string authorization_url(const CloudConfig& config, std::string_view redirect_uri, std::string_view challenge,
                              std::string_view state) {
    // Only the redirect and the scope are percent-encoded, because base64url values contain no
    // characters that need escaping.
    return fill("{}/oauth2/v2.0/authorize?client_id={}&response_type=code&redirect_uri={}&scope={}"
                "&code_challenge={}&code_challenge_method=S256&state={}&prompt=select_account",
                {config.authority, config.client_id, percent_encode(redirect_uri), percent_encode(cloud_scope(config)),
                 challenge, state});
}

} // namespace quorvel::cloud
