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

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

private:
    WorkerPool() = default;
    ~WorkerPool() = default;
    struct Shared;
    Shared* shared_ = nullptr;
};

} // namespace morvanes
