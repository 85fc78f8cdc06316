#include "ui/BackgroundDrawing.h"

#include "core/render/WorkerPool.h"
#include "ui/FlushTicker.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

namespace morvanes {

struct BackgroundDrawing::State {
    std::atomic<bool> abandoned{false};
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    // Under `lock`:
    bool ended = false; // the figure has returned or thrown, and the worker touches nothing more
    bool failed = false;
    std::optional<Raster> picture;
    std::optional<Raster> progress;
};

namespace {

// Thrown into the figure once the drawing is abandoned; caught by the worker.
struct Abandoned { };

// The worker's canvas: the drawing's own raster, which hands a copy of itself over at every flush
// tick and stops the figure once the drawing is abandoned.
class HandingCanvas final : public Canvas {
public:
    using HandOver = std::function<void(const Raster&)>;

    HandingCanvas(Raster& picture, const std::atomic<bool>& abandoned, HandOver handOver)
        : picture_(picture), abandoned_(abandoned), handOver_(std::move(handOver))
    { }

    void SetScale(double x1, double y1, double x2, double y2) override
    {
        Check();
        picture_.SetScale(x1, y1, x2, y2);
    }
    void Clear() override
    {
        Check();
        picture_.Clear();
    }
    void PlotPoint(double x, double y, Colour colour) override
    {
        Check();
        picture_.PlotPoint(x, y, colour);
    }
    void DrawLine(double x1, double y1, double x2, double y2, Colour colour) override
    {
        Check();
        picture_.DrawLine(x1, y1, x2, y2, colour);
    }
    void DrawLineTo(double x, double y, Colour colour) override
    {
        Check();
        picture_.DrawLineTo(x, y, colour);
    }
    void DrawCircle(double cx, double cy, double r, Colour colour) override
    {
        Check();
        picture_.DrawCircle(cx, cy, r, colour);
    }
    const PixelGrid& Grid() const override { return picture_.Grid(); }

private:
    // Before every operation: a load of the flag and one of the tick, as on the surface.
    void Check()
    {
        if (abandoned_.load(std::memory_order_relaxed)) [[unlikely]]
            throw Abandoned{};
        if (const std::uint64_t tick = FlushTicker::Tick(); tick != seenTick_) [[unlikely]] {
            seenTick_ = tick;
            handOver_(picture_);
        }
    }

    Raster& picture_;
    const std::atomic<bool>& abandoned_;
    HandOver handOver_;
    std::uint64_t seenTick_ = FlushTicker::Tick();
};

} // namespace

BackgroundDrawing::BackgroundDrawing(const Raster& start, Figure figure) : state_(std::make_shared<State>())
{
    FlushTicker::Instance().KeepAwake();
    WorkerPool::Instance().Run([state = state_, picture = start, figure = std::move(figure)]() mutable {
        bool failed = false;
        bool abandoned = false;
        try {
            HandingCanvas canvas(picture, state->abandoned, [&state](const Raster& sofar) {
                const std::lock_guard hold(state->lock);
                if (!state->abandoned.load(std::memory_order_relaxed))
                    state->progress = sofar;
            });
            figure(canvas);
        } catch (const Abandoned&) {
            abandoned = true;
        } catch (...) {
            failed = true;
        }
        // The figure and its captures go here, on the worker, before the end is told.
        figure = nullptr;
        const std::lock_guard hold(state->lock);
        if (!abandoned)
            state->picture = std::move(picture);
        state->failed = failed;
        state->ended = true;
        state->progress.reset();
        state->changed.notify_all();
    });
}

BackgroundDrawing::~BackgroundDrawing() { Abandon(); }

bool BackgroundDrawing::WaitFor(std::chrono::steady_clock::duration budget) const
{
    std::unique_lock hold(state_->lock);
    return state_->changed.wait_for(hold, budget, [this] { return state_->ended; });
}

bool BackgroundDrawing::Ended() const
{
    const std::lock_guard hold(state_->lock);
    return state_->ended;
}

bool BackgroundDrawing::Failed() const
{
    const std::lock_guard hold(state_->lock);
    return state_->failed;
}

Raster BackgroundDrawing::TakePicture()
{
    const std::lock_guard hold(state_->lock);
    Raster picture = std::move(state_->picture).value();
    state_->picture.reset();
    return picture;
}

std::optional<Raster> BackgroundDrawing::TakeProgress()
{
    const std::lock_guard hold(state_->lock);
    std::optional<Raster> progress = std::move(state_->progress);
    state_->progress.reset();
    return progress;
}

void BackgroundDrawing::Abandon()
{
    const std::lock_guard hold(state_->lock);
    state_->abandoned.store(true, std::memory_order_relaxed);
    state_->progress.reset();
}

} // namespace morvanes
