// The seven cloud commands as rows of the command table call them: over the configuration the program was
// built with, the runtime's pool for blocking work, and the credential store and browser launcher that the
// platform layer installs at start.
#pragma once

#include "cloud/backups.hpp"
#include "cloud/cloud_env.hpp"
#include "cloud/sign_in.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::cloud {

// Installs the platform's services; called once at start, before any command arrives.
void install_cloud_services(std::unique_ptr<CredentialStore> store, std::unique_ptr<BrowserLauncher> launcher);

Result<CloudAccount> cloud_login_command();
Result<void> cloud_logout_command();
Result<std::optional<CloudAccount>> cloud_account_command();
Result<BackupList> cloud_list_backups_command();
Result<std::string> cloud_backup_command(const std::string& path);
Result<std::string> cloud_restore_command(const std::string& blob_name, const std::string& parent);
Result<void> cloud_delete_backup_command(const std::string& blob_name);

// Reply forms of the cloud records, found by the command table through argument-dependent lookup.
void write_reply_json(std::string& out, const CloudAccount& account);
void write_reply_json(std::string& out, const BackupList& list);

} // namespace quorvel::cloud
