// Cases for the three complex-plane windows: the real window's "start" handler at the full view of
// its figure (clear, scale, scan, plot, clock readings and the timing panel) against the bare scan
// of the same rule recording its pass counts.

#include "Bench.h"
#include "Cases.h"

#include "windows/PlaneWindow.h"
#include "core/plane/ScanPlane.h"
#include "core/text/Clock.h"

#include <string>
#include <utility>
#include <vector>

namespace morvanes::bench {

namespace {

template <class Rule>
void PlaneStart(const char* filter, const char* name, PlaneKind kind, const PlaneRange& range,
                std::pair<double, double> constant, Rule rule, int rounds)
{
    if (!Selected(name, filter))
        return;
    const SystemClock clock;
    PlaneWindow window(kind, [] {}, clock);
    window.show();
    QCoreApplication::processEvents();
    Commit(window, "RealMin", QString::number(range.RealMin));
    Commit(window, "RealMax", QString::number(range.RealMax));
    Commit(window, "ImagMin", QString::number(range.ImagMin));
    Commit(window, "ImagMax", QString::number(range.ImagMax));
    if (kind == PlaneKind::Julia) {
        Commit(window, "AReal", QString::number(constant.first));
        Commit(window, "AImag", QString::number(constant.second));
    }
    QCoreApplication::processEvents();

    std::vector<int> counts;
    counts.reserve(406 * 406);
    const Timing t = Compare([&] { window.Start(); },
                             [&] {
                                 ScanPassCounts(range, rule, counts);
                                 g_sink = static_cast<std::uint32_t>(counts[counts.size() / 2]);
                             },
                             rounds);
    Report(name, t, "points=" + std::to_string(counts.size()));
}

} // namespace

void RunPlaneCases(const char* filter)
{
    PlaneStart(filter, "plane_mandelbrot_start", PlaneKind::Mandelbrot, {-2.0, 1.0, -1.5, 1.5}, {}, MandelbrotPointRule{},
               31);
    PlaneStart(filter, "plane_julia_start", PlaneKind::Julia, {-1.6, 1.6, -1.0, 1.0}, {-0.8, 0.156},
               JuliaPointRule{-0.8, 0.156}, 51);
    PlaneStart(filter, "plane_newton_start", PlaneKind::Newton, {-2.0, 2.0, -2.0, 2.0}, {}, NewtonPointRule{}, 11);
}

} // namespace morvanes::bench
