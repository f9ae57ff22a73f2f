// Sign-in with the OAuth 2.0 authorization-code flow and PKCE through the default browser and a loopback
// redirect: the authorization page opens in the browser, the browser comes back to a one-request listener on
// 127.0.0.1 with the code, and the code is exchanged for tokens. The refresh token and the account are kept
// in the secret store; the access and id tokens are never stored.
#pragma once

#include "base/file_descriptor.hpp"
#include "base/result.hpp"
#include "cloud/cloud_env.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::cloud {

struct CloudAccount {
    std::string name;
    std::string email;
    bool operator==(const CloudAccount&) const = default;
};

// {"name":…,"email":…}, compact.
std::string write_cloud_account(const CloudAccount& account);
// Both members required and strings; other members ignored.
Result<CloudAccount> cloud_account_from_json(std::string_view text);

struct TokenResponse {
    std::string access_token;
    std::optional<std::string> refresh_token;
    std::optional<std::string> id_token;
};

Result<TokenResponse> token_response_from_json(std::string_view text);

// Why a token request failed: only an answer whose "error" is "invalid_grant" is a refusal of the grant,
// which ends a stored sign-in; every other failure (no answer, an unreadable success answer, any other
// status, 429 and 5xx included) is temporary and leaves it usable. Token requests never follow redirects.
struct TokenRequestError {
    enum class Kind { Temporary, Refused };
    Kind kind = Kind::Temporary;
    std::string message;

    // The message alone when temporary (an answer's message already begins with "login service: "), else
    // "login service: <message>".
    std::string text() const;
};

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// POSTs the pairs, in order, as a form to "<authority>/oauth2/v2.0/token".
std::expected<TokenResponse, TokenRequestError> request_tokens(const CloudConfig& config, const FormPairs& pairs);

// Name and e-mail from the id token's payload (its signature is not checked); none when the payload is
// not strict base64url or not JSON.
std::optional<CloudAccount> account_from_id_token(std::string_view token);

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

// A TCP listener bound to 127.0.0.1 on a port the system chose, and to ::1 on the same port. Owns its
// sockets; move-only.
class LoopbackListener {
public:
    static Result<LoopbackListener> bind();

    Result<std::uint16_t> port() const;
    // The listening sockets: 127.0.0.1, and ::1 on the same port where the system has IPv6.
    std::vector<int> descriptors() const;

private:
    explicit LoopbackListener(FileDescriptor fd) : m_fd(std::move(fd)) {}
    FileDescriptor m_fd;
    FileDescriptor m_fd6;
};

// The pages the listener sends back to the browser.
inline constexpr std::string_view sign_in_success_page =
    "<html><body style=\"font-family:sans-serif;padding:2rem\"><h3>Anmeldung erfolgreich</h3><p>Dieses Fenster "
    "kann geschlossen werden &mdash; zur&uuml;ck zu Quorvel Docs.</p></body></html>";
inline constexpr std::string_view sign_in_failure_page =
    "<html><body style=\"font-family:sans-serif;padding:2rem\"><h3>Anmeldung fehlgeschlagen</h3><p>Bitte in der "
    "App erneut versuchen.</p></body></html>";

// Serves every connection until one sends a request with the expected state, or the time is up, then
// closes the listener. Requests without that state get the failure page and are otherwise ignored, so a
// silent or stray connection cannot end the sign-in. Returns the authorization code when the request
// with the state carries one.
Result<std::string> wait_for_redirect(LoopbackListener listener, const std::string& expected_state,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(300));

// Stores a new sign-in's refresh token, then its account, without waiting for a refresh under way.
Result<void> store_sign_in(const CloudEnv& env, const std::string& refresh_token, const CloudAccount& account);

// The whole sign-in; stores the refresh token and the account and returns the account.
Result<CloudAccount> cloud_login(const CloudEnv& env);

} // namespace quorvel::cloud
