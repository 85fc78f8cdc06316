/*
 * Filters the drawing surface's own events into the dragged, wheeled and backPressed signals. A
 * left press on the picture sets press_, which later moves, keys and releases check. shown_ stays
 * false until the pointer passes the drag distance, and free_ follows Shift from mouse modifiers
 * and Shift key events. Wheel deltas add up in wheelEighths_ until a whole notch. Run stamps
 * queuedBefore_ after each emission so Queued can drop wheel events stamped before it.
 */
#include "windows/PictureZoom.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace morvanes {

namespace {

constexpr int EighthsPerNotch = 120;

QPoint ToQPoint(Pixel pixel) { return {pixel.column, pixel.row}; }

} // namespace

// Parented to the picture, so it is destroyed with it; the filter sees the picture's events before
// the picture does.
PictureZoom::PictureZoom(DrawingSurface& picture) : QObject(&picture), picture_(picture)
{
    picture.installEventFilter(this);
}

void PictureZoom::Cancel()
{
    // Without press_, later moves and releases fall through to the picture; the band is only
    // hidden, kept for reuse.
    press_.reset();
    shown_ = false;
    if (band_)
        band_->hide();
}

Pixel PictureZoom::PixelAt(QPointF position) const
{
    const QPoint origin = picture_.contentsRect().topLeft();
    // floor, not truncation, so a position just left of or above the content, such as -0.5, gives
    // -1 and fails OnPicture instead of landing on pixel 0.
    return {static_cast<int>(std::floor(position.x())) - origin.x(),
            static_cast<int>(std::floor(position.y())) - origin.y()};
}

bool PictureZoom::OnPicture(Pixel pixel) const
{
    return pixel.column >= 0 && pixel.row >= 0 && pixel.column < picture_.Picture().Width() &&
        pixel.row < picture_.Picture().Height();
}

Pixel PictureZoom::Corner() const
{
    return DragCorner(*press_, pointer_, picture_.Picture().Width(), picture_.Picture().Height(), !free_);
}

void PictureZoom::ShowBand()
{
    const Pixel corner = Corner();
    // normalized() gives a positive size when the drag goes up or left of the press.
    const QRect pixels = QRect(ToQPoint(*press_), ToQPoint(corner)).normalized();
    // Made at the first drag, so that a window that has never been dragged on holds its own
    // controls only.
    if (!band_)
        band_ = new QRubberBand(QRubberBand::Rectangle, &picture_);
    // Back into widget coordinates, undoing the content offset that PixelAt subtracted.
    band_->setGeometry(pixels.translated(picture_.contentsRect().topLeft()));
    band_->show();
}

bool PictureZoom::Queued(const QInputEvent& event) const
{
    // A zero timestamp is unknown and never counts as queued.
    return event.timestamp() != 0 && event.timestamp() < queuedBefore_;
}

template <class Report>
void PictureZoom::Run(const QInputEvent& event, Report report)
{
    using namespace std::chrono;
    const steady_clock::time_point begun = steady_clock::now();
    report();
    const auto took = ceil<milliseconds>(steady_clock::now() - begun).count();
    // Rounded up to whole milliseconds: an event stamped 5000 whose report took 249.3 ms sets
    // queuedBefore_ to 5250, so wheel events stamped up to 5249 are dropped.
    queuedBefore_ = event.timestamp() == 0 ? 0 : event.timestamp() + static_cast<unsigned long long>(took);
}

bool PictureZoom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &picture_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        if (mouse.button() == Qt::BackButton) {
            Cancel();
            Run(mouse, [this] { emit backPressed(); });
            return true;
        }
        // Returning false leaves other buttons, and a second press during a drag, to the picture.
        if (mouse.button() != Qt::LeftButton || press_) {
            Cancel(); // another button ends a drag; the right one goes on to the context menu
            return false;
        }
        const Pixel pixel = PixelAt(mouse.position());
        if (!OnPicture(pixel))
            return false;
        press_ = pixel;
        pressPosition_ = mouse.position();
        pointer_ = pixel;
        free_ = mouse.modifiers().testFlag(Qt::ShiftModifier);
        return true;
    }
    case QEvent::MouseMove: {
        if (!press_)
            return false;
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        pointer_ = PixelAt(mouse.position());
        free_ = mouse.modifiers().testFlag(Qt::ShiftModifier);
        if (!shown_)
            shown_ = (mouse.position() - pressPosition_).manhattanLength() >=
                QGuiApplication::styleHints()->startDragDistance();
        if (shown_)
            ShowBand();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        if (!press_ || mouse.button() != Qt::LeftButton)
            return false;
        pointer_ = PixelAt(mouse.position());
        free_ = mouse.modifiers().testFlag(Qt::ShiftModifier);
        // Copied before Cancel clears press_.
        const Pixel press = *press_;
        const Pixel corner = Corner();
        const bool dragged = shown_;
        Cancel();
        if (dragged && corner.column != press.column && corner.row != press.row)
            Run(mouse, [&] { emit this->dragged(ToQPoint(press), ToQPoint(corner)); });
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (!press_)
            return false;
        if (key.key() == Qt::Key_Escape) {
            if (event->type() == QEvent::KeyPress)
                Cancel();
            return true;
        }
        if (key.key() == Qt::Key_Shift) {
            // Pressing or releasing Shift without moving the mouse still reshapes the band;
            // returning false passes the key on.
            free_ = event->type() == QEvent::KeyPress;
            if (shown_)
                ShowBand();
        }
        return false;
    }
    case QEvent::Wheel: {
        const auto& wheel = static_cast<const QWheelEvent&>(*event);
        const Pixel pixel = PixelAt(wheel.position());
        // Consumed rather than passed on, so a wheel event during a drag, over the border or
        // queued never reaches the picture.
        if (Queued(wheel) || press_ || !OnPicture(pixel))
            return true;
        wheelEighths_ += wheel.angleDelta().y();
        const int steps = wheelEighths_ / EighthsPerNotch;
        // Division truncates toward zero and the remainder carries over: 200 eighths give 1 step
        // and keep 80; -130 give -1 and keep -10.
        wheelEighths_ -= steps * EighthsPerNotch;
        if (steps != 0)
            Run(wheel, [&] { emit wheeled(ToQPoint(pixel), steps); });
        return true;
    }
    default:
        return false;
    }
}

} // namespace morvanes
