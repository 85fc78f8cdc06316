// Cases for the Koch, dragon and circle windows: each window's "start" handler, shown offscreen,
// against the bare walk of the same figure with nothing done at its leaves.

#include "Bench.h"
#include "Cases.h"

#include "windows/CircleWindow.h"
#include "windows/DragonWindow.h"
#include "windows/KochWindow.h"
#include "core/subdivision/NoAction.h"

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

void KochStart(const char* filter)
{
    if (!Selected("koch_start_level10", filter))
        return;
    SystemClock clock;
    KochWindow window([] {}, clock);
    Show(window);
    window.findChild<QRadioButton*>(QStringLiteral("Option3"))->click();
    KochCurve bare;
    const Timing t = Compare([&] { window.Start(); },
                             [&] {
                                 bare.Walk(10, NoAction{}, NoAction{});
                                 g_sink = static_cast<std::uint32_t>(bare.Engine().SegEndX[10]);
                             },
                             15);
    Report("koch_start_level10", t, PerLeaf(t, 3.0 * (1 << 20)));
}

void DragonStart(const char* filter)
{
    if (!Selected("dragon_start_level20", filter))
        return;
    SystemClock clock;
    DragonWindow window([] {}, clock);
    Show(window);
    Commit(window, "Text1", "20");
    DragonCurve bare;
    const Timing t = Compare([&] { window.Start(); },
                             [&] {
                                 bare.Walk(20, NoAction{}, NoAction{});
                                 g_sink = static_cast<std::uint32_t>(bare.Engine().SegEndX[20]);
                             },
                             21);
    Report("dragon_start_level20", t, PerLeaf(t, 1 << 20));
}

void CirclesStart(const char* filter)
{
    if (!Selected("circles_start_3_6_6", filter))
        return;
    CircleWindow window([] {});
    Show(window);
    Commit(window, "Text1", "3");
    Commit(window, "Text2", "6");
    Commit(window, "Text3", "6");
    RecursiveCircles bare;
    std::int64_t circles = 0;
    const Timing t = Compare([&] { window.Start(); },
                             [&] {
                                 circles = bare.Walk(3, 6, 6, NoAction{}).circlesPlaced;
                                 g_sink = static_cast<std::uint32_t>(circles);
                             },
                             21);
    Report("circles_start_3_6_6", t,
           PerLeaf(t, static_cast<double>(circles)) + " circles=" + std::to_string(window.LastRun().circlesPlaced));
}

} // namespace

void RunSubdivisionCases(const char* filter)
{
    KochStart(filter);
    DragonStart(filter);
    CirclesStart(filter);
}

} // namespace morvanes::bench
