/*
 * Runs the ticker's one thread: it sleeps until KeepAwake moves awakeUntil_ past now, then
 * advances the counter once per Interval until that deadline passes, each KeepAwake pushing it a
 * quarter second on.
 */
#include "ui/FlushTicker.h"

namespace morvanes {

namespace {
constexpr std::chrono::milliseconds StayAwake{250};
}

FlushTicker& FlushTicker::Instance()
{
    static FlushTicker ticker;
    return ticker;
}

// The thread starts in the initializer list; thread_ is declared last, so the mutex, condition
// variable, deadline and flag already exist when Run first reads them.
FlushTicker::FlushTicker() : thread_([this] { Run(); }) { }

FlushTicker::~FlushTicker()
{
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, so Run cannot check the flag, miss this notify and then wait for
        // good.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void FlushTicker::KeepAwake()
{
    bool asleep = false;
    {
        const std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        asleep = now >= awakeUntil_;
        awakeUntil_ = now + StayAwake;
    }
    // An awake ticker picks the new deadline up at its next tick; only a sleeping one needs waking.
    if (asleep)
        wake_.notify_all();
}

void FlushTicker::Run()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (std::chrono::steady_clock::now() >= awakeUntil_) {
            wake_.wait(lock, [this] { return stopping_ || std::chrono::steady_clock::now() < awakeUntil_; });
            continue;
        }
        if (wake_.wait_for(lock, Interval, [this] { return stopping_; }))
            break;
        tick_.fetch_add(1, std::memory_order_relaxed);
    }
}

} // namespace morvanes
