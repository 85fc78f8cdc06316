#pragma once
// BackgroundDrawing: a figure drawn on a worker thread into a copy of a window's picture.
//
// Some figures take seconds (a hundred levels of circles, crowded or stacked, are planned before a
// single one is drawn). Drawn inside the click, they would leave the window deaf until they end. On a
// worker they draw into a Raster of their own, a copy of the surface's (its size, background, scale
// and current point), so the picture they end with is the one they would have drawn on the surface,
// pixel for pixel, with the same cost counted. At every flush tick the worker hands over a copy of
// the picture so far, which the window shows; the finished picture replaces the surface's.
//
// A drawing that is abandoned (a new "start", "clear", closing the window) stops at its next drawing
// operation and never hands over anything again: nothing half-drawn reaches the surface. Its worker
// keeps only its own state and ends on its own.

#include "core/raster/Raster.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace morvanes {

class BackgroundDrawing {
public:
    using Figure = std::function<void(Canvas&)>;

    // Starts `figure` at once on a worker, on a copy of `start`.
    BackgroundDrawing(const Raster& start, Figure figure);
    // Abandons the drawing if it is still under way; does not wait for the worker.
    ~BackgroundDrawing();
    BackgroundDrawing(const BackgroundDrawing&) = delete;
    BackgroundDrawing& operator=(const BackgroundDrawing&) = delete;

    // Waits until the figure has ended or `budget` has passed; whether it has ended.
    bool WaitFor(std::chrono::steady_clock::duration budget) const;
    // Whether the figure has ended (finished, abandoned, or stopped by an exception such as running
    // out of memory: see Failed); its worker then touches nothing more.
    bool Ended() const;
    // The figure threw before it ended; the picture is what it drew until then.
    bool Failed() const;
    // Once Ended(): the picture. Taken once.
    Raster TakePicture();
    // The picture as far as it is drawn, when the worker has handed over a newer one since the last
    // call; nothing otherwise.
    std::optional<Raster> TakeProgress();
    // Asks the worker to stop at its next drawing operation. Harmless when repeated or after the end.
    void Abandon();

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace morvanes
