// A walk of the wheel with Automatic passes: forty notches (each halving the view's width) into the
// seahorse valley on the "Mandelbrot Set" window, each over the pixel nearest the valley's point,
// from the full view. One line per notch: the width, the count Automatic ended at, whether the
// picture was drawn deep, its share of black pixels and the wall time of the drawing (until the
// last stage was shown).

#include "Cases.h"

#include "core/plane/DeepNumber.h"
#include "core/raster/Palette.h"
#include "core/text/Clock.h"
#include "windows/PlaneWindow.h"

#include <QApplication>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace morvanes::bench {

namespace {

void WheelOver(PlaneWindow& window, Pixel pixel, unsigned long timestamp)
{
    const QPointF position = QPointF(pixel.column, pixel.row) + window.Surface().contentsRect().topLeft();
    QWheelEvent wheel(position, window.Surface().mapToGlobal(position), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    wheel.setTimestamp(timestamp);
    QApplication::sendEvent(&window.Surface(), &wheel);
}

void WaitForDrawing(const PlaneWindow& window)
{
    while (window.Drawing())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

double BlackShare(const QImage& picture)
{
    const QRgb black = PaletteColour(0);
    long long count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += (picture.pixel(x, y) & 0xFFFFFFu) == (black & 0xFFFFFFu);
    return static_cast<double>(count) / (static_cast<double>(picture.width()) * picture.height());
}

} // namespace

void RunWalkCases(const char* filter)
{
    const char* name = "automatic_seahorse_walk";
    if (!Selected(name, filter))
        return;
    const DeepNumber re = DeepNumber::FromText("-0.743643887037158704752191506114774");
    const DeepNumber im = DeepNumber::FromText("0.131825904205311970493132056385139");
    const SystemClock clock;
    PlaneWindow window(
        PlaneKind::Mandelbrot, [] {}, clock);
    window.SetPasses(AutomaticPassChoice);
    window.show();
    QCoreApplication::processEvents();
    Commit(window, "RealMin", QStringLiteral("-2"));
    Commit(window, "RealMax", QStringLiteral("1"));
    Commit(window, "ImagMin", QStringLiteral("-1.5"));
    Commit(window, "ImagMax", QStringLiteral("1.5"));
    window.Start();
    WaitForDrawing(window);
    const int side = window.Surface().Picture().Width();
    for (int turn = 1; turn <= 40; ++turn) {
        const DeepRange& view = window.ExactRange();
        const double across = (re - view.RealMin).ToDouble() / (view.RealMax - view.RealMin).ToDouble();
        const double down = (view.ImagMax - im).ToDouble() / (view.ImagMax - view.ImagMin).ToDouble();
        const Pixel nearest{static_cast<int>(std::lround(across * side)), static_cast<int>(std::lround(down * side))};
        const auto start = std::chrono::steady_clock::now();
        WheelOver(window, nearest, 10'000UL * static_cast<unsigned long>(turn));
        WaitForDrawing(window);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double width = (window.ExactRange().RealMax - window.ExactRange().RealMin).ToDouble();
        std::printf("%s turn=%d width=%.3g passes=%d deep=%d black=%.1f%% ms=%.0f\n", name, turn, width,
                    window.DrawnPasses(), window.DrewDeep() ? 1 : 0, 100.0 * BlackShare(window.Surface().Image()), ms);
        std::fflush(stdout);
    }
}

} // namespace morvanes::bench
