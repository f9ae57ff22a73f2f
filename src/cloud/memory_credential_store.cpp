/*
 * Keeps entries and injected failures in two maps behind one mutex. fail_on registers a failure
 * text for an operation and an entry name, and each CredentialStore method first asks failure
 * under the lock; on a match it fails with that text before touching the entries. put and entries
 * work on the map directly, with no injected failure.
 */
#include "cloud/memory_credential_store.hpp"

namespace quorvel::cloud {

void MemoryCredentialStore::fail_on(Operation operation, const std::string& name, const std::string& text) {
    std::lock_guard lock(m_mutex);
    // A second call for the same operation and name replaces the text, and nothing removes a
    // registered failure.
    m_failures[{operation, name}] = text;
}

std::map<std::string, std::string> MemoryCredentialStore::entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

void MemoryCredentialStore::put(const std::string& name, const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_entries[name] = text;
}

// Takes no lock itself because every caller already holds m_mutex, which is not recursive.
std::optional<std::string> MemoryCredentialStore::failure(Operation operation, const std::string& name) const {
    const auto found = m_failures.find({operation, name});
    if (found == m_failures.end())
        return std::nullopt;
    return found->second;
}

Result<void> MemoryCredentialStore::check_entry(const std::string& name) {
    std::lock_guard lock(m_mutex);
    if (auto text = failure(Operation::CheckEntry, name))
        return fail(*text);
    return {};
}

Result<void> MemoryCredentialStore::set_secret(const std::string& name, const std::string& text) {
    std::lock_guard lock(m_mutex);
    if (auto failure_text = failure(Operation::SetSecret, name))
        return fail(*failure_text);
    m_entries[name] = text;
    return {};
}

Result<std::optional<std::string>> MemoryCredentialStore::get_secret(const std::string& name) {
    std::lock_guard lock(m_mutex);
    if (auto text = failure(Operation::GetSecret, name))
        return fail(*text);
    const auto found = m_entries.find(name);
    if (found == m_entries.end())
        return std::optional<std::string>{};
    return std::optional<std::string>{found->second};
}

Result<EntryRemoval> MemoryCredentialStore::delete_entry(const std::string& name) {
    std::lock_guard lock(m_mutex);
    if (auto text = failure(Operation::DeleteEntry, name))
        return fail(*text);
    // erase returns how many keys went, 0 or 1 in a map, so a second delete of a name reports
    // Missing.
    return m_entries.erase(name) > 0 ? EntryRemoval::Deleted : EntryRemoval::Missing;
}

} // namespace quorvel::cloud
