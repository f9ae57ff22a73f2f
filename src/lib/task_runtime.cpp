#include "lib/task_runtime.hpp"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

namespace quorvel {

namespace {

class ThreadPool {
public:
    ThreadPool(std::size_t max_threads, std::chrono::seconds idle_time)
        : m_max_threads(max_threads), m_idle_time(idle_time) {}

    void post(Job job) {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        // Every queued job needs a thread of its own while the bound allows: an idle thread that was
        // woken but has not yet taken its job still counts as idle.
        if (m_jobs.size() > m_idle_threads && m_threads < m_max_threads) {
            ++m_threads;
            std::thread([this] { work(); }).detach();
        } else {
            m_wake.notify_one();
        }
    }

private:
    void work() {
        std::unique_lock lock(m_mutex);
        while (true) {
            ++m_idle_threads;
            const bool has_job = m_wake.wait_for(lock, m_idle_time, [this] { return !m_jobs.empty(); });
            --m_idle_threads;
            if (!has_job) {
                --m_threads;
                return;
            }
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::size_t m_threads = 0;
    std::size_t m_idle_threads = 0;
    const std::size_t m_max_threads;
    const std::chrono::seconds m_idle_time;
};

// Detached threads may still run while the process exits, so the pools are never destroyed.
ThreadPool& task_pool() {
    static ThreadPool* pool = new ThreadPool(64, std::chrono::seconds(10));
    return *pool;
}

ThreadPool& blocking_pool() {
    static ThreadPool* pool = new ThreadPool(512, std::chrono::seconds(10));
    return *pool;
}

} // namespace

void run_task(Job task) { task_pool().post(std::move(task)); }

void run_blocking_job(Job job) { blocking_pool().post(std::move(job)); }

} // namespace quorvel
