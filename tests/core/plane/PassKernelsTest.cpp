// The vector kernels against the scalar rules they stand in for: every count must be the scalar
// rule's, on every instruction set this machine runs. Each test below runs once per target (named
// after it, e.g. PassKernels/EveryTarget.SpecialPoints/AVX2): Highway is told that only that target
// is supported, so its dispatch picks it.

#include "core/plane/PassKernels.h"
#include "core/plane/PointRules.h"

#include "support/FuzzSeed.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <limits>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace morvanes {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// The random tests' numbers of points, scaled down under the sanitizers (which run this about fifty
// times slower) by the build, or to any percentage by MORVANES_KERNEL_POINTS_PERCENT.
std::size_t RandomCount(std::size_t count)
{
    const std::uint64_t percent =
        testing::EnvironmentNumber("MORVANES_KERNEL_POINTS_PERCENT", MORVANES_KERNEL_POINTS_DEFAULT_PERCENT);
    return std::max<std::size_t>(count * percent / 100, 40);
}

// The scalar rule the setup describes.
int ScalarPasses(const RuleSetup& setup, double re, double im)
{
    switch (setup.Rule) {
    case PlaneRule::Mandelbrot:
        return MandelbrotPointRule{.Limit = setup.Limit}(re, im);
    case PlaneRule::Julia:
        return JuliaPointRule{.AReal = setup.AReal, .AImag = setup.AImag, .Limit = setup.Limit}(re, im);
    case PlaneRule::Newton:
        return NewtonPointRule{.Limit = setup.Limit}(re, im);
    }
    return -1;
}

std::string Describe(const RuleSetup& setup)
{
    static const char* const names[] = {"Mandelbrot", "Julia", "Newton"};
    std::ostringstream text;
    text << std::hexfloat << names[static_cast<int>(setup.Rule)] << " limit " << setup.Limit;
    if (setup.Rule == PlaneRule::Julia)
        text << " A = " << setup.AReal << " + " << setup.AImag << "i";
    return text.str();
}

struct Points {
    std::vector<double> re;
    std::vector<double> im;

    void Add(double x, double y)
    {
        re.push_back(x);
        im.push_back(y);
    }
};

// Reports the first few points whose count differs from the scalar rule's, and how many did.
void ExpectScalarCounts(const RuleSetup& setup, const Points& points, std::span<const int> passes)
{
    int differing = 0;
    for (std::size_t i = 0; i < points.re.size(); ++i) {
        const int expected = ScalarPasses(setup, points.re[i], points.im[i]);
        if (passes[i] != expected && ++differing <= 5)
            ADD_FAILURE() << Describe(setup) << ": point " << std::hexfloat << points.re[i] << " + " << points.im[i]
                          << "i counted " << passes[i] << ", the scalar rule says " << expected;
    }
    EXPECT_EQ(differing, 0) << Describe(setup) << ": points counted differently, of " << points.re.size();
}

void ExpectPassesMatch(const RuleSetup& setup, const Points& points)
{
    std::vector<int> passes(points.re.size(), -1);
    CountPasses(setup, points.re, points.im, passes);
    ExpectScalarCounts(setup, points, passes);
}

// CountColumn for each real part over all the imaginary parts.
void ExpectColumnsMatch(const RuleSetup& setup, const std::vector<double>& reals, const std::vector<double>& imags)
{
    for (double re : reals) {
        Points column;
        for (double im : imags)
            column.Add(re, im);
        std::vector<int> passes(imags.size(), -1);
        CountColumn(setup, re, imags, passes);
        ExpectScalarCounts(setup, column, passes);
    }
}

// Both entry points over the grid of all the real parts by all the imaginary parts.
void ExpectGridMatches(const RuleSetup& setup, const std::vector<double>& reals, const std::vector<double>& imags)
{
    Points grid;
    for (double re : reals)
        for (double im : imags)
            grid.Add(re, im);
    ExpectPassesMatch(setup, grid);
    ExpectColumnsMatch(setup, reals, imags);
}

