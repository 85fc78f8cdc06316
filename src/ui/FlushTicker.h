#pragma once
// FlushTicker: a counter that a background thread advances every 16 ms while drawings run.
//
// A drawing surface has to notice when it is time to push its picture to the screen, and it has to
// notice it inside PlotPoint, which the complex-plane scans and the automaton call every nanosecond
// or two. Reading the clock there, or counting operations in the surface, would cost more than the
// pixel itself; comparing this counter with the last value seen costs one load. The thread only
// advances the counter: the drawing, the repaints and every event stay on the user-interface thread.
// It sleeps whenever no drawing has asked it to stay awake for a quarter of a second.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace morvanes {

class FlushTicker {
public:
    static constexpr std::chrono::milliseconds Interval{16};

    static FlushTicker& Instance();

    static std::uint64_t Tick() { return tick_.load(std::memory_order_relaxed); }
    // Keeps the counter advancing for a while; a drawing calls it when it begins and at each flush.
    void KeepAwake();

    ~FlushTicker();
    FlushTicker(const FlushTicker&) = delete;
    FlushTicker& operator=(const FlushTicker&) = delete;

private:
    FlushTicker();
    void Run();

    static inline std::atomic<std::uint64_t> tick_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::chrono::steady_clock::time_point awakeUntil_{};
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace morvanes
