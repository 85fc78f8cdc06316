#pragma once
// PictureZoom: the mouse on a drawing surface as a zoom tool. It reports what the user asks for in
// pixels of the picture's client area and leaves the plane arithmetic and the drawing to the window.
//
// - A left-button drag shows a rubber band from the pressed pixel to the pointer, kept on the
//   picture and square unless Shift is held; the release reports the band's two corner pixels. A
//   release before the pointer has moved the platform's drag distance is a click and reports
//   nothing, as does a band without width or height. Esc, another button or Cancel() drops the band.
// - Each wheel notch (120 eighths of a degree, summed over finer steps) reports a step at the
//   pointer's pixel: positive turned away from the user (in), negative towards the user (out).
// - The mouse's back button reports itself.
//
// The window draws inside the handlers of these signals, on the one thread, taking no input
// meanwhile. Wheel steps that the window system queued during such a drawing are dropped rather than
// handled afterwards, so that a wheel turned on during a long drawing queues no zooms behind it: they
// carry a timestamp earlier than that of the event that started the drawing plus the drawing's
// duration. (A drag or back-button click needs a deliberate press and release and is taken as any
// click is, after the drawing.)

#include "core/plane/PlaneView.h"
#include "ui/DrawingSurface.h"

#include <QObject>
#include <QPoint>
#include <QRubberBand>

#include <optional>

class QInputEvent;

namespace morvanes {

class PictureZoom final : public QObject {
    Q_OBJECT

public:
    explicit PictureZoom(DrawingSurface& picture);

    // Drops a drag in progress: the band disappears and the release reports nothing.
    void Cancel();

signals:
    void dragged(QPoint corner, QPoint opposite);
    void wheeled(QPoint pixel, int steps);
    void backPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The client-area pixel under a position in the picture widget's coordinates.
    Pixel PixelAt(QPointF position) const;
    bool OnPicture(Pixel pixel) const;
    Pixel Corner() const;
    void ShowBand();
    // Whether an event was queued while a drawing that this tool started was running.
    bool Queued(const QInputEvent& event) const;
    // Emits through `report` and remembers until when, in the event clock, the drawing it ran lasted.
    template <class Report>
    void Run(const QInputEvent& event, Report report);

    DrawingSurface& picture_;
    QRubberBand* band_ = nullptr; // a child of the picture
    std::optional<Pixel> press_;  // where the left button went down, while a drag is possible
    QPointF pressPosition_;
    Pixel pointer_;
    bool shown_ = false; // the pointer has moved far enough: the band is up
    bool free_ = false;  // Shift is held
    int wheelEighths_ = 0;
    unsigned long long queuedBefore_ = 0;
};

} // namespace morvanes
