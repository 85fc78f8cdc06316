#pragma once
// WorkerPool: threads that stay for the life of the program and run whatever work is handed to them,
// so that a drawing of a few milliseconds does not pay for starting and joining its threads.
//
// Every task handed over starts at once on a thread of its own: an idle thread takes it, or, when
// none is idle, a new thread is started for it. So tasks never wait for one another (a task may wait
// for another task to do something), and the pool holds as many threads as were ever busy at once.
// The threads are never joined; they wait for work until the program ends.

#include <functional>

namespace morvanes {

class WorkerPool {
public:
    // The program's pool, made at the first call.
    static WorkerPool& Instance();

    // Runs `task` on a pool thread, starting one if none is idle. Throws what starting a thread
    // throws (std::system_error), and then the task does not run. The task must not throw.
    void Run(std::function<void()> task);
    // Wakes an idle thread ahead of a task about to be handed over: it looks for the task awake for
    // half a millisecond, so the task starts at once instead of after the 0.05-0.3 ms a sleeping
    // thread takes to wake. Does nothing when no thread is idle (Run starts one then).
    void Prime();

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

private:
    WorkerPool() = default;
    ~WorkerPool() = default;
    struct Shared;
    Shared* shared_ = nullptr;
};

} // namespace morvanes
