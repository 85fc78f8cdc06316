#pragma once
// DrawingSurface: the drawing area of a figure window.
//
// The Raster is the picture; this widget shows it. Figures draw through the Canvas interface inside
// a "start" handler that never returns to the event loop, so the widget pushes the picture to the
// screen itself: at most every 16 ms with a synchronous repaint() of the client area, and once more
// when the handler returns (an update() scheduled at the first operation of a drawing). A repaint
// per operation would cost about 0.2 ms each under X and make the figures hundreds of times slower;
// one per 16 ms costs about 1 %. Each operation learns that 16 ms have passed from the FlushTicker,
// at the cost of one load. Repainting never processes input events, so clicks and keys wait until
// the drawing ends.
//
// Because the raster keeps the picture, covering, minimising or going to the menu and back never
// loses a drawing.

#include "core/raster/Canvas.h"
#include "core/raster/Raster.h"
#include "core/render/IndexImage.h"
#include "ui/FlushTicker.h"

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

    void SetScale(double x1, double y1, double x2, double y2) override;
    void Clear() override;
    void PlotPoint(double x, double y, Colour colour) override
    {
        raster_.PlotPoint(x, y, colour);
        Drawn();
    }
    void DrawLine(double x1, double y1, double x2, double y2, Colour colour) override
    {
        raster_.DrawLine(x1, y1, x2, y2, colour);
        Drawn();
    }
    void DrawLineTo(double x, double y, Colour colour) override
    {
        raster_.DrawLineTo(x, y, colour);
        Drawn();
    }
    void DrawCircle(double cx, double cy, double r, Colour colour) override;
    // Shows pixel columns [first, end) of a picture of palette indices, its size the client area's:
    // every pixel of index 1 … 15 in that palette colour; index 0 (the background) leaves the pixel
    // as it is.
    void ShowColumns(const IndexImage& picture, int first, int end);
    const PixelGrid& Grid() const override { return raster_.Grid(); }
    // The picture becomes `picture` (drawn elsewhere on a copy of this one: same size), with its scale,
    // current point and counts, and is shown when the window's thread next returns to the event loop.
    void ShowPicture(Raster picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;

    // After every operation: one comparison, unless a tick has passed or no drawing is under way.
    void Drawn()
    {
        if (FlushTicker::Tick() != seenTick_) [[unlikely]]
            Ticked();
    }
    void Ticked();

    static constexpr std::uint64_t Idle = ~std::uint64_t{0}; // no operation since the last paint

    Raster raster_;
    std::uint64_t seenTick_ = Idle;
    Clock::time_point lastFlush_{};
};

} // namespace morvanes
