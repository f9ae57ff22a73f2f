// The per-user credential store as the cloud code sees it: entries addressed by (service, entry name) that
// hold one UTF-8 text each. The platform layer implements it over the desktop's secret service; tests also
// use the in-memory store (memory_credential_store.hpp).
#pragma once

#include "base/result.hpp"

#include <optional>
#include <string>

namespace quorvel::cloud {

// The service every entry of this application belongs to.
inline constexpr std::string_view credential_service = "quorvel-docs";

enum class EntryRemoval { Deleted, Missing };

class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // Checks that the store can address the entry (service, name); this is the making of an entry handle.
    virtual Result<void> check_entry(const std::string& name) = 0;
    // Creates or replaces the entry's text.
    virtual Result<void> set_secret(const std::string& name, const std::string& text) = 0;
    // The entry's text, or none when the entry is missing.
    virtual Result<std::optional<std::string>> get_secret(const std::string& name) = 0;
    virtual Result<EntryRemoval> delete_entry(const std::string& name) = 0;
};

// A handle on one entry of a store, made by credential_entry.
class CredentialEntry {
public:
    Result<void> set_secret(const std::string& text) const { return m_store->set_secret(m_name, text); }
    Result<std::optional<std::string>> get_secret() const { return m_store->get_secret(m_name); }
    Result<EntryRemoval> delete_entry() const { return m_store->delete_entry(m_name); }

private:
    friend Result<CredentialEntry> credential_entry(CredentialStore& store, const std::string& name);
    CredentialEntry(CredentialStore& store, std::string name) : m_store(&store), m_name(std::move(name)) {}

    CredentialStore* m_store;
    std::string m_name;
};

inline Result<CredentialEntry> credential_entry(CredentialStore& store, const std::string& name) {
    QUORVEL_TRY(store.check_entry(name));
    return CredentialEntry(store, name);
}

} // namespace quorvel::cloud