// The edge values of both coordinates: zeros, the escape circle, the cardioid and the cusp, the
// Newton origin tolerance on both sides, the ends of the double range, subnormals and non-finite
// values.
std::vector<double> SpecialValues()
{
    std::vector<double> values = {
        0.0,
        -0.0,
        1.0,
        -1.0,
        2.0,
        -2.0,
        3.0,
        0.5,
        0.25,
        0.26,
        -0.75,
        0.1,
        -0.6,
        1.01,
        1000.0,
        std::nextafter(2.0, 3.0),
        std::nextafter(-2.0, -3.0),
        std::cbrt(1.0 / 0.99),
        -std::cbrt(1.0 / 2.01),
        1e-5,
        1e-6,
        -4.9e-6,
        1e77,
        -1e100,
        1e154,
        1.4e154,
        1e200,
        1e300,
        -1e308,
        DBL_MAX,
        -DBL_MAX,
        DBL_MIN,
        4.9e-324,
        -4.9e-324,
        1e-310,
        -1e-310,
        NaN,
        -NaN,
        Inf,
        -Inf,
    };
    for (double t : {NewtonTolerance, -NewtonTolerance}) {
        values.push_back(t);
        values.push_back(std::nextafter(t, 0.0));
        values.push_back(std::nextafter(t, 2 * t));
    }
    return values;
}

std::vector<RuleSetup> Setups(int limit)
{
    std::vector<RuleSetup> setups = {{PlaneRule::Mandelbrot, limit}, {PlaneRule::Newton, limit}};
    const std::pair<double, double> constants[] = {
        {0.0, 0.0}, {-0.8, 0.156}, {-1.0, 0.0}, {-2.0, 0.0}, {0.26, 0.0},
        {0.0, 1.0}, {1e300, 0.0},  {0.0, -Inf}, {NaN, 0.0},  {-0.0, 4.9e-324},
    };
    for (const auto& [aReal, aImag] : constants)
        setups.push_back({PlaneRule::Julia, limit, aReal, aImag});
    return setups;
}

// The name Highway's target should show under, from its documentation of the targets.
const char* DisplayName(std::int64_t target)
{
    switch (target) {
    case HWY_AVX3:
    case HWY_AVX3_DL:
        return "AVX-512";
    case HWY_AVX2:
        return "AVX2";
    case HWY_SSE4:
        return "SSE4";
    case HWY_SSSE3:
        return "SSSE3";
    case HWY_EMU128:
        return "EMU128";
    case HWY_SCALAR:
        return "scalar";
    default:
        return "unexpected";
    }
}

class EveryTarget : public ::testing::TestWithParam<std::int64_t> {
protected:
    void SetUp() override { hwy::SetSupportedTargetsForTest(GetParam()); }
    void TearDown() override { hwy::SetSupportedTargetsForTest(0); }
};

// Every target Highway compiled that this processor runs, among them the one of the compiler's
// baseline (with GCC 12 and the x86-64 default that is Highway's one-lane scalar target).
TEST(PassKernels, TheBaselineIsAmongTheTestedTargets)
{
    const std::vector<std::int64_t> targets = hwy::SupportedAndGeneratedTargets();
    std::string names;
    for (std::int64_t target : targets)
        names += std::string(" ") + hwy::TargetName(target);
    std::cout << "kernel targets on this machine:" << names << "; dispatch picks " << KernelTarget() << "\n";
    EXPECT_NE(std::find(targets.begin(), targets.end(), HWY_STATIC_TARGET), targets.end()) << names;
}

TEST_P(EveryTarget, DispatchRunsTheTargetUnderTest) { EXPECT_STREQ(KernelTarget(), DisplayName(GetParam())); }

TEST_P(EveryTarget, SpecialPointsAtEveryLimit)
{
    const std::vector<double> values = SpecialValues();
    for (int limit : {0, 1, 2, 30, 100, 1000})
        for (const RuleSetup& setup : Setups(limit))
            ExpectGridMatches(setup, values, values);
}

