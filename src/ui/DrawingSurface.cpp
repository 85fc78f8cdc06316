#include "ui/DrawingSurface.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace morvanes {

namespace {

constexpr int SunkenBorder = 2;

struct PaletteTable {
    Colour colours[256];
};

// Qt's raster code leaves the upper halves of the AVX registers dirty; until a vzeroupper runs, plain
// scalar double arithmetic (the figures' inner loops) runs at about half speed on some CPUs.
#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx")]] void ClearUpperVectorsAvx() { _mm256_zeroupper(); }

void ClearUpperVectors()
{
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        ClearUpperVectorsAvx();
}
#else
void ClearUpperVectors() { }
#endif

QImage Wrap(const Raster& raster)
{
    return QImage(reinterpret_cast<const uchar*>(raster.Data()), raster.Width(), raster.Height(),
                  raster.Width() * static_cast<int>(sizeof(Colour)), QImage::Format_RGB32);
}

} // namespace

DrawingSurface::DrawingSurface(QSize outer, Border border, Colour background, QWidget* parent)
    : QFrame(parent), raster_(outer.width() - (border == Border::Sunken ? 2 * SunkenBorder : 0),
                              outer.height() - (border == Border::Sunken ? 2 * SunkenBorder : 0), background)
{
    if (border == Border::Sunken) {
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        setLineWidth(SunkenBorder);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    resize(outer);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage DrawingSurface::Image() const { return Wrap(raster_).copy(); }

void DrawingSurface::Ticked()
{
    const bool beginning = seenTick_ == Idle;
    seenTick_ = FlushTicker::Tick();
    const Clock::time_point now = Clock::now();
    if (beginning) {
        lastFlush_ = now;
        update(); // shows the whole drawing once the handler returns to the event loop
        FlushTicker::Instance().KeepAwake();
        return;
    }
    if (now - lastFlush_ < FlushTicker::Interval || !isVisible())
        return;
    repaint(contentsRect());
    ClearUpperVectors();
    // The repaint went through paintEvent, which marked the surface idle: the next operation
    // begins the bookkeeping afresh, with a new update() for the end of the drawing.
}

void DrawingSurface::paintEvent(QPaintEvent* event)
{
    seenTick_ = Idle;
    QPainter painter(this);
    const QRect area = contentsRect();
    const QRect target = event->rect() & area;
    if (!target.isEmpty())
        painter.drawImage(target, Wrap(raster_), target.translated(-area.topLeft()));
    drawFrame(&painter);
}

void DrawingSurface::SetScale(double x1, double y1, double x2, double y2) { raster_.SetScale(x1, y1, x2, y2); }

void DrawingSurface::Clear()
{
    raster_.Clear();
    Drawn();
}

void DrawingSurface::ShowColumns(const IndexImage& picture, int first, int end)
{
    // The palette looked up once, not a call per pixel; the rows are walked in memory order.
    static const PaletteTable palette = [] {
        PaletteTable table{};
        for (int index = 0; index < 256; ++index)
            table.colours[index] = PaletteColour(index);
        return table;
    }();
    raster_.PutIndexed(picture.Data(), static_cast<std::size_t>(picture.Width()), picture.Height(), first,
                       std::min(end, picture.Width()), palette.colours);
    Drawn();
}

void DrawingSurface::ShowPicture(Raster picture)
{
    if (picture.Width() != raster_.Width() || picture.Height() != raster_.Height())
        return;
    raster_ = std::move(picture);
    update();
}

void DrawingSurface::DrawCircle(double cx, double cy, double r, Colour colour)
{
    raster_.DrawCircle(cx, cy, r, colour);
    Drawn();
}

} // namespace morvanes
