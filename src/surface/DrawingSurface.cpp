#include "surface/DrawingSurface.h"

#include <QPaintEvent>
#include <QPainter>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace morvanes {

namespace {

// Reading the clock costs about 25 ns; it is read once per this much work (operations plus pixels),
// a few microseconds of drawing, so the flush policy stays invisible in the drawing time.
constexpr std::uint64_t kWorkPerClockCheck = 4096;

constexpr int kSunkenBorder = 2;

// Qt's raster code leaves the upper halves of the AVX registers dirty; until a vzeroupper runs, plain
// scalar double arithmetic (the figures' inner loops) runs at about half speed on some CPUs.
[[gnu::target("avx")]] void ClearUpperVectorsAvx() { _mm256_zeroupper(); }

void ClearUpperVectors()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        ClearUpperVectorsAvx();
#endif
}

QImage Wrap(const Raster& raster)
{
    return QImage(reinterpret_cast<const uchar*>(raster.Data()), raster.Width(), raster.Height(),
                  raster.Width() * static_cast<int>(sizeof(Colour)), QImage::Format_RGB32);
}

} // namespace

DrawingSurface::DrawingSurface(QSize outer, Border border, Colour background, QWidget* parent)
    : QFrame(parent),
      raster_(outer.width() - (border == Border::Sunken ? 2 * kSunkenBorder : 0),
              outer.height() - (border == Border::Sunken ? 2 * kSunkenBorder : 0), background)
{
    if (border == Border::Sunken) {
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        setLineWidth(kSunkenBorder);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    resize(outer);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage DrawingSurface::Image() const { return Wrap(raster_).copy(); }

void DrawingSurface::BeginDrawing()
{
    drawing_ = true;
    lastFlush_ = Clock::now();
    nextClockCheck_ = raster_.Work() + kWorkPerClockCheck;
    update(); // shows the whole drawing once the handler returns to the event loop
}

void DrawingSurface::CheckClock()
{
    nextClockCheck_ = raster_.Work() + kWorkPerClockCheck;
    const Clock::time_point now = Clock::now();
    if (now - lastFlush_ < kFlushInterval)
        return;
    lastFlush_ = now;
    const PixelRect dirty = raster_.TakeDirty();
    if (dirty.Empty() || !isVisible())
        return;
    const QPoint origin = contentsRect().topLeft();
    repaint(QRect(dirty.left + origin.x(), dirty.top + origin.y(), dirty.right - dirty.left + 1,
                  dirty.bottom - dirty.top + 1));
    ClearUpperVectors();
    // The repaint went through paintEvent, which ended the drawing's bookkeeping: the next operation
    // schedules the final update() afresh.
}

void DrawingSurface::paintEvent(QPaintEvent* event)
{
    drawing_ = false;
    QPainter painter(this);
    const QRect area = contentsRect();
    const QRect target = event->rect() & area;
    if (!target.isEmpty())
        painter.drawImage(target, Wrap(raster_), target.translated(-area.topLeft()));
    drawFrame(&painter);
}

void DrawingSurface::SetScale(float x1, float y1, float x2, float y2) { raster_.SetScale(x1, y1, x2, y2); }

void DrawingSurface::Clear()
{
    raster_.Clear();
    Drawn();
}

void DrawingSurface::PlotPoint(float x, float y, Colour colour)
{
    raster_.PlotPoint(x, y, colour);
    Drawn();
}

void DrawingSurface::DrawLine(float x1, float y1, float x2, float y2, Colour colour)
{
    raster_.DrawLine(x1, y1, x2, y2, colour);
    Drawn();
}

void DrawingSurface::DrawLineTo(float x, float y, Colour colour)
{
    raster_.DrawLineTo(x, y, colour);
    Drawn();
}

void DrawingSurface::DrawCircle(float cx, float cy, float r, Colour colour)
{
    raster_.DrawCircle(cx, cy, r, colour);
    Drawn();
}

} // namespace morvanes
