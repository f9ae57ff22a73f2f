// Access tokens for the backup service: each command redeems the stored refresh token once and stores the
// rotated one. Refreshes are serialised within the process by one lock and across the user's processes by
// an exclusive lock on a file in the user's temporary folder (taken in that order, released in reverse).
#pragma once

#include "cloud/cloud_env.hpp"

#include <expected>
#include <optional>
#include <string>

namespace quorvel::cloud {

inline constexpr std::string_view refresh_lock_file_name = "quorvel-docs-refresh.lock";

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
    explicit RefreshLockFile(int fd) : m_fd(fd) {}
    RefreshLockFile(RefreshLockFile&& other) noexcept;
    RefreshLockFile& operator=(RefreshLockFile&&) = delete;
    RefreshLockFile(const RefreshLockFile&) = delete;
    RefreshLockFile& operator=(const RefreshLockFile&) = delete;
    ~RefreshLockFile();

private:
    int m_fd;
};

// Opens (creating it when missing) and locks the lock file, waiting until the lock is granted; none when
// the file cannot be opened or locked. Blocks: runs on the pool for blocking work.
std::optional<RefreshLockFile> acquire_refresh_lock();

std::expected<std::string, RefreshError> refresh_access_token(const CloudEnv& env);

// The access token, or "not signed in", "the saved sign-in is no longer valid — please sign in again", or
// the refresh's own error text.
Result<std::string> get_access_token(const CloudEnv& env);

} // namespace quorvel::cloud
