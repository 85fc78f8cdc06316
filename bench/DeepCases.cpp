// Cases for deep zoom: the pass counts of a 405 × 405 picture of a view far below double precision,
// by perturbation around MPFR reference orbits, on two threads over the two halves of the columns.
// Each line gives the median wall time of the whole picture (reference orbits included) over a few
// rounds, its processor time (both threads), the reference orbits' share of the wall time, and how
// the pixels were counted (with the share of passes taken within linear runs).

#include "Cases.h"

#include "core/plane/DeepPlane.h"
#include "core/render/DeepJob.h"
#include "core/render/PlaneRender.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morvanes::bench {

namespace {

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void DeepCase(const char* filter, const char* name, const DeepSetup& setup, int rounds)
{
    if (!Selected(name, filter))
        return;
    std::vector<double> totals, references, cpus;
    DeepCounts counts;
    std::vector<int> passes(static_cast<std::size_t>(setup.Width) * static_cast<std::size_t>(setup.Height));
    int bits = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        const DeepPlane plane(setup);
        references.push_back(MsSince(start));
        const std::atomic<bool> cancel{false};
        DeepCounts left, right;
        const int half = setup.Width / 2;
        std::thread other([&] { plane.CountColumns(0, half, passes, cancel, &left); });
        plane.CountColumns(half, setup.Width, passes, cancel, &right);
        other.join();
        totals.push_back(MsSince(start));
        cpus.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        counts = {left.doublePixels + right.doublePixels,       left.doubledPixels + right.doubledPixels,
                  left.extendedPixels + right.extendedPixels,   left.exactPixels + right.exactPixels,
                  left.uncertainPixels + right.uncertainPixels, left.skippedPasses + right.skippedPasses};
        bits = plane.PrecisionBits();
        g_sink = static_cast<std::uint32_t>(passes[passes.size() / 2]);
    }
    double iterations = 0.0;
    for (const int n : passes)
        iterations += n == 0 ? setup.Limit : n;
    std::sort(totals.begin(), totals.end());
    std::sort(references.begin(), references.end());
    std::sort(cpus.begin(), cpus.end());
    const double total = totals[totals.size() / 2];
    const double reference = references[references.size() / 2];
    std::printf("%s case_ms=%.1f cpu_ms=%.1f reference_ms=%.1f reference_share=%.3f bits=%d double=%lld "
                "double_double=%lld extended=%lld exact=%lld uncertain=%lld mean_passes=%.0f skipped_share=%.3f\n",
                name, total, cpus[cpus.size() / 2], reference, reference / total, bits,
                static_cast<long long>(counts.doublePixels), static_cast<long long>(counts.doubledPixels),
                static_cast<long long>(counts.extendedPixels), static_cast<long long>(counts.exactPixels),
                static_cast<long long>(counts.uncertainPixels), iterations / static_cast<double>(passes.size()),
                static_cast<double>(counts.skippedPasses) / iterations);
    std::fflush(stdout);
}

DeepSetup Square(bool julia, const DeepNumber& re, const DeepNumber& im, const char* halfWidth, int limit)
{
    DeepSetup setup;
    setup.Julia = julia;
    setup.AReal = DeepNumber::FromText("-0.8");
    setup.AImag = DeepNumber::FromText("0.156");
    const DeepNumber half = DeepNumber::FromText(halfWidth);
    setup.View = DeepRangeAround(re, im, half, half);
    setup.Width = 405;
    setup.Height = 405;
    setup.Limit = limit;
    return setup;
}

// The window's deep drawing: the same picture through the plane render, band by band on every
// worker, each column counted on its own (reference orbits included).
void DeepJobCase(const char* filter, const char* name, const DeepSetup& setup, int rounds)
{
    if (!Selected(name, filter))
        return;
    std::vector<double> totals;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const IndexImage picture = RenderPlaneNow(DeepPlaneJob(setup, std::make_shared<std::atomic<bool>>(false)));
        totals.push_back(MsSince(start));
        g_sink = picture.At(setup.Width / 2, setup.Height / 2);
    }
    std::sort(totals.begin(), totals.end());
    std::printf("%s case_ms=%.1f\n", name, totals[totals.size() / 2]);
    std::fflush(stdout);
}

// What a wheel turn into a deep view shows first: the time from the start of the window's drawing
// (reference orbits included) until its first band of columns is reported, when the window shows it;
// the drawing is then cancelled, as the next turn of the wheel would.
void DeepFirstBandCase(const char* filter, const char* name, const DeepSetup& setup, int rounds)
{
    if (!Selected(name, filter))
        return;
    std::vector<double> firsts;
    for (int round = 0; round < rounds; ++round) {
        const auto stop = std::make_shared<std::atomic<bool>>(false);
        std::mutex lock;
        std::condition_variable reported;
        bool first = false;
        const auto start = std::chrono::steady_clock::now();
        PlaneRender render(DeepPlaneJob(setup, stop), [&](const BandReport&) {
            {
                const std::lock_guard hold(lock);
                first = true;
            }
            reported.notify_one();
        });
        {
            std::unique_lock hold(lock);
            reported.wait(hold, [&] { return first; });
        }
        firsts.push_back(MsSince(start));
        render.Cancel();
        stop->store(true);
        render.Wait();
    }
    std::sort(firsts.begin(), firsts.end());
    std::printf("%s first_band_ms=%.1f\n", name, firsts[firsts.size() / 2]);
    std::fflush(stdout);
}

} // namespace

void RunDeepCases(const char* filter)
{
    const DeepNumber zero;
    const DeepNumber one = DeepNumber::FromText("1");
    DeepCase(filter, "deep_mandelbrot_1e-30", Square(false, zero, one, "5e-31", 1000), 5);
    DeepCase(filter, "deep_seahorse_1e-20",
             Square(false, DeepNumber::FromText("-0.743643887037158704752191506114774"),
                    DeepNumber::FromText("0.131825904205311970493132056385139"), "5e-21", 12000),
             3);
    DeepCase(filter, "deep_mandelbrot_1e-100", Square(false, zero, one, "5e-101", 2000), 5);
    const auto [re, im] = RepellingFixedPoint(DeepNumber::FromText("-0.8"), DeepNumber::FromText("0.156"), 2000);
    DeepCase(filter, "deep_julia_1e-30", Square(true, re, im, "5e-31", 1500), 5);
    DeepCase(filter, "deep_mandelbrot_1e-300", Square(false, zero, one, "5e-301", 3000), 3);
    DeepCase(filter, "deep_mandelbrot_1e-1000", Square(false, zero, one, "5e-1001", 5000), 3);
    DeepJobCase(filter, "deep_window_mandelbrot_1e-50", Square(false, zero, one, "5e-51", 2000), 3);
    DeepJobCase(filter, "deep_window_seahorse_1e-50",
                Square(false, DeepNumber::FromText("-0.743643887037158704752191506114774"),
                       DeepNumber::FromText("0.131825904205311970493132056385139"), "5e-51", 2000),
                1);
    DeepFirstBandCase(filter, "deep_wheel_seahorse_1e-20",
                      Square(false, DeepNumber::FromText("-0.743643887037158704752191506114774"),
                             DeepNumber::FromText("0.131825904205311970493132056385139"), "5e-21", 12000),
                      5);
    DeepFirstBandCase(filter, "deep_wheel_mandelbrot_1e-300", Square(false, zero, one, "5e-301", 3000), 5);
}

} // namespace morvanes::bench
