// Cases for the three complex-plane windows: the real window's "start" handler at the full view of
// its figure (clear, scale, scan, plot, clock readings and the timing panel) against the bare scan
// of the same rule recording its pass counts. Then the plane render: the Mandelbrot full view on
// every worker thread (MORVANES_THREADS or the machine's count) against the same render on one
// thread, and that one-thread render against the bare scan, at the window's 405 × 405 pixels and
// into a 4000 × 4000 picture. And the vector kernels' pass counts of a full view, column by column,
// against that same scalar scan. Last the render command's 4000 × 4000 file and a deep view at 10,000
// passes, each against the scalar rule on one thread, and how quickly a cancel ends a render at
// 100,000,000 passes.

#include "Bench.h"
#include "Cases.h"

#include "app/RenderCommand.h"
#include "core/plane/PassKernels.h"
#include "core/plane/ScanPlane.h"
#include "core/render/PlaneRender.h"
#include "core/render/ThreadCount.h"
#include "core/text/Clock.h"
#include "windows/PlaneWindow.h"

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <thread>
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
    PlaneWindow window(
        kind, [] {}, clock);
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

// The Mandelbrot full view rendered on `threads` workers into a picture of side × side pixels.
IndexImage RenderMandelbrot(int side, int threads)
{
    return RenderPlaneNow({PlaneGridFor({-2.0, 1.0, -1.5, 1.5}, side, side),
                           ScalarColumnEvaluator(MandelbrotPointRule{}), threads, DefaultBandColumns});
}

void RenderCases(const char* filter)
{
    const int threads = RenderThreadCount();
    const std::string threadText = "threads=" + std::to_string(threads);
    const auto sink = [](const IndexImage& image) {
        g_sink = image.Data()[static_cast<std::size_t>(image.Width()) * static_cast<std::size_t>(image.Height()) / 2];
    };
    if (Selected("plane_mandelbrot_banded", filter)) {
        const Timing t =
            Compare([&] { sink(RenderMandelbrot(405, threads)); }, [&] { sink(RenderMandelbrot(405, 1)); }, 31);
        Report("plane_mandelbrot_banded", t, threadText + " bare=one_thread pixels=405x405");
    }
    if (Selected("plane_mandelbrot_scalar", filter)) {
        std::vector<int> counts;
        counts.reserve(406 * 406);
        const Timing t = Compare([&] { sink(RenderMandelbrot(405, 1)); },
                                 [&] {
                                     ScanPassCounts({-2.0, 1.0, -1.5, 1.5}, MandelbrotPointRule{}, counts);
                                     g_sink = static_cast<std::uint32_t>(counts[counts.size() / 2]);
                                 },
                                 31);
        Report("plane_mandelbrot_scalar", t, "threads=1 bare=scan_pass_counts pixels=405x405");
    }
    if (Selected("plane_mandelbrot_banded_4000", filter)) {
        const Timing t =
            Compare([&] { sink(RenderMandelbrot(4000, threads)); }, [&] { sink(RenderMandelbrot(4000, 1)); }, 5);
        Report("plane_mandelbrot_banded_4000", t, threadText + " bare=one_thread pixels=4000x4000");
    }
}

// `morvanes render mandelbrot --size 4000x4000`: the command's own path (vector kernels on every
// thread, the picture kept as palette indices, the indexed PNG with its texts written through a
// temporary file), against the same grid rendered by the scalar rule on one thread.
void RenderCommandCases(const char* filter)
{
    const int threads = RenderThreadCount();
    const std::string extra = "threads=" + std::to_string(threads) + " target=" + KernelTarget();
    const auto sink = [](const IndexImage& image) {
        g_sink = image.Data()[static_cast<std::size_t>(image.Width()) * static_cast<std::size_t>(image.Height()) / 2];
    };
    if (Selected("render_mandelbrot_4000", filter)) {
        QTemporaryDir folder;
        const RenderArguments parsed =
            ParseRenderArguments({"mandelbrot", "--size", "4000x4000", "-o",
                                  folder.filePath(QStringLiteral("mandelbrot.png")).toStdString()});
        std::string reason;
        const Timing t = Compare(
            [&] {
                if (RenderToFile(parsed.request, nullptr, {}, &reason) != 0)
                    std::fprintf(stderr, "render_mandelbrot_4000: %s\n", reason.c_str());
            },
            [&] { sink(RenderMandelbrot(4000, 1)); }, 3);
        Report("render_mandelbrot_4000", t, extra + " bare=scalar_one_thread pixels=4000x4000 file=png");
    }
    if (Selected("plane_mandelbrot_seahorse_10000", filter)) {
        // A view 1e-10 wide around a point of the seahorse valley, at 10,000 passes.
        constexpr double CentreRe = -0.743643887037158704752191506114774;
        constexpr double CentreIm = 0.131825904205311970493132056385139;
        constexpr double Half = 0.5e-10;
        const PlaneRange range{CentreRe - Half, CentreRe + Half, CentreIm - Half, CentreIm + Half};
        constexpr int Passes = 10000;
        const auto render = [&](ColumnEvaluator evaluate, int workers) {
            return RenderPlaneNow({PlaneGridFor(range, PlanePictureSide, PlanePictureSide), std::move(evaluate),
                                   workers, DefaultBandColumns});
        };
        IndexImage kernel, scalar;
        const Timing t = Compare(
            [&] {
                kernel = render(KernelColumnEvaluator({PlaneRule::Mandelbrot, Passes}), threads);
                sink(kernel);
            },
            [&] {
                scalar = render(ScalarColumnEvaluator(MandelbrotPointRule{Passes}), 1);
                sink(scalar);
            },
            3);
        Report("plane_mandelbrot_seahorse_10000", t,
               extra + " bare=scalar_one_thread pixels=405x405 passes=10000 identical=" +
                   (kernel == scalar ? "yes" : "NO"));
    }
}

