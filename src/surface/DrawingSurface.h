#pragma once
// DrawingSurface: the drawing area of a figure window (the control Picture1).
//
// The Raster is the picture; this widget shows it. Figures draw through the Canvas interface inside
// a "start" handler that never returns to the event loop, so the widget pushes what changed to the
// screen itself: at most every 16 ms with a synchronous repaint() of the changed rectangle, and once
// more when the handler returns (an update() scheduled at the first operation of a drawing). A
// repaint per operation would cost about 0.2 ms each under X and make the figures hundreds of times
// slower. Repainting never processes input events, so clicks and keys wait until the drawing ends.
//
// Because the raster keeps the picture, covering, minimising or going to the menu and back never
// loses a drawing.

#include "surface/Canvas.h"
#include "surface/Raster.h"

#include <QFrame>
#include <QImage>

#include <chrono>
#include <cstdint>

namespace morvanes {

class DrawingSurface final : public QFrame, public Canvas {
    Q_OBJECT

public:
    enum class Border { None, Sunken };

    // `outer` is the control's size in pixels; a sunken border takes 2 pixels on every side.
    DrawingSurface(QSize outer, Border border, Colour background, QWidget* parent = nullptr);

    const Raster& Picture() const { return raster_; }
    // A copy of the picture, the size of the client area.
    QImage Image() const;

    void SetScale(float x1, float y1, float x2, float y2) override;
    void Clear() override;
    void PlotPoint(float x, float y, Colour colour) override;
    void DrawLine(float x1, float y1, float x2, float y2, Colour colour) override;
    void DrawLineTo(float x, float y, Colour colour) override;
    void DrawCircle(float cx, float cy, float r, Colour colour) override;

    // How often the picture reaches the screen while a drawing runs.
    static constexpr std::chrono::milliseconds kFlushInterval{16};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;

    void Drawn()
    {
        if (!drawing_)
            BeginDrawing();
        if (raster_.Work() >= nextClockCheck_)
            CheckClock();
    }
    void BeginDrawing();
    void CheckClock();

    Raster raster_;
    bool drawing_ = false; // an operation happened since the last paint
    Clock::time_point lastFlush_{};
    std::uint64_t nextClockCheck_ = 0;
};

} // namespace morvanes
