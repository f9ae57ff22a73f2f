#include "lib/task_runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// The promises are shared with the jobs, so that a job still returning from set_value never touches a
// promise the test has already destroyed.
template <typename T>
std::shared_ptr<std::promise<T>> shared_promise() {
    return std::make_shared<std::promise<T>>();
}

TEST(TaskRuntime, RunsTasksOffTheCallingThread) {
    auto ran_on = shared_promise<std::thread::id>();
    run_task([ran_on] { ran_on->set_value(std::this_thread::get_id()); });
    auto future = ran_on->get_future();
    ASSERT_EQ(future.wait_for(30s), std::future_status::ready);
    EXPECT_NE(future.get(), std::this_thread::get_id());
}

TEST(TaskRuntime, BlockingWorkAnswersThroughItsFuture) {
    EXPECT_EQ(run_blocking([] { return std::string("done"); }).get(), "done");

    std::future<int> failing = run_blocking([]() -> int { throw std::runtime_error("disk gone"); });
    try {
        failing.get();
        ADD_FAILURE() << "the exception did not reach the future";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "disk gone");
    }

    // A task may wait on blocking work, which runs on the other pool.
    auto answer = shared_promise<std::string>();
    run_task([answer] {
        answer->set_value(run_blocking([] { return std::string("from the pool"); }).get() + " in a task");
    });
    auto future = answer->get_future();
    ASSERT_EQ(future.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(future.get(), "from the pool in a task");
}

// Jobs that can only end together need a thread each: a pool of a fixed small size would never finish them.
TEST(TaskRuntime, GrowsSoThatWaitingJobsDoNotStarveEachOther) {
    constexpr int count = 40;
    struct Rendezvous {
        std::latch all_started{count};
        std::atomic<int> finished{0};
        std::promise<void> done;
    };
    for (const bool tasks : {true, false}) {
        auto rendezvous = std::make_shared<Rendezvous>();
        for (int i = 0; i < count; ++i) {
            auto job = [rendezvous] {
                rendezvous->all_started.arrive_and_wait();
                if (++rendezvous->finished == count)
                    rendezvous->done.set_value();
            };
            if (tasks)
                run_task(job);
            else
                run_blocking_job(job);
        }
        EXPECT_EQ(rendezvous->done.get_future().wait_for(60s), std::future_status::ready)
            << (tasks ? "tasks" : "blocking jobs");
    }
}

} // namespace
} // namespace quorvel
