/*
 * Runs a blocking job directly on the caller's thread and turns any exception into a failure text
 * instead of letting it escape.
 */
#include "cloud/cloud_env.hpp"

#include "base/text.hpp"
#include <exception>

namespace quorvel::cloud {

Result<void> run_in_place(std::function<void()> job) {
    try {
        job();
    } catch (const std::exception& error) {
        return fail(fill("blocking job failed: {}", {error.what()}));
    } catch (...) {
        return fail("blocking job failed");
    }
    return {};
}

} // namespace quorvel::cloud
