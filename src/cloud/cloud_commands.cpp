#include "cloud/cloud_commands.hpp"

#include "cloud/secret_store.hpp"
#include "lib/task_runtime.hpp"

#include <mutex>

namespace quorvel::cloud {

namespace {

constexpr std::string_view no_services = "cloud services are not available";

struct Services {
    std::unique_ptr<CredentialStore> store;
    std::unique_ptr<BrowserLauncher> launcher;
};

// Installed once at start and kept until the process ends, so that no task outlives them.
Services*& installed() {
    static Services* services = nullptr;
    return services;
}

std::mutex& install_mutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Runs the job on the runtime's pool for blocking work and waits for it; what the job throws comes back
// through the future.
Result<void> run_on_blocking_pool(std::function<void()> job) {
    return run_in_place([&job] { run_blocking(std::move(job)).get(); });
}

Result<CloudEnv> command_env() {
    std::lock_guard lock(install_mutex());
    const Services* services = installed();
    if (!services)
        return fail(std::string(no_services));
    CloudEnv env;
    env.config = built_in_cloud_config();
    env.store = services->store.get();
    env.launcher = services->launcher.get();
    env.run_blocking = run_on_blocking_pool;
    return env;
}

} // namespace

void install_cloud_services(std::unique_ptr<CredentialStore> store, std::unique_ptr<BrowserLauncher> launcher) {
    std::lock_guard lock(install_mutex());
    installed() = new Services{std::move(store), std::move(launcher)};
}

Result<CloudAccount> cloud_login_command() { return cloud_login(QUORVEL_TRY(command_env())); }

Result<void> cloud_logout_command() {
    // Signing out never fails: without a store there is no sign-in to delete.
    if (auto env = command_env())
        cloud_sign_out(*env);
    return {};
}

Result<std::optional<CloudAccount>> cloud_account_command() { return cloud_account(QUORVEL_TRY(command_env())); }

Result<BackupList> cloud_list_backups_command() {
    const auto env = QUORVEL_TRY(command_env());
    return BackupList{QUORVEL_TRY(cloud_list_backups(env))};
}

Result<std::string> cloud_backup_command(const std::string& path) {
    return cloud_backup(QUORVEL_TRY(command_env()), path);
}

Result<std::string> cloud_restore_command(const std::string& blob_name, const std::string& parent) {
    return cloud_restore(QUORVEL_TRY(command_env()), blob_name, parent);
}

Result<void> cloud_delete_backup_command(const std::string& blob_name) {
    return cloud_delete_backup(QUORVEL_TRY(command_env()), blob_name);
}

void write_reply_json(std::string& out, const CloudAccount& account) { out += write_cloud_account(account); }

void write_reply_json(std::string& out, const BackupList& list) { write_backup_list(out, list); }

} // namespace quorvel::cloud
