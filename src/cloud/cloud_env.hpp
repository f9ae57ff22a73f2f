// What the cloud commands run with: the configuration, the credential store, the browser launcher and the
// runtime's pool for blocking work.
#pragma once

#include "base/result.hpp"
#include "cloud/cloud_config.hpp"
#include "cloud/credential_store.hpp"

#include <functional>
#include <optional>
#include <string>
#include <type_traits>

namespace quorvel::cloud {

// Opens an address in the user's default browser.
class BrowserLauncher {
public:
    virtual ~BrowserLauncher() = default;
    virtual Result<void> open(const std::string& url) = 0;
};

// Runs a job on the pool for blocking work and returns when it has ended; fails with the runtime's text when
// the job could not run or stopped on an internal error.
using BlockingRunner = std::function<Result<void>(std::function<void()>)>;

// Runs the job on the calling thread; an exception it throws becomes the failure text ("blocking job
// failed: <what>").
Result<void> run_in_place(std::function<void()> job);

struct CloudEnv {
    CloudConfig config;
    CredentialStore* store = nullptr;
    BrowserLauncher* launcher = nullptr;
    BlockingRunner run_blocking = run_in_place;
};

// Runs the job through env.run_blocking and hands back what it returned.
template <typename Job>
Result<std::invoke_result_t<Job&>> await_blocking(const CloudEnv& env, Job job) {
    std::optional<std::invoke_result_t<Job&>> outcome;
    QUORVEL_TRY(env.run_blocking([&] { outcome.emplace(job()); }));
    if (!outcome)
        return fail("blocking job ended without a result");
    return std::move(*outcome);
}

} // namespace quorvel::cloud
