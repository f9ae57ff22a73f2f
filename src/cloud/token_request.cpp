#include "cloud/token_request.hpp"

#include "base/text.hpp"
#include "base/utf8.hpp"
#include "cloud/cloud_encoding.hpp"
#include "cloud/cloud_json.hpp"
#include "cloud/http_client.hpp"
#include "lib/records.hpp"

#include <nlohmann/json.hpp>

namespace quorvel::cloud {

namespace texts {
constexpr std::string_view login_service = "login service: {}";
} // namespace texts

namespace {

// The OAuth error code of a refused code or refresh token (RFC 6749, section 5.2).
constexpr std::string_view invalid_grant = "invalid_grant";

} // namespace

Result<TokenResponse> token_response_from_json(std::string_view text) {
    const auto value = QUORVEL_TRY(parse_json_object(text, {"access_token", "refresh_token", "id_token"}));
    TokenResponse response;
    auto access = QUORVEL_TRY(string_member(value, "access_token", Nullable::No));
    if (!access)
        return fail(missing_field_text("access_token"));
    response.access_token = std::move(*access);
    response.refresh_token = QUORVEL_TRY(string_member(value, "refresh_token", Nullable::Yes));
    response.id_token = QUORVEL_TRY(string_member(value, "id_token", Nullable::Yes));
    return response;
}

std::string TokenRequestError::text() const {
    return kind == Kind::Temporary ? message : fill(texts::login_service, {message});
}

std::expected<TokenResponse, TokenRequestError> request_tokens(const CloudConfig& config, const FormPairs& pairs) {
    using Kind = TokenRequestError::Kind;
    const HttpRequest request{
        .method = "POST",
        .url = config.authority + "/oauth2/v2.0/token",
        .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
        .body = form_encode(pairs),
        // The form carries the refresh token or the code verifier: it goes to the provider's address only.
        .redirects = Redirects::Refuse,
    };
    auto response = send_request(config, request);
    if (!response)
        return std::unexpected(TokenRequestError{Kind::Temporary, std::move(response).error()});
    if (response->status >= 200 && response->status <= 299) {
        auto decoded = token_response_from_json(response->body);
        if (!decoded)
            return std::unexpected(TokenRequestError{Kind::Temporary, undecodable_body_text(decoded.error())});
        return std::move(*decoded);
    }
    std::string message = lossy_utf8(response->body);
    bool grant_refused = false;
    try {
        const auto value = nlohmann::json::parse(message);
        if (value.is_object()) {
            if (const auto found = value.find("error_description"); found != value.end() && found->is_string())
                message = found->get<std::string>();
            const auto error = value.find("error");
            grant_refused = error != value.end() && error->is_string() && *error == invalid_grant;
        }
    } catch (const nlohmann::json::exception&) {
        // Not JSON: the whole body is the message.
    }
    // Only the provider's word that the grant itself is invalid ends a stored sign-in; a rate limit, an
    // outage or a redirect says nothing about it.
    if (grant_refused)
        return std::unexpected(TokenRequestError{Kind::Refused, std::move(message)});
    if (message.empty())
        message = "HTTP " + status_text(response->status);
    return std::unexpected(TokenRequestError{Kind::Temporary, fill(texts::login_service, {message})});
}

} // namespace quorvel::cloud