// The usual views with the windows' limits, and some of their points with far higher ones: random
// points for CountPasses, a grid of random columns for both entry points.
TEST_P(EveryTarget, RandomPointsOfTheUsualViews)
{
    const std::uint64_t seed = testing::FuzzSeed();
    SCOPED_TRACE(testing::ReplayHint(seed));
    std::mt19937_64 random(seed);
    const auto uniform = [&](double min, double max, std::size_t count) {
        std::uniform_real_distribution<double> value(min, max);
        std::vector<double> values(count);
        for (double& v : values)
            v = value(random);
        return values;
    };
    const auto view = [&](double realMin, double realMax, double imagMin, double imagMax, std::size_t count) {
        return Points{uniform(realMin, realMax, count), uniform(imagMin, imagMax, count)};
    };
    const auto views = [&](const RuleSetup& setup, double realMin, double realMax, double imagMin, double imagMax,
                           std::size_t count) {
        ExpectPassesMatch(setup, view(realMin, realMax, imagMin, imagMax, RandomCount(count)));
        ExpectGridMatches(setup, uniform(realMin, realMax, 16), uniform(imagMin, imagMax, RandomCount(count / 40)));
    };
    views({PlaneRule::Mandelbrot, MandelbrotPassLimit}, -2.0, 1.0, -1.5, 1.5, 150000);
    views({PlaneRule::Mandelbrot, 1000}, -2.0, 1.0, -1.5, 1.5, 10000);
    // A last-bit difference in an orbit changes its count only after it has been magnified enough:
    // on long orbits, near the boundary, with a high limit.
    views({PlaneRule::Mandelbrot, 1000}, -0.76, -0.74, 0.09, 0.11, 20000);
    views({PlaneRule::Julia, 1000, -0.8, 0.156}, -1.6, 1.6, -1.0, 1.0, 20000);
    views({PlaneRule::Julia, JuliaPassLimit, -0.8, 0.156}, -1.6, 1.6, -1.0, 1.0, 100000);
    std::uniform_real_distribution<double> constant(-1.0, 1.0);
    for (int k = 0; k < 4; ++k) {
        const double aReal = constant(random);
        views({PlaneRule::Julia, 100, aReal, constant(random)}, -2.0, 2.0, -2.0, 2.0, 10000);
    }
    views({PlaneRule::Newton, NewtonPassLimit}, -2.0, 2.0, -2.0, 2.0, 100000);
    views({PlaneRule::Newton, 1000}, -2.0, 2.0, -2.0, 2.0, 10000);
    // Close to the origin, where the first Newton pass throws points far out.
    views({PlaneRule::Newton, NewtonPassLimit}, -2e-5, 2e-5, -2e-5, 2e-5, 20000);
}

// Coordinates of any bit pattern (every exponent, NaNs with payloads, subnormals), and coordinates
// of any sign and mantissa with a magnitude between 2⁻⁴⁰ and 2⁴⁰.
TEST_P(EveryTarget, RandomBitPatterns)
{
    const std::uint64_t seed = testing::FuzzSeed();
    SCOPED_TRACE(testing::ReplayHint(seed));
    std::mt19937_64 random(seed + 1);
    std::uniform_int_distribution<int> exponent(-40, 40);
    Points anyBits, moderate;
    for (std::size_t i = 0; i < RandomCount(50000); ++i) {
        anyBits.Add(std::bit_cast<double>(random()), std::bit_cast<double>(random()));
        const auto near = [&] {
            const double mantissa = std::bit_cast<double>((random() >> 12) | std::bit_cast<std::uint64_t>(1.0));
            return std::ldexp(random() % 2 ? mantissa : -mantissa, exponent(random));
        };
        const double re = near();
        moderate.Add(re, near());
    }
    for (const Points* points : {&anyBits, &moderate}) {
        ExpectPassesMatch({PlaneRule::Mandelbrot, MandelbrotPassLimit}, *points);
        ExpectPassesMatch({PlaneRule::Julia, JuliaPassLimit, -0.8, 0.156}, *points);
        ExpectPassesMatch({PlaneRule::Newton, NewtonPassLimit}, *points);
        const std::vector<double> reals(points->re.begin(), points->re.begin() + 8);
        const std::vector<double> imags(points->im.begin(), points->im.begin() + points->im.size() / 5);
        ExpectColumnsMatch({PlaneRule::Mandelbrot, MandelbrotPassLimit}, reals, imags);
        ExpectColumnsMatch({PlaneRule::Newton, NewtonPassLimit}, reals, imags);
    }
}

