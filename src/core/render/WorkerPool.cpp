// The worker pool: a queue of tasks under a lock, and a count of the threads waiting for one.

#include "core/render/WorkerPool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace morvanes {

// How long a primed thread looks for its task before it sleeps again.
constexpr std::chrono::microseconds PrimedLook{500};

struct WorkerPool::Shared {
    std::mutex lock;
    std::condition_variable work;
    std::deque<std::function<void()>> tasks;
    std::size_t idle = 0;               // threads waiting for a task that none of them has taken yet
    std::size_t primed = 0;             // wake-ups asked for by Prime() that no thread has answered yet
    std::size_t spinning = 0;           // threads awake and looking for a task without the lock
    std::atomic<std::size_t> queued{0}; // tasks.size(), for the spinning threads

    void Serve()
    {
        std::unique_lock hold(lock);
        for (;;) {
            ++idle;
            for (;;) {
                work.wait(hold, [this] { return !tasks.empty() || primed > 0; });
                if (!tasks.empty())
                    break;
                // Primed: a task is on its way. Looked for awake, it starts at once.
                --primed;
                ++spinning;
                hold.unlock();
                const auto until = std::chrono::steady_clock::now() + PrimedLook;
                while (queued.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                hold.lock();
                --spinning;
                if (!tasks.empty())
                    break;
            }
            --idle;
            std::function<void()> task = std::move(tasks.front());
            tasks.pop_front();
            queued.store(tasks.size(), std::memory_order_release);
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
    s.queued.store(s.tasks.size(), std::memory_order_release);
    // A thread awake and looking for a task takes it without being woken.
    if (s.tasks.size() <= s.spinning)
        return;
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
        s.queued.store(s.tasks.size(), std::memory_order_release);
        throw;
    }
}

void WorkerPool::Prime()
{
    Shared& s = *shared_;
    std::unique_lock hold(s.lock);
    if (s.primed + s.spinning >= s.idle)
        return; // every idle thread is awake already or about to be
    ++s.primed;
    hold.unlock();
    s.work.notify_one();
}

} // namespace morvanes
