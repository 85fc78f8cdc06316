// The worker pool: a queue of tasks under a lock, and a count of the threads waiting for one.

#include "core/render/WorkerPool.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace morvanes {

struct WorkerPool::Shared {
    std::mutex lock;
    std::condition_variable work;
    std::deque<std::function<void()>> tasks;
    std::size_t idle = 0; // threads waiting for a task that none of them has taken yet

    void Serve()
    {
        std::unique_lock hold(lock);
        for (;;) {
            ++idle;
            work.wait(hold, [this] { return !tasks.empty(); });
            --idle;
            std::function<void()> task = std::move(tasks.front());
            tasks.pop_front();
            hold.unlock();
            task();
            task = nullptr; // what the task holds goes before the thread waits again
            hold.lock();
        }
    }
};

WorkerPool& WorkerPool::Instance()
{
    // Never destroyed: its threads may still be finishing a cancelled piece of work while the
    // program ends.
    static WorkerPool* const pool = [] {
        auto* made = new WorkerPool;
        made->shared_ = new Shared;
        return made;
    }();
    return *pool;
}

void WorkerPool::Run(std::function<void()> task)
{
    Shared& s = *shared_;
    std::unique_lock hold(s.lock);
    s.tasks.push_back(std::move(task));
    // Each task waiting in the queue is promised to one idle thread. The thread is woken after the
    // lock is let go, so that it does not wake only to wait for the lock.
    if (s.tasks.size() <= s.idle) {
        hold.unlock();
        s.work.notify_one();
        return;
    }
    try {
        std::thread(&Shared::Serve, &s).detach();
    } catch (...) {
        s.tasks.pop_back();
        throw;
    }
}

} // namespace morvanes