// Every length up to four vectors of the widest target, from a misaligned start; nothing past the
// end of `passes` is written.
TEST_P(EveryTarget, EveryLengthAndNothingPastTheEnd)
{
    const std::vector<double> values = SpecialValues();
    Points source;
    for (std::size_t i = 0; i < 40; ++i)
        source.Add(values[(7 * i) % values.size()], i % 3 ? 0.1 * static_cast<double>(i % 11) - 0.5 : NaN);
    constexpr int Sentinel = -7;
    for (const RuleSetup& setup : {RuleSetup{PlaneRule::Mandelbrot, 100}, RuleSetup{PlaneRule::Julia, 30, -1.0, 0.1},
                                   RuleSetup{PlaneRule::Newton, 30}}) {
        for (std::size_t n = 0; n <= 33; ++n) {
            SCOPED_TRACE(::testing::Message() << Describe(setup) << ", " << n << " points");
            const std::span<const double> re = std::span(source.re).subspan(1, n);
            const std::span<const double> im = std::span(source.im).subspan(1, n);
            std::vector<int> buffer(n + 3, Sentinel);
            CountPasses(setup, re, im, std::span(buffer).subspan(1, n));
            std::vector<int> columnBuffer(n + 3, Sentinel);
            CountColumn(setup, re.empty() ? 0.3 : re[0], im, std::span(columnBuffer).subspan(1, n));
            for (std::size_t i = 0; i < n; ++i) {
                EXPECT_EQ(buffer[i + 1], ScalarPasses(setup, re[i], im[i])) << "point " << i;
                EXPECT_EQ(columnBuffer[i + 1], ScalarPasses(setup, re.empty() ? 0.3 : re[0], im[i])) << "point " << i;
            }
            for (const std::vector<int>* b : {&buffer, &columnBuffer}) {
                EXPECT_EQ(b->front(), Sentinel);
                EXPECT_EQ((*b)[n + 1], Sentinel);
                EXPECT_EQ(b->back(), Sentinel);
            }
        }
    }
}

// A call of more points than one stream of the kernels takes (a million): points that escape at once,
// with points of every kind of count around the places where a stream could end, so a point counted
// in the wrong stream or at the wrong place shows.
TEST_P(EveryTarget, CallsLongerThanAStream)
{
    constexpr std::size_t Count = (std::size_t{1} << 21) + 37;
    Points points;
    points.re.assign(Count, 3.0); // |3 + 0i|² > 4: pass 1
    points.im.assign(Count, 0.0);
    const std::vector<double> values = SpecialValues();
    for (std::size_t middle : {std::size_t{1} << 20, std::size_t{1} << 21, Count - 20}) {
        for (std::size_t k = 0; k < 40 && middle - 20 + k < Count; ++k) {
            points.re[middle - 20 + k] = -0.75 + 0.01 * static_cast<double>(k % 7);
            points.im[middle - 20 + k] = values[k % values.size()] * 0.1;
        }
    }
    for (const RuleSetup& setup : {RuleSetup{PlaneRule::Mandelbrot, 1000}, RuleSetup{PlaneRule::Newton, 30}})
        ExpectPassesMatch(setup, points);
}

