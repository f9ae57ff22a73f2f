// The asynchronous runtime beside the GTK main loop: a pool of worker threads for tasks (the commands that
// must not hold the event-loop thread) and a separate pool for blocking work (waiting for the browser, the
// credential store, writing archives), so that blocking calls never starve the tasks.
//
//   run_task(fn)       runs fn on a worker thread and returns at once; fn answers its invocation itself.
//   run_blocking(fn)   runs fn on the blocking pool; the future yields fn's result (or rethrows what it threw).
//
// A task may wait on a run_blocking future. Both pools grow when every thread is busy (up to a bound far
// above what the app ever runs at once, beyond which jobs queue) and let threads go after a while idle, so
// several tasks that wait on the network each have a thread of their own. The pools live until the process
// ends; nothing is cancelled.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace quorvel {

using Job = std::move_only_function<void()>;

void run_task(Job task);

// The job behind run_blocking, for work whose result nobody awaits.
void run_blocking_job(Job job);

template <typename Function>
auto run_blocking(Function function) -> std::future<std::invoke_result_t<Function&>> {
    std::packaged_task<std::invoke_result_t<Function&>()> task(std::move(function));
    auto result = task.get_future();
    run_blocking_job([task = std::move(task)]() mutable { task(); });
    return result;
}

} // namespace quorvel
