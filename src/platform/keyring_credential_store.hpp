// The credential store over the desktop's Secret Service (libsecret): an entry is the item whose
// attributes are the service "quorvel-docs" and the entry name, kept in the default collection.
#pragma once

#include "cloud/credential_store.hpp"

namespace quorvel::platform {

class KeyringCredentialStore final : public cloud::CredentialStore {
public:
    Result<void> check_entry(const std::string& name) override;
    Result<void> set_secret(const std::string& name, const std::string& text) override;
    Result<std::optional<std::string>> get_secret(const std::string& name) override;
    Result<cloud::EntryRemoval> delete_entry(const std::string& name) override;
};

} // namespace quorvel::platform
