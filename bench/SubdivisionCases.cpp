// Cases for the Koch, dragon and circle windows: each window's "start" handler, shown offscreen,
// against the bare walk of the same figure with nothing done at its leaves; the curves also report
// the full walk (every leaf drawn on a bare raster) and the segments a "start" placed.

#include "Bench.h"
#include "Cases.h"

#include "core/raster/Raster.h"
#include "core/subdivision/NoAction.h"
#include "windows/CircleWindow.h"
#include "windows/DragonWindow.h"
#include "windows/KochWindow.h"

#include <QCoreApplication>
#include <QRadioButton>

namespace morvanes::bench {

namespace {

void Show(QWidget& window)
{
    window.show();
    QCoreApplication::processEvents();
}

std::string PerLeaf(Timing t, double leaves) { return "ns_per_leaf=" + std::to_string(t.caseNs / leaves); }

std::string Milliseconds(const char* name, double ns)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s=%.3f", name, ns / 1e6);
    return text;
}

// The full walk of a curve: every leaf drawn on a bare raster of the window's size.
template <class Curve, class Leaf>
double FullWalkNs(int level, const Leaf& leaf)
{
    Raster raster(385, 385, PaletteColour(15));
    Curve curve;
    return TimeNs([&] {
        curve.Walk(
            level, [&](double x, double y) { raster.PlotPoint(x, y, 0); },
            [&](double x1, double y1, double x2, double y2) { leaf(raster, x1, y1, x2, y2); });
    });
}

void KochStart(const char* filter)
{
    if (!Selected("koch_start_level10", filter))
        return;
    SystemClock clock;
    KochWindow window([] {}, clock);
    Show(window);
    ByRole<QRadioButton>(window, "Level10")->click();
    KochCurve bare;
    const Timing t = Compare([&] { window.Start(); },
                             [&] {
                                 bare.Walk(10, NoAction{}, NoAction{});
                                 g_sink = static_cast<std::uint32_t>(bare.Placed());
                             },
                             15);
    const double full = FullWalkNs<KochCurve>(
        10, [](Raster& r, double x1, double y1, double x2, double y2) { r.DrawLine(x1, y1, x2, y2, 0); });
    Report("koch_start_level10", t, PerLeaf(t, 3.0 * (1 << 20)) + ' ' + Milliseconds("full_walk_ms", full));
}

// The dragon's "start" at a level, against the bare walk of level 20.
void DragonStart(const char* name, const char* typed, int level, const char* filter)
{
    if (!Selected(name, filter))
        return;
    SystemClock clock;
    DragonWindow window([] {}, clock);
    Show(window);
    Commit(window, "Level", typed);
    DragonCurve bare;
    const Timing t = Compare([&] { window.Start(); },
                             [&] {
                                 bare.Walk(20, NoAction{}, NoAction{});
                                 g_sink = static_cast<std::uint32_t>(bare.Placed());
                             },
                             21);
    DragonCurve counted;
    Raster raster(385, 385, PaletteColour(15));
    counted.Draw(raster, DragonParams{static_cast<double>(level)});
    std::string extra = "nodes=" + std::to_string(counted.Placed());
    if (level <= 22)
        extra += ' ' +
            Milliseconds("full_walk_ms",
                         FullWalkNs<DragonCurve>(
                             level, [](Raster& r, double, double, double x2, double y2) { r.DrawLineTo(x2, y2, 0); }));
    Report(name, t, extra);
}

// The circle window's "start" for one figure, timed alone (there is no bare walk of a figure that
// cannot be walked).
void CirclesStart(const char* name, const char* ratio, const char* count, const char* level, const char* filter)
{
    if (!Selected(name, filter))
        return;
    CircleWindow window([] {});
    Show(window);
    Commit(window, "RadiusRatio", ratio);
    Commit(window, "InscribedCount", count);
    Commit(window, "Level", level);
    // A long drawing outlasts the click: each round runs until the picture is finished.
    const auto startAndFinish = [&] {
        window.Start();
        while (window.Drawing())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    };
    startAndFinish();
    std::vector<double> times;
    for (int round = 0; round < 11; ++round)
        times.push_back(TimeNs(startAndFinish));
    const double caseNs = Median(times);
    std::printf("%s case_ms=%.3f circles_placed=%lld levels=%d whole=%d\n", name, caseNs / 1e6,
                static_cast<long long>(window.LastRun().circlesPlaced), window.LastRun().levelsDrawn,
                window.LastRun().whole ? 1 : 0);
    std::fflush(stdout);
}

} // namespace

