// The backup commands: the stored account, and list, back up, restore and delete against the backup
// service, which hands out addresses in a blob storage where the workspace archive itself travels whole.
#pragma once

#include "cloud/cloud_account.hpp"
#include "cloud/cloud_env.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cloud {

struct BackupEntry {
    std::string name; // the blob name, opaque: passed back unchanged to restore and delete
    std::uint64_t size = 0;
    std::string last_modified;
    bool operator==(const BackupEntry&) const = default;
};

// The listed backups as the list command replies them.
struct BackupList {
    std::vector<BackupEntry> entries;
};

// Appends {"names":[…],"sizes":[…],"lastModified":[…]}, compact: the n-th element of each array belongs to the
// n-th entry. Without the member names in every entry a long list is about a third shorter to send and to read.
void write_backup_list(std::string& out, const BackupList& list);

// The entries of the service's list answer: one per element of its "backups" array (none when the answer is
// no object or that member no array); members missing or of another type give the defaults (empty texts,
// size 0). Fails with the parser's message when the answer is no JSON.
Result<std::vector<BackupEntry>> backups_from_answer(std::string_view body);

// POSTs the body as JSON to "<api base>/<path>" with the bearer token; the answer's JSON value.
Result<nlohmann::json> api_post(const CloudEnv& env, const std::string& token, const std::string& path,
                                const nlohmann::json& body);

// The last component of the workspace path ("workspace" when there is none).
std::string backup_workspace_name(std::string_view path);

// The blob name's last segment without its ".zip" endings, or "backup" when that is no plain file name.
std::string restore_stem(std::string_view blob_name);

// The stored account; none when nobody is signed in or the stored text does not decode.
Result<std::optional<CloudAccount>> cloud_account(const CloudEnv& env);

// Deletes the stored sign-in at once, without waiting for a refresh under way; never fails.
void cloud_sign_out(const CloudEnv& env);
Result<std::vector<BackupEntry>> cloud_list_backups(const CloudEnv& env);
// The new backup's blob name (empty when the service named none).
Result<std::string> cloud_backup(const CloudEnv& env, const std::string& path);
// The path of the new workspace folder made below parent.
Result<std::string> cloud_restore(const CloudEnv& env, const std::string& blob_name, const std::string& parent);
Result<void> cloud_delete_backup(const CloudEnv& env, const std::string& blob_name);

} // namespace quorvel::cloud