// How long a cancel takes to end a render at 100,000,000 passes: the kernel evaluator of the window
// and the render command on every thread, inside the main cardioid (no point ever escapes, so every
// worker is deep inside a column), cancelled and its stop flag set 50 ms after it began; the time
// from the cancel until Wait() returns, against the 50 ms a cancel may take.
void CancelCases(const char* filter)
{
    if (!Selected("plane_cancel_100000000", filter))
        return;
    constexpr int Passes = 100'000'000;
    const int threads = RenderThreadCount();
    std::vector<double> latencies;
    for (int round = 0; round < 5; ++round) {
        const auto stop = std::make_shared<std::atomic<bool>>(false);
        PlaneRender render({PlaneGridFor({-0.15, 0.15, -0.15, 0.15}, PlanePictureSide, PlanePictureSide),
                            KernelColumnEvaluator({PlaneRule::Mandelbrot, Passes}, stop), threads, DefaultBandColumns},
                           {});
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        latencies.push_back(TimeNs([&] {
            render.Cancel();
            stop->store(true);
            render.Wait();
        }));
    }
    Report("plane_cancel_100000000", {Median(latencies), 50e6},
           "threads=" + std::to_string(threads) + " bare=allowed_50ms passes=100000000 target=" + KernelTarget());
}

// The grid of `range` column by column through CountColumn, against ScanPassCounts with the scalar
// rule; the counts come out in the same scan order, and the case says whether they are identical.
template <class Rule>
void KernelColumns(const char* filter, const char* name, const PlaneRange& range, const RuleSetup& setup, Rule rule,
                   int rounds)
{
    if (!Selected(name, filter))
        return;
    const PlaneSteps steps = StepsOf(range);
    std::vector<double> reals, imags;
    CountingLoop(range.RealMin, range.RealMax, steps.RealStep, [&](double re) { reals.push_back(re); });
    CountingLoop(range.ImagMin, range.ImagMax, steps.ImagStep, [&](double im) { imags.push_back(im); });

    std::vector<int> kernelCounts(reals.size() * imags.size());
    std::vector<int> scalarCounts;
    scalarCounts.reserve(kernelCounts.size());
    const Timing t = Compare(
        [&] {
            for (std::size_t column = 0; column < reals.size(); ++column)
                CountColumn(setup, reals[column], imags,
                            std::span(kernelCounts).subspan(column * imags.size(), imags.size()));
            g_sink = static_cast<std::uint32_t>(kernelCounts[kernelCounts.size() / 2]);
        },
        [&] {
            ScanPassCounts(range, rule, scalarCounts);
            g_sink = static_cast<std::uint32_t>(scalarCounts[scalarCounts.size() / 2]);
        },
        rounds);
    Report(name, t,
           std::string("target=") + KernelTarget() + " points=" + std::to_string(kernelCounts.size()) +
               " identical=" + (kernelCounts == scalarCounts ? "yes" : "NO"));
}

} // namespace

void RunPlaneCases(const char* filter)
{
    RenderCases(filter);
    RenderCommandCases(filter);
    CancelCases(filter);
    PlaneStart(filter, "plane_mandelbrot_start", PlaneKind::Mandelbrot, {-2.0, 1.0, -1.5, 1.5}, {},
               MandelbrotPointRule{}, 31);
    PlaneStart(filter, "plane_julia_start", PlaneKind::Julia, {-1.6, 1.6, -1.0, 1.0}, {-0.8, 0.156},
               JuliaPointRule{-0.8, 0.156}, 51);
    PlaneStart(filter, "plane_newton_start", PlaneKind::Newton, {-2.0, 2.0, -2.0, 2.0}, {}, NewtonPointRule{}, 11);
    KernelColumns(filter, "kernel_mandelbrot_column", {-2.0, 1.0, -1.5, 1.5},
                  {PlaneRule::Mandelbrot, MandelbrotPassLimit}, MandelbrotPointRule{}, 31);
    KernelColumns(filter, "kernel_julia_column", {-1.6, 1.6, -1.0, 1.0},
                  {PlaneRule::Julia, JuliaPassLimit, -0.8, 0.156}, JuliaPointRule{-0.8, 0.156}, 51);
    KernelColumns(filter, "kernel_newton_column", {-2.0, 2.0, -2.0, 2.0}, {PlaneRule::Newton, NewtonPassLimit},
                  NewtonPointRule{}, 11);
}

} // namespace morvanes::bench
