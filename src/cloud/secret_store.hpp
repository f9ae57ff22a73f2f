// Secrets kept in the credential store in checked chunks. A secret N is stored as the text
// "v1:<characters>:<digest>:<value>", cut into entries N.0 to N.15 of 1,000 characters each, so that a
// reader can tell a whole value from a damaged or half-written one and discard the latter.
#pragma once

#include "cloud/credential_store.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace quorvel::cloud {

inline constexpr std::size_t secret_chunk_characters = 1000;
inline constexpr std::size_t secret_chunk_limit = 16;

// SHA-256 of the value's UTF-8 bytes; the first 8 bytes as 16 lower-case hexadecimal digits.
std::string secret_digest(std::string_view value);

Result<void> write_secret(CredentialStore& store, const std::string& name, const std::string& value);

// The value, or none when nothing (or a damaged value, which is then discarded) is stored.
Result<std::optional<std::string>> read_secret(CredentialStore& store, const std::string& name);

// Deletes the chunks first to 15; missing chunks are skipped.
Result<void> delete_secret_chunks(CredentialStore& store, const std::string& name, std::size_t first);

Result<void> delete_secret(CredentialStore& store, const std::string& name);

// Deletes the stored sign-in (the secrets "refresh_token" and "account"); never fails.
void cloud_logout(CredentialStore& store);

} // namespace quorvel::cloud
