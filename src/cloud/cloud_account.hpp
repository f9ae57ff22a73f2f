// The signed-in account as the secret store keeps it, and as the provider's id token names it.
#pragma once

#include "base/result.hpp"

#include <optional>
#include <string>
#include <string_view>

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

// Name and e-mail from the id token's payload (its signature is not checked); none when the payload is
// not strict base64url or not JSON.
std::optional<CloudAccount> account_from_id_token(std::string_view token);

} // namespace quorvel::cloud