void RunSubdivisionCases(const char* filter)
{
    KochStart(filter);
    DragonStart("dragon_start_level20", "20", 20, filter);
    DragonStart("dragon_start_level100", "100", 100, filter);
    CirclesStart("circles_start_3_6_6", "3", "6", "6", filter);
    CirclesStart("circles_deep_3_6_99", "3", "6", "99", filter);
    CirclesStart("circles_deep_2_3_99", "2", "3", "99", filter);
    CirclesStart("circles_deep_1.5_6_99", "1.5", "6", "99", filter);
    CirclesStart("circles_deep_0.5_3_99", "0.5", "3", "99", filter);
    CirclesStart("circles_deep_1_6_99", "1", "6", "99", filter);
    CirclesStart("circles_ring_1e9", "10", "1000000000", "1", filter);
    // Hundreds of children a circle, and levels that stack within a hair of one another or grow
    // until they fill the picture: the sweep of distinct centres.
    CirclesStart("circles_crowded_2_547_4", "2", "547", "4", filter);
    CirclesStart("circles_stacked_1.001_6_99", "1.001", "6", "99", filter);
    CirclesStart("circles_stacked_0.999_6_99", "0.999", "6", "99", filter);
    CirclesStart("circles_filling_-0.9_3_99", "-0.9", "3", "99", filter);
    // A million distinct centres a level for dozens of levels, told apart on the bitmap of their
    // window, before the picture settles on the outer disc.
    CirclesStart("circles_stacked_1.01_6_99", "1.01", "6", "99", filter);
    CirclesStart("circles_crowded_1.1_40_25", "1.1", "40", "25", filter);
    // A billion children a circle, placed from their arc; every circle below encloses the outer one.
    CirclesStart("circles_enclosing_0.5_1e9_99", "0.5", "1000000000", "99", filter);
    // Growing circles that fill the area, found below a shallow walk.
    CirclesStart("circles_growing_-0.5_6_99", "-0.5", "6", "99", filter);
    CirclesStart("circles_growing_-0.999_6_99", "-0.999", "6", "99", filter);
    CirclesStart("circles_outward_-1.001_6_99", "-1.001", "6", "99", filter);
    // Hundreds of children growing a hundredfold a level: the search runs again with larger bounds.
    CirclesStart("circles_growing_-0.01_300_99", "-0.01", "300", "99", filter);
    // Thousands of children growing three thousandfold: the search leaves pixels about the origin
    // open, settled by a look at the circles that can reach them (some two million).
    CirclesStart("circles_growing_-0.0003_30000_99", "-0.0003", "30000", "99", filter);
    // Growing circles that cross the area here and there: every one that can reach it, by its path.
    CirclesStart("circles_sparse_-0.1_6_99", "-0.1", "6", "99", filter);
    CirclesStart("circles_sparse_-0.5_3_99", "-0.5", "3", "99", filter);
    CirclesStart("circles_sparse_-0.001_1000_99", "-0.001", "1000", "99", filter);
    // Every circle below the outer one encloses it, barely larger than its parent: the pixels inside
    // the outer circle stay open, and with many children the circles outside it cross the picture
    // everywhere.
    CirclesStart("circles_enclosing_0.9_100_99", "0.9", "100", "99", filter);
    CirclesStart("circles_enclosing_0.9_1e9_99", "0.9", "1000000000", "99", filter);
    CirclesStart("circles_enclosing_0.95_40_99", "0.95", "40", "99", filter);
    CirclesStart("circles_enclosing_0.99_6_99", "0.99", "6", "99", filter);
    CirclesStart("circles_enclosing_0.9_6_99", "0.9", "6", "99", filter);
    CirclesStart("circles_enclosing_0.5_547_4", "0.5", "547", "4", filter);
    CirclesStart("circles_enclosing_0.8_100_99", "0.8", "100", "99", filter);
    CirclesStart("circles_enclosing_0.9_20_99", "0.9", "20", "99", filter);
    CirclesStart("circles_enclosing_0.95_100_99", "0.95", "100", "99", filter);
    CirclesStart("circles_enclosing_0.9_300_99", "0.9", "300", "99", filter);
    CirclesStart("circles_enclosing_0.5_547_6", "0.5", "547", "6", filter);
    CirclesStart("circles_crowded_2_547_6", "2", "547", "6", filter);
    // Circles inside their parents with thousands of children or a million, the deepest under a
    // pixel: what the sweep leaves open is found circle by circle.
    CirclesStart("circles_enclosed_1.1_1e6_99", "1.1", "1000000", "99", filter);
    CirclesStart("circles_enclosed_3_1e4_99", "3", "10000", "99", filter);
    // Circles outside their parents with ten thousand children: the sweep's circles off the area.
    CirclesStart("circles_outward_-2_1e4_99", "-2", "10000", "99", filter);
    // Circles outside their parents, a hole about the origin: every other way leaves a dozen pixels
    // at its edge open, each settled on its own.
    CirclesStart("circles_settled_-2.2_300_99", "-2.2", "300", "99", filter);
    // A billion children a million times their parent's size: level 1 cannot be walked, and is
    // searched.
    CirclesStart("circles_first_level_-1e-6_1e9_99", "-1e-6", "1000000000", "99", filter);
    // Circles outside their parents, their levels tens of millions of distinct centres: the first
    // sweep stops short of them, and the search by path fills the area.
    CirclesStart("circles_outward_-1.5_1e4_99", "-1.5", "10000", "99", filter);
    // Barely shrinking circles grazing the edge of the hole about the origin: each of the last few
    // dozen pixels is settled on its own.
    CirclesStart("circles_settled_1.003_30_99", "1.003", "30", "99", filter);
}

} // namespace morvanes::bench
