// The provider's token endpoint: the form that redeems a code or a refresh token, and its answer.
#pragma once

#include "base/result.hpp"
#include "cloud/cloud_config.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::cloud {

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

} // namespace quorvel::cloud
