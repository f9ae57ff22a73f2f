// A credential store held in memory. The tests use it for what a real keyring cannot be made to do on
// demand: refuse an entry name, fail a write, a read or a deletion of one particular entry.
#pragma once

#include "cloud/credential_store.hpp"

#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace quorvel::cloud {

class MemoryCredentialStore final : public CredentialStore {
public:
    enum class Operation { CheckEntry, SetSecret, GetSecret, DeleteEntry };

    // From now on, the operation on the entry fails with the text.
    void fail_on(Operation operation, const std::string& name, const std::string& text);

    // The entries as they are now, by name.
    std::map<std::string, std::string> entries() const;
    void put(const std::string& name, const std::string& text);

    Result<void> check_entry(const std::string& name) override;
    Result<void> set_secret(const std::string& name, const std::string& text) override;
    Result<std::optional<std::string>> get_secret(const std::string& name) override;
    Result<EntryRemoval> delete_entry(const std::string& name) override;

private:
    std::optional<std::string> failure(Operation operation, const std::string& name) const;

    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_entries;
    std::map<std::pair<Operation, std::string>, std::string> m_failures;
};

inline void MemoryCredentialStore::fail_on(Operation operation, const std::string& name, const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_failures[{operation, name}] = text;
}

inline std::map<std::string, std::string> MemoryCredentialStore::entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

inline void MemoryCredentialStore::put(const std::string& name, const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_entries[name] = text;
}

inline std::optional<std::string> MemoryCredentialStore::failure(Operation operation, const std::string& name) const {
    const auto found = m_failures.find({operation, name});
    if (found == m_failures.end())
        return std::nullopt;
    return found->second;
}

inline Result<void> MemoryCredentialStore::check_entry(const std::string& name) {
    std::lock_guard lock(m_mutex);
    if (auto text = failure(Operation::CheckEntry, name))
        return fail(*text);
    return {};
}

inline Result<void> MemoryCredentialStore::set_secret(const std::string& name, const std::string& text) {
    std::lock_guard lock(m_mutex);
    if (auto failure_text = failure(Operation::SetSecret, name))
        return fail(*failure_text);
    m_entries[name] = text;
    return {};
}

inline Result<std::optional<std::string>> MemoryCredentialStore::get_secret(const std::string& name) {
    std::lock_guard lock(m_mutex);
    if (auto text = failure(Operation::GetSecret, name))
        return fail(*text);
    const auto found = m_entries.find(name);
    if (found == m_entries.end())
        return std::optional<std::string>{};
    return std::optional<std::string>{found->second};
}

inline Result<EntryRemoval> MemoryCredentialStore::delete_entry(const std::string& name) {
    std::lock_guard lock(m_mutex);
    if (auto text = failure(Operation::DeleteEntry, name))
        return fail(*text);
    return m_entries.erase(name) > 0 ? EntryRemoval::Deleted : EntryRemoval::Missing;
}

} // namespace quorvel::cloud