// Spans of different lengths: the first min(lengths) points are counted, nothing else is written.
TEST_P(EveryTarget, UnequalSpansCountTheShortest)
{
    const std::vector<double> re(10, -0.5), im(7, 0.5);
    std::vector<int> passes(9, -7);
    CountPasses({PlaneRule::Mandelbrot, 100}, re, im, passes);
    EXPECT_EQ(passes, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, -7, -7})); // -0.5 + 0.5i lies in the set
    std::vector<int> column(5, -7);
    CountColumn({PlaneRule::Mandelbrot, 100}, 3.0, std::span(im).first(3), column);
    EXPECT_EQ(column, (std::vector<int>{1, 1, 1, -7, -7})); // |3 + 0.5i|² > 4 at once
}

// Limits far above the windows': points near the cusp at 0.25 escape after hundreds of thousands of
// passes.
TEST_P(EveryTarget, LimitsFarAboveTheWindows)
{
    Points points;
    for (double epsilon : {1e-10, 3e-10, 1e-9, 1e-8, 1e-7})
        points.Add(0.25 + epsilon, 0.0);
    for (const RuleSetup& setup :
         {RuleSetup{PlaneRule::Mandelbrot, 100'000'000}, RuleSetup{PlaneRule::Julia, 100'000'000, 0.25 + 1e-10, 0.0}}) {
        std::vector<int> passes(points.re.size(), -1);
        CountPasses(setup, points.re, points.im, passes);
        ExpectScalarCounts(setup, points, passes);
        // The escape pass near the cusp grows as π / √ε: about 314,000 for ε = 10⁻¹⁰.
        EXPECT_GT(passes[0], 250'000);
        EXPECT_LT(passes[0], 400'000);
    }
}

// A stop flag: left clear it changes no count; set before the call no point is counted; set while
// a column of points that never escape is counted at 100,000,000 passes (minutes of work on every
// target), the call returns soon after (without the looks at the flag this test would hang).
TEST_P(EveryTarget, AStopFlagEndsAColumnOfAHundredMillionPasses)
{
    const std::vector<double> values = SpecialValues();
    std::vector<double> im;
    for (std::size_t i = 0; i < 45; ++i)
        im.push_back(i % 4 ? 0.07 * static_cast<double>(i % 13) - 0.4 : values[(5 * i) % values.size()]);
    const std::atomic<bool> clear{false};
    for (const RuleSetup& setup : {RuleSetup{PlaneRule::Mandelbrot, 100}, RuleSetup{PlaneRule::Julia, 30, -0.8, 0.156},
                                   RuleSetup{PlaneRule::Newton, 30}}) {
        SCOPED_TRACE(Describe(setup));
        std::vector<int> passes(im.size(), -7);
        CountColumn(setup, -0.1, im, passes, &clear);
        for (std::size_t i = 0; i < im.size(); ++i)
            EXPECT_EQ(passes[i], ScalarPasses(setup, -0.1, im[i])) << "point " << i;
    }

    const std::atomic<bool> set{true};
    std::vector<int> untouched(im.size(), -7);
    CountColumn({PlaneRule::Mandelbrot, 100}, -0.1, im, untouched, &set);
    EXPECT_EQ(untouched, std::vector<int>(im.size(), -7));

    // Inside the main cardioid (|c| < 1/4): no point escapes, every lane runs to the limit.
    const std::vector<double> cardioid(100, 0.1);
    std::vector<int> passes(cardioid.size(), -7);
    std::atomic<bool> stop{false};
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop = true;
    });
    CountColumn({PlaneRule::Mandelbrot, 100'000'000}, 0.0, cardioid, passes, &stop);
    stopper.join();
    // The group under way ends with its points uncoloured (0), and the groups after it are never begun.
    EXPECT_EQ(std::count(passes.begin(), passes.end(), 0) + std::count(passes.begin(), passes.end(), -7), 100);
    EXPECT_GT(std::count(passes.begin(), passes.end(), -7), 0);
}

INSTANTIATE_TEST_SUITE_P(PassKernels, EveryTarget, ::testing::ValuesIn(hwy::SupportedAndGeneratedTargets()),
                         [](const ::testing::TestParamInfo<std::int64_t>& target) {
                             return std::string(hwy::TargetName(target.param));
                         });

} // namespace
} // namespace morvanes
