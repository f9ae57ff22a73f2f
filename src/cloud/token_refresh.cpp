#include "cloud/token_refresh.hpp"

#include "base/system.hpp"
#include "base/text.hpp"
#include "cloud/secret_store.hpp"
#include "cloud/temporary_folder.hpp"
#include "cloud/token_request.hpp"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <thread>

namespace quorvel::cloud {

namespace texts {
constexpr std::string_view not_signed_in = "not signed in";
constexpr std::string_view session_expired = "the saved sign-in is no longer valid \u2014 please sign in again";
constexpr std::string_view rotation_not_stored = "cloud: could not store the rotated refresh token ({})\n";
constexpr std::string_view token_rejected = "cloud: refresh token rejected ({}) \u2014 clearing the stored login\n";
constexpr std::string_view lock_timed_out = "another process kept the sign-in locked \u2014 try again";
} // namespace texts

namespace {

// Created on first use and never destroyed, so that no refresh outlives them at exit.
std::mutex& refresh_lock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::mutex& stored_sign_in_lock() {
    static auto* lock = new std::mutex;
    return *lock;
}

constexpr auto lock_poll_interval = std::chrono::milliseconds(10);
// Another instance holds the stored sign-in's lock for a few store calls only.
constexpr auto stored_sign_in_wait = std::chrono::seconds(5);

void write_error_line(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

flock whole_file(short type) {
    flock region{};
    region.l_type = type;
    region.l_whence = SEEK_SET;
    region.l_start = 0;
    region.l_len = 0; // To the end of the file however long it grows: the whole file.
    return region;
}

} // namespace

RefreshLockFile::~RefreshLockFile() {
    if (m_fd)
        (void)system::set_lock(m_fd.get(), F_OFD_SETLK, whole_file(F_UNLCK));
}

LockFileWait acquire_refresh_lock(std::chrono::milliseconds timeout) {
    return acquire_lock_file(refresh_lock_file_name, timeout);
}

LockFileWait acquire_lock_file(std::string_view name, std::chrono::milliseconds timeout) {
    const auto folder = user_temporary_folder();
    if (!folder)
        return {};
    const auto path = *folder / name;
    // A link planted under the name is never followed.
    auto opened = system::open(path, O_WRONLY | O_CREAT | O_NOFOLLOW, 0600);
    if (!opened)
        return {};
    // Open-file-description locks: exclusive between processes and between separate opens in one process.
    // Polled rather than waited for, so that a process that never lets go cannot hold this one forever.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto locked = system::set_lock(opened->get(), F_OFD_SETLK, whole_file(F_WRLCK));
        if (locked)
            return {RefreshLockFile(std::move(*opened)), false};
        if (const int code = locked.error().code; code != EINTR && code != EAGAIN && code != EACCES)
            return {};
        if (std::chrono::steady_clock::now() >= deadline)
            return {std::nullopt, true};
        std::this_thread::sleep_for(lock_poll_interval);
    }
}

StoredSignInLock::StoredSignInLock() : m_process(stored_sign_in_lock()) {
    if (auto waited = acquire_lock_file(sign_in_lock_file_name, stored_sign_in_wait); waited.file)
        m_file.emplace(std::move(*waited.file));
}

StoredSignInLock lock_stored_sign_in() { return StoredSignInLock(); }

std::expected<std::string, RefreshError> refresh_access_token(const CloudEnv& env) {
    using Kind = RefreshError::Kind;
    // Declared in lock order; destroyed in reverse, so the file lock goes before the process lock.
    const std::lock_guard process_lock(refresh_lock());
    std::optional<RefreshLockFile> file_lock;
    // Without the file lock (the job failed, the file could not be had) the refresh goes on.
    if (auto waited =
            await_blocking(env, [timeout = env.config.lock_timeout] { return acquire_refresh_lock(timeout); })) {
        // Going on would send the same refresh token as the other process, which a provider that rotates
        // tokens takes for a stolen one.
        if (waited->timed_out)
            return std::unexpected(RefreshError{Kind::Other, std::string(texts::lock_timed_out)});
        if (waited->file)
            file_lock.emplace(std::move(*waited->file));
    }

    for (;;) {
        auto stored = read_secret(*env.store, "refresh_token");
        if (!stored)
            return std::unexpected(RefreshError{Kind::Other, std::move(stored).error()});
        if (!*stored)
            return std::unexpected(RefreshError{Kind::NotSignedIn, {}});

        const FormPairs grant = {
            {"client_id", env.config.client_id},
            {"grant_type", "refresh_token"},
            {"refresh_token", **stored},
            {"scope", cloud_scope(env.config)},
        };
        auto tokens = request_tokens(env.config, grant);
        if (!tokens && tokens.error().kind == TokenRequestError::Kind::Temporary)
            return std::unexpected(RefreshError{Kind::Other, std::move(tokens.error().message)});

        const auto stored_lock = lock_stored_sign_in();
        // Signed out or signed in anew meanwhile: the answer belongs to a sign-in that is gone, and storing
        // its token or clearing the store would undo what the user just did.
        auto current = read_secret(*env.store, "refresh_token");
        if (!current)
            return std::unexpected(RefreshError{Kind::Other, std::move(current).error()});
        if (*current != *stored)
            continue;

        if (tokens) {
            if (tokens->refresh_token) {
                if (auto written = write_secret(*env.store, "refresh_token", *tokens->refresh_token); !written) {
                    write_error_line(fill(texts::rotation_not_stored, {written.error()}));
                    cloud_logout(*env.store);
                    return std::unexpected(RefreshError{Kind::SessionExpired, {}});
                }
            }
            return std::move(tokens->access_token);
        }
        write_error_line(fill(texts::token_rejected, {tokens.error().message}));
        cloud_logout(*env.store);
        return std::unexpected(RefreshError{Kind::SessionExpired, {}});
    }
}

Result<std::string> get_access_token(const CloudEnv& env) {
    auto token = refresh_access_token(env);
    if (token)
        return std::move(*token);
    switch (token.error().kind) {
    case RefreshError::Kind::NotSignedIn: return fail(std::string(texts::not_signed_in));
    case RefreshError::Kind::SessionExpired: return fail(std::string(texts::session_expired));
    case RefreshError::Kind::Other: return fail(std::move(token.error().text));
    }
    return fail(std::move(token.error().text));
}

} // namespace quorvel::cloud
