#include "ui/DrawingSurface.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>

#include <memory>

using morvanes::DrawingSurface;
using morvanes::PaletteColour;

namespace {

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

class Receiver final : public QObject {
public:
    bool delivered = false;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) {
            delivered = true;
            return true;
        }
        return QObject::event(e);
    }
};

// Draws for at least `milliseconds`, as a long figure would, without returning to the event loop.
void DrawFor(DrawingSurface& surface, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    int i = 0;
    while (timer.elapsed() < milliseconds) {
        surface.DrawLine(i % 90, 0, 90 - i % 90, 90, PaletteColour(1 + i % 15));
        ++i;
    }
}

// A 90-pixel surface on the screen with the paints of its showing done; null if it never showed.
std::unique_ptr<DrawingSurface> ShownSurface()
{
    auto surface = std::make_unique<DrawingSurface>(QSize(94, 94), DrawingSurface::Border::Sunken, PaletteColour(0));
    surface->show();
    if (!QTest::qWaitForWindowExposed(surface.get()))
        return nullptr;
    QCoreApplication::processEvents();
    return surface;
}

} // namespace

class DrawingSurfaceTest : public QObject {
    Q_OBJECT

private slots:
    void sunkenBorderTakesTwoPixelsEachSide()
    {
        DrawingSurface sunken(QSize(409, 409), DrawingSurface::Border::Sunken, PaletteColour(0));
        QCOMPARE(sunken.Picture().Width(), 405);
        QCOMPARE(sunken.Picture().Height(), 405);
        QCOMPARE(sunken.contentsRect(), QRect(2, 2, 405, 405));
        DrawingSurface plain(QSize(385, 385), DrawingSurface::Border::None, PaletteColour(15));
        QCOMPARE(plain.Picture().Width(), 385);
        QCOMPARE(plain.contentsRect(), QRect(0, 0, 385, 385));
        QCOMPARE(plain.Image().pixel(0, 0), PaletteColour(15));
    }

    void picturePaintsFromItsOwnCopy()
    {
        DrawingSurface surface(QSize(54, 24), DrawingSurface::Border::Sunken, PaletteColour(0));
        surface.SetScale(0, 0, 50, 20);
        surface.PlotPoint(3, 4, PaletteColour(12));
        surface.DrawLine(0, 10, 49, 10, PaletteColour(7));
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        surface.hide(); // covered, minimised or left for the menu
        surface.show();
        const QImage shown = surface.grab().toImage();
        QCOMPARE(shown.pixel(2 + 3, 2 + 4), PaletteColour(12));
        QCOMPARE(shown.pixel(2 + 25, 2 + 10), PaletteColour(7));
        QCOMPARE(shown.pixel(2 + 25, 2 + 11), PaletteColour(0));
    }

    void shortDrawingReachesTheScreenOnceItEnds()
    {
        const auto shown = ShownSurface();
        QVERIFY(shown);
        DrawingSurface& surface = *shown;
        PaintCounter counter;
        surface.installEventFilter(&counter);
        surface.Clear();
        surface.PlotPoint(5, 5, PaletteColour(14));
        QCOMPARE(counter.paints, 0); // nothing synchronous in a drawing shorter than the interval
        QTRY_VERIFY(counter.paints >= 1);
        QCOMPARE(surface.grab().toImage().pixel(2 + 5, 2 + 5), PaletteColour(14));
    }

    void longDrawingRepaintsAboutEverySixteenMilliseconds()
    {
        const auto shown = ShownSurface();
        QVERIFY(shown);
        DrawingSurface& surface = *shown;
        PaintCounter counter;
        surface.installEventFilter(&counter);
        // The second drawing starts after the ticker has gone to sleep and must wake it.
        for (int drawing = 0; drawing < 2; ++drawing) {
            QTest::qWait(400);
            counter.paints = 0;
            QElapsedTimer timer;
            timer.start();
            DrawFor(surface, 200);
            const qint64 elapsed = timer.elapsed();
            // The picture grows visibly while the drawing runs, but never more often than the interval.
            QVERIFY2(counter.paints >= 2, qPrintable(QString::number(counter.paints)));
            QVERIFY2(counter.paints <= elapsed / morvanes::FlushTicker::Interval.count() + 1,
                     qPrintable(QString::number(counter.paints)));
        }
    }

    void noEventIsHandledWhileADrawingRuns()
    {
        const auto shown = ShownSurface();
        QVERIFY(shown);
        DrawingSurface& surface = *shown;
        Receiver receiver;
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        DrawFor(surface, 60); // spans several synchronous repaints
        QVERIFY(!receiver.delivered);
        QCoreApplication::processEvents();
        QVERIFY(receiver.delivered);
    }
};

QTEST_MAIN(DrawingSurfaceTest)
#include "DrawingSurfaceTest.moc"
