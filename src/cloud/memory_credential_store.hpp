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

} // namespace quorvel::cloud
