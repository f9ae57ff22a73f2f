/*
 * Converts the signed-in account between its stored JSON text and the claims of a provider id
 * token. What write_cloud_account writes, cloud_account_from_json reads back, and it needs both
 * members. account_from_id_token reads only the token's middle, dot-separated part, and it leaves
 * a member empty when its claim is absent or not a string.
 */
#include "cloud/cloud_account.hpp"

#include "base/text.hpp"
#include "cloud/cloud_encoding.hpp"
#include "cloud/cloud_json.hpp"
#include "lib/records.hpp"

#include <nlohmann/json.hpp>

#include <utility>

namespace quorvel::cloud {

std::string write_cloud_account(const CloudAccount& account) {
    // Written by hand so that "name" comes before "email" whatever the JSON library's member order.
    return fill("{\"name\":{},\"email\":{}}",
                {nlohmann::json(account.name).dump(), nlohmann::json(account.email).dump()});
}

Result<CloudAccount> cloud_account_from_json(std::string_view text) {
    const auto value = QUORVEL_TRY(parse_json_object(text, {"name", "email"}));
    CloudAccount account;
    // Each pair points at a member of the account, so a checked string is moved straight into
    // place; an absent or non-string member ends the loop with an error.
    for (auto [key, field] : {std::pair{"name", &account.name}, std::pair{"email", &account.email}}) {
        auto member = QUORVEL_TRY(string_member(value, key, Nullable::No));
        if (!member)
            return fail(missing_field_text(key));
        *field = std::move(*member);
    }
    return account;
}

std::optional<CloudAccount> account_from_id_token(std::string_view token) {
    const auto first_dot = token.find('.');
    if (first_dot == std::string_view::npos)
        return std::nullopt;
    auto payload = token.substr(first_dot + 1);
    // For "h.p.s" the payload is "p"; for "h.p", with no second dot, find gives npos and substr
    // keeps the whole rest.
    payload = payload.substr(0, payload.find('.'));
    const auto bytes = base64url_decode(payload);
    if (!bytes)
        return std::nullopt;
    nlohmann::json claims;
    try {
        claims = nlohmann::json::parse(*bytes);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    CloudAccount account;
    if (claims.is_object()) {
        if (const auto name = claims.find("name"); name != claims.end() && name->is_string())
            account.name = name->get<std::string>();
        // The e-mail comes from the preferred_username claim, not from a claim named email.
        if (const auto email = claims.find("preferred_username"); email != claims.end() && email->is_string())
            account.email = email->get<std::string>();
    }
    return account;
}

} // namespace quorvel::cloud
