// Access tokens for the backup service: each command redeems the stored refresh token once and stores the
// rotated one. Refreshes are serialised within the process by one lock and across the user's processes by
// an exclusive lock on a file in the user's temporary folder (taken in that order, released in reverse).
// Sign-in and sign-out take neither: they take only the short lock on the stored sign-in below.
#pragma once

#include "base/file_descriptor.hpp"
#include "cloud/cloud_env.hpp"

#include <chrono>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace quorvel::cloud {

inline constexpr std::string_view refresh_lock_file_name = "quorvel-docs-refresh.lock";
inline constexpr std::string_view sign_in_lock_file_name = "quorvel-docs-sign-in.lock";

struct RefreshError {
    enum class Kind {
        NotSignedIn,    // no refresh token is stored
        SessionExpired, // the stored sign-in was rejected or its rotation could not be stored; it is deleted
        Other,          // the stored sign-in is unchanged; text says why
    };
    Kind kind = Kind::Other;
    std::string text;
};

// The open lock file holding its exclusive whole-file lock; unlocks and closes when destroyed.
class RefreshLockFile {
public:
    explicit RefreshLockFile(FileDescriptor fd) : m_fd(std::move(fd)) {}
    RefreshLockFile(RefreshLockFile&& other) noexcept = default;
    RefreshLockFile& operator=(RefreshLockFile&&) = delete;
    RefreshLockFile(const RefreshLockFile&) = delete;
    RefreshLockFile& operator=(const RefreshLockFile&) = delete;
    ~RefreshLockFile();

private:
    FileDescriptor m_fd;
};

// The outcome of waiting for the lock file: the held lock, or none, either because the file cannot be had
// (then the in-process lock alone serialises) or because another process held it past the time-out.
struct LockFileWait {
    std::optional<RefreshLockFile> file;
    bool timed_out = false;
};

// Opens (creating it when missing) and locks the lock file of that name in the user's temporary folder,
// waiting at most `timeout` for the lock. Blocks.
LockFileWait acquire_lock_file(std::string_view name, std::chrono::milliseconds timeout);

// The refresh's lock file; runs on the pool for blocking work.
LockFileWait acquire_refresh_lock(std::chrono::milliseconds timeout);

// Held while the stored sign-in is replaced or deleted: by a sign-in's writes, by a sign-out, and by a
// refresh while it checks that the sign-in it redeemed is still the stored one and stores what it got.
// It holds a lock within the process and a lock file shared by the user's processes, so that another
// instance's check and store never falls between this one's. It is never held across a request or while
// waiting for the refresh's lock file, so it is held only for the few store calls; a lock file another
// process keeps past a few seconds, or one that cannot be had, leaves the lock within the process alone.
class StoredSignInLock {
public:
    StoredSignInLock();

private:
    std::unique_lock<std::mutex> m_process;
    std::optional<RefreshLockFile> m_file;
};

StoredSignInLock lock_stored_sign_in();

// A sign-out or a new sign-in while the grant is under way wins: the refresh then stores nothing and
// clears nothing, and goes on with what is stored now (none: "not signed in").
std::expected<std::string, RefreshError> refresh_access_token(const CloudEnv& env);

// The access token, or "not signed in", "the saved sign-in is no longer valid — please sign in again",
// "another process kept the sign-in locked — try again", or the refresh's own error text.
Result<std::string> get_access_token(const CloudEnv& env);

} // namespace quorvel::cloud
