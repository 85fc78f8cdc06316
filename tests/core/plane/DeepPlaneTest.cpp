#include "core/plane/DeepPlane.h"

#include "core/plane/DeepLanes.h"
#include "core/plane/PointRules.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace morvanes {
namespace {

// An MPFR variable that frees itself.
class Mp {
public:
    explicit Mp(long bits) { mpfr_init2(v_, bits); }
    Mp(const Mp&) = delete;
    Mp& operator=(const Mp&) = delete;
    ~Mp() { mpfr_clear(v_); }
    mpfr_ptr operator*() { return v_; }

private:
    mpfr_t v_;
};

// Bits for the direct iteration: 200 below the pixel spacing against the orbit radius, worked out
// here from the bounds' doubles and logarithms, independently of the plane's own rule.
long DirectBits(const DeepRange& view, int width, int height)
{
    const auto log2Of = [](const DeepNumber& x) {
        Mp t(64);
        mpfr_abs(*t, x.Get(), MPFR_RNDN);
        mpfr_log2(*t, *t, MPFR_RNDN);
        return mpfr_get_d(*t, MPFR_RNDN);
    };
    double largest = 1.0;
    for (const DeepNumber* b : {&view.RealMin, &view.RealMax, &view.ImagMin, &view.ImagMax})
        if (!b->IsZero())
            largest = std::max(largest, log2Of(*b));
    const double spacing = std::min(log2Of(view.RealMax - view.RealMin) - std::log2(width),
                                    log2Of(view.ImagMax - view.ImagMin) - std::log2(height));
    return static_cast<long>(std::ceil(largest - spacing)) + 200;
}

// The pass count of one grid point by the plain rule, iterated in MPFR: the grid point is
// RealMin + column·(RealMax − RealMin)/width, ImagMax − row·(ImagMax − ImagMin)/height.
int DirectCount(const DeepSetup& s, int column, int row, long bits)
{
    Mp re(bits), im(bits), t(bits), x(bits), y(bits), cRe(bits), cIm(bits), xx(bits), yy(bits), xy(bits);
    s.View.RealMax.RoundInto(*re);
    s.View.RealMin.RoundInto(*t);
    mpfr_sub(*re, *re, *t, MPFR_RNDN);
    mpfr_mul_si(*re, *re, column, MPFR_RNDN);
    mpfr_div_si(*re, *re, s.Width, MPFR_RNDN);
    mpfr_add(*re, *re, *t, MPFR_RNDN);
    s.View.ImagMax.RoundInto(*im);
    s.View.ImagMin.RoundInto(*t);
    mpfr_sub(*t, *im, *t, MPFR_RNDN);
    mpfr_mul_si(*t, *t, row, MPFR_RNDN);
    mpfr_div_si(*t, *t, s.Height, MPFR_RNDN);
    mpfr_sub(*im, *im, *t, MPFR_RNDN);
    if (s.Julia) {
        mpfr_set(*x, *re, MPFR_RNDN);
        mpfr_set(*y, *im, MPFR_RNDN);
        s.AReal.RoundInto(*cRe);
        s.AImag.RoundInto(*cIm);
    } else {
        mpfr_set_zero(*x, 1);
        mpfr_set_zero(*y, 1);
        mpfr_set(*cRe, *re, MPFR_RNDN);
        mpfr_set(*cIm, *im, MPFR_RNDN);
    }
    for (int n = 1; n <= s.Limit; ++n) {
        mpfr_sqr(*xx, *x, MPFR_RNDN);
        mpfr_sqr(*yy, *y, MPFR_RNDN);
        mpfr_mul(*xy, *x, *y, MPFR_RNDN);
        mpfr_sub(*x, *xx, *yy, MPFR_RNDN);
        mpfr_add(*x, *x, *cRe, MPFR_RNDN);
        mpfr_mul_2ui(*xy, *xy, 1, MPFR_RNDN);
        mpfr_add(*y, *xy, *cIm, MPFR_RNDN);
        mpfr_sqr(*xx, *x, MPFR_RNDN);
        mpfr_sqr(*yy, *y, MPFR_RNDN);
        mpfr_add(*t, *xx, *yy, MPFR_RNDN);
        if (mpfr_cmp_ui(*t, 4) > 0)
            return n;
    }
    return 0;
}

DeepSetup Square(bool julia, const DeepNumber& re, const DeepNumber& im, const char* halfWidth, int limit,
                 int side = 405)
{
    DeepSetup s;
    s.Julia = julia;
    s.AReal = DeepNumber::FromText("-0.8");
    s.AImag = DeepNumber::FromText("0.156");
    const DeepNumber half = DeepNumber::FromText(halfWidth);
    s.View = DeepRangeAround(re, im, half, half);
    s.Width = side;
    s.Height = side;
    s.Limit = limit;
    return s;
}

DeepSetup MandelbrotAt(const char* re, const char* im, const char* halfWidth, int limit)
{
    return Square(false, DeepNumber::FromText(re), DeepNumber::FromText(im), halfWidth, limit);
}

DeepSetup JuliaAtFixedPoint(const char* halfWidth, int limit)
{
    const auto [re, im] = RepellingFixedPoint(DeepNumber::FromText("-0.8"), DeepNumber::FromText("0.156"), 4000);
    return Square(true, re, im, halfWidth, limit);
}

// The four corners, the middle of each edge, the centre and further pixels from a fixed sequence.
std::vector<std::pair<int, int>> SamplePixels(int width, int height, int count)
{
    std::vector<std::pair<int, int>> pixels = {
        {0, 0},          {width - 1, 0},          {0, height - 1},         {width - 1, height - 1}, {width / 2, 0},
        {0, height / 2}, {width - 1, height / 2}, {width / 2, height - 1}, {width / 2, height / 2}};
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    while (static_cast<int>(pixels.size()) < count) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const auto column = static_cast<int>((state >> 33) % static_cast<std::uint64_t>(width));
        const auto row = static_cast<int>((state >> 13) % static_cast<std::uint64_t>(height));
        pixels.emplace_back(column, row);
    }
    return pixels;
}

struct DeepCase {
    const char* name;
    DeepSetup (*setup)();
    int samples;
};

class DeepViews : public ::testing::TestWithParam<DeepCase> { };

// Every sampled pixel gets the count of direct MPFR iteration of its grid point, and the views are
// not trivial: the samples show several different counts.
TEST_P(DeepViews, PerturbationCountsEqualDirectIteration)
{
    const DeepSetup setup = GetParam().setup();
    const DeepPlane plane(setup);
    EXPECT_TRUE(plane.Resolved());
    const long bits = DirectBits(setup.View, setup.Width, setup.Height);
    EXPECT_GT(bits, plane.PrecisionBits());
    std::set<int> distinct;
    for (const auto& [column, row] : SamplePixels(setup.Width, setup.Height, GetParam().samples)) {
        const int expected = DirectCount(setup, column, row, bits);
        distinct.insert(expected);
        EXPECT_EQ(plane.CountPixel(column, row), expected) << "pixel " << column << ", " << row;
    }
    EXPECT_GE(distinct.size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(
    Views, DeepViews,
    ::testing::Values(DeepCase{"mandelbrot_i_1e30", [] { return MandelbrotAt("0", "1", "5e-31", 1000); }, 200},
                      DeepCase{"mandelbrot_i_1e60", [] { return MandelbrotAt("0", "1", "5e-61", 1000); }, 200},
                      DeepCase{"mandelbrot_i_1e100", [] { return MandelbrotAt("0", "1", "5e-101", 2000); }, 200},
                      DeepCase{"mandelbrot_i_1e300", [] { return MandelbrotAt("0", "1", "5e-301", 3000); }, 200},
                      DeepCase{"mandelbrot_i_1e1000", [] { return MandelbrotAt("0", "1", "5e-1001", 5000); }, 40},
                      DeepCase{"seahorse_1e20",
                               [] {
                                   return MandelbrotAt("-0.743643887037158704752191506114774",
                                                       "0.131825904205311970493132056385139", "5e-21", 12000);
                               },
                               40},
                      DeepCase{"julia_fixed_point_1e30", [] { return JuliaAtFixedPoint("5e-31", 1500); }, 200},
                      DeepCase{"julia_fixed_point_1e100", [] { return JuliaAtFixedPoint("5e-101", 1500); }, 200},
                      DeepCase{"julia_fixed_point_1e300", [] { return JuliaAtFixedPoint("5e-301", 3000); }, 200},
                      DeepCase{"julia_fixed_point_1e1000", [] { return JuliaAtFixedPoint("5e-1001", 4000); }, 40}),
    [](const ::testing::TestParamInfo<DeepCase>& param) { return std::string(param.param.name); });

DeepSetup Seahorse(const char* halfWidth, int limit, int side)
{
    return Square(false, DeepNumber::FromText("-0.743643887037158704752191506114774"),
                  DeepNumber::FromText("0.131825904205311970493132056385139"), halfWidth, limit, side);
}

// Every pass of the whole picture; `counts` gets the plane's report.
std::vector<int> CountAll(const DeepPlane& plane, DeepCounts& counts)
{
    std::vector<int> passes(static_cast<std::size_t>(plane.Width()) * static_cast<std::size_t>(plane.Height()), -1);
    const std::atomic<bool> cancel{false};
    EXPECT_TRUE(plane.CountColumns(0, plane.Width(), passes, cancel, &counts));
    return passes;
}

struct NamedSetup {
    const char* name;
    DeepSetup setup;
};

// Small whole pictures on which the linear runs and the vector lanes both take passes: the seahorse
// valley, c = i, and the Julia set's fixed point (whose pixels follow two orbits).
std::vector<NamedSetup> SmallDeepPictures()
{
    DeepSetup julia = JuliaAtFixedPoint("5e-31", 1500);
    julia.Width = julia.Height = 41;
    return {
        {"seahorse_1e20", Seahorse("5e-21", 12000, 31)},
        {"mandelbrot_i_1e30", Square(false, DeepNumber::FromText("0"), DeepNumber::FromText("1"), "5e-31", 1000, 41)},
        {"julia_fixed_point_1e30", julia}};
}

// Taking runs of passes at once changes no count: whole small pictures, with and without the runs,
// where the runs do take passes; far below the doubles too, where the runs go on wide-exponent
// differences (1e-1000) or before the double loop takes over (1e-300).
TEST(DeepPlane, LinearRunsKeepEveryCount)
{
    std::vector<NamedSetup> cases = SmallDeepPictures();
    const auto small = [](DeepSetup setup, int side) {
        setup.Width = setup.Height = side;
        return setup;
    };
    cases.push_back({"mandelbrot_i_1e300", small(MandelbrotAt("0", "1", "5e-301", 3000), 41)});
    cases.push_back({"mandelbrot_i_1e1000", small(MandelbrotAt("0", "1", "5e-1001", 5000), 31)});
    cases.push_back({"julia_fixed_point_1e1000", small(JuliaAtFixedPoint("5e-1001", 4000), 31)});
    for (const NamedSetup& c : cases) {
        DeepSetup setup = c.setup;
        const DeepPlane skipping(setup);
        setup.Skipping = false;
        const DeepPlane stepping(setup);
        DeepCounts skipped, stepped;
        const std::vector<int> fast = CountAll(skipping, skipped);
        const std::vector<int> slow = CountAll(stepping, stepped);
        EXPECT_EQ(fast, slow) << c.name;
        EXPECT_GT(skipped.skippedPasses, 0) << c.name;
        EXPECT_EQ(stepped.skippedPasses, 0) << c.name;
        EXPECT_GE(std::set<int>(slow.begin(), slow.end()).size(), 5u) << c.name;
    }
}

// The vector lanes, which take the pixels' single passes far from the reference and the double-double
// loop's passes, change no count and no way a pixel is counted: whole small pictures with and without
// them, with and without runs, Mandelbrot and Julia (whose lanes follow two orbits), where the lanes do
// take passes, some of them the double-double loop's. On every instruction set Highway compiled that
// this processor runs (the double-double lanes only where it has fused multiply-adds).
class EveryLaneTarget : public ::testing::TestWithParam<std::int64_t> {
protected:
    void SetUp() override { hwy::SetSupportedTargetsForTest(GetParam()); }
    void TearDown() override { hwy::SetSupportedTargetsForTest(0); }
};

TEST_P(EveryLaneTarget, VectorLanesKeepEveryCount)
{
    const bool fused = GetParam() == HWY_AVX2 || GetParam() == HWY_AVX3 || GetParam() == HWY_AVX3_DL;
    EXPECT_EQ(DoubledLaneCount() > 0, fused);
    std::vector<NamedSetup> cases = SmallDeepPictures();
    DeepSetup stepping = Seahorse("5e-21", 12000, 23);
    stepping.Skipping = false;
    cases.push_back({"seahorse_1e20_pass_by_pass", stepping});
    std::set<std::string> withDoubleDouble;
    for (const NamedSetup& c : cases) {
        DeepSetup setup = c.setup;
        const DeepPlane withLanes(setup);
        setup.Lanes = false;
        const DeepPlane withoutLanes(setup);
        DeepCounts laned, alone;
        const std::vector<int> fast = CountAll(withLanes, laned);
        const std::vector<int> slow = CountAll(withoutLanes, alone);
        EXPECT_EQ(fast, slow) << c.name;
        EXPECT_EQ(laned.doublePixels, alone.doublePixels) << c.name;
        EXPECT_EQ(laned.doubledPixels, alone.doubledPixels) << c.name;
        EXPECT_EQ(laned.exactPixels, alone.exactPixels) << c.name;
        EXPECT_EQ(laned.skippedPasses, alone.skippedPasses) << c.name;
        EXPECT_GE(std::set<int>(slow.begin(), slow.end()).size(), 5u) << c.name;
        if (alone.doubledPixels > 0)
            withDoubleDouble.insert(c.name);
    }
    // The pictures that have pixels for the double-double loop, on either orbit of the Julia set.
    EXPECT_EQ(withDoubleDouble,
              (std::set<std::string>{"julia_fixed_point_1e30", "seahorse_1e20", "seahorse_1e20_pass_by_pass"}));
}

INSTANTIATE_TEST_SUITE_P(DeepPlane, EveryLaneTarget, ::testing::ValuesIn(hwy::SupportedAndGeneratedTargets()),
                         [](const ::testing::TestParamInfo<std::int64_t>& target) {
                             return std::string(hwy::TargetName(target.param));
                         });

// In the seahorse valley most passes go within runs, and sampled pixels still get the count of
// direct MPFR iteration of their grid points.
TEST(DeepPlane, MostlySkippedPicturesEqualDirectIteration)
{
    const DeepSetup setup = Seahorse("5e-21", 12000, 45);
    const DeepPlane plane(setup);
    DeepCounts counts;
    const std::vector<int> passes = CountAll(plane, counts);
    double total = 0.0;
    for (const int n : passes)
        total += n == 0 ? setup.Limit : n;
    EXPECT_GT(static_cast<double>(counts.skippedPasses), 0.5 * total);
    const long bits = DirectBits(setup.View, setup.Width, setup.Height);
    for (const auto& [column, row] : SamplePixels(setup.Width, setup.Height, 24))
        EXPECT_EQ(passes[static_cast<std::size_t>(column * setup.Height + row)], DirectCount(setup, column, row, bits))
            << "pixel " << column << ", " << row;
}

// Pixels whose orbits the double loop cannot follow closely enough go to the double-double loop
// (with fused multiply-adds on processors that have them): a small seahorse picture with such pixels,
// every pixel against direct MPFR iteration.
TEST(DeepPlane, DoubleDoublePixelsEqualDirectIteration)
{
    const DeepSetup setup = Seahorse("5e-21", 12000, 17);
    const DeepPlane plane(setup);
    DeepCounts counts;
    const std::vector<int> passes = CountAll(plane, counts);
    EXPECT_GT(counts.doubledPixels, 0);
    const long bits = DirectBits(setup.View, setup.Width, setup.Height);
    for (int column = 0; column < setup.Width; ++column)
        for (int row = 0; row < setup.Height; ++row)
            EXPECT_EQ(passes[static_cast<std::size_t>(column * setup.Height + row)],
                      DirectCount(setup, column, row, bits))
                << "pixel " << column << ", " << row;
}

// At the ordinary full views the perturbation agrees with the double rules of PointRules.h at the
// same grid points, but for the few points whose double orbits round their way across radius 2.
TEST(DeepPlane, OrdinaryViewsAgreeWithTheDoubleRules)
{
    struct Case {
        bool julia;
        const char* bounds[4];
        int limit;
    };
    for (const Case& c : {Case{false, {"-2", "1", "-1.5", "1.5"}, MandelbrotPassLimit},
                          Case{true, {"-1.6", "1.6", "-1", "1"}, JuliaPassLimit}}) {
        DeepSetup s;
        s.Julia = c.julia;
        s.AReal = DeepNumber::FromText("-0.8");
        s.AImag = DeepNumber::FromText("0.156");
        s.View = {DeepNumber::FromText(c.bounds[0]), DeepNumber::FromText(c.bounds[1]),
                  DeepNumber::FromText(c.bounds[2]), DeepNumber::FromText(c.bounds[3])};
        s.Width = 405;
        s.Height = 405;
        s.Limit = c.limit;
        const DeepPlane plane(s);
        std::vector<int> passes(405 * 405, -1);
        const std::atomic<bool> cancel{false};
        DeepCounts left, right;
        // Two threads on the two halves, as a caller would run them.
        std::thread other([&] { EXPECT_TRUE(plane.CountColumns(0, 200, passes, cancel, &left)); });
        EXPECT_TRUE(plane.CountColumns(200, 405, passes, cancel, &right));
        other.join();
        EXPECT_EQ(left.doublePixels + left.extendedPixels + left.exactPixels, 200 * 405);
        EXPECT_EQ(right.doublePixels + right.extendedPixels + right.exactPixels, 205 * 405);

        const double reMin = std::stod(c.bounds[0]), reMax = std::stod(c.bounds[1]);
        const double imMin = std::stod(c.bounds[2]), imMax = std::stod(c.bounds[3]);
        int differing = 0;
        std::set<int> distinct;
        for (int column = 0; column < 405; ++column) {
            for (int row = 0; row < 405; ++row) {
                const double re = reMin + column * (reMax - reMin) / 405;
                const double im = imMax - row * (imMax - imMin) / 405;
                const int expected = c.julia ? JuliaPointRule{-0.8, 0.156}(re, im) : MandelbrotPointRule{}(re, im);
                const int got = passes[static_cast<std::size_t>(column) * 405 + static_cast<std::size_t>(row)];
                distinct.insert(got);
                differing += got != expected;
            }
        }
        EXPECT_LE(differing, 405 * 405 / 1000) << (c.julia ? "julia" : "mandelbrot");
        EXPECT_GE(distinct.size(), 20u);
    }
}

TEST(DeepPlane, ColumnsAndSinglePixelsAgree)
{
    const DeepSetup s = JuliaAtFixedPoint("5e-41", 800);
    const DeepPlane plane(s);
    std::vector<int> passes(static_cast<std::size_t>(s.Width) * static_cast<std::size_t>(s.Height), -1);
    const std::atomic<bool> cancel{false};
    ASSERT_TRUE(plane.CountColumns(100, 103, passes, cancel));
    for (int column = 100; column < 103; ++column)
        for (int row = 0; row < s.Height; row += 7)
            EXPECT_EQ(passes[static_cast<std::size_t>(column * s.Height + row)], plane.CountPixel(column, row));
    EXPECT_EQ(passes[0], -1); // columns outside the range are left alone
}

// Reversed real bounds mirror the columns: column i of the reversed view is the grid point of
// column Width − i of the view itself. Equal real bounds put every column on the same line.
TEST(DeepPlane, ReversedAndEqualBoundsAreDefined)
{
    DeepSetup s = MandelbrotAt("0", "1", "5e-31", 1000);
    s.Width = 41;
    s.Height = 41;
    const DeepPlane forward(s);
    std::swap(s.View.RealMin, s.View.RealMax);
    const DeepPlane reversed(s);
    std::set<int> distinct;
    for (int column = 1; column < 41; ++column) {
        for (int row = 0; row < 41; row += 5) {
            EXPECT_EQ(reversed.CountPixel(column, row), forward.CountPixel(41 - column, row));
            distinct.insert(reversed.CountPixel(column, row));
        }
    }
    EXPECT_GE(distinct.size(), 3u);

    s.View.RealMax = s.View.RealMin;
    const DeepPlane line(s);
    const long bits = DirectBits(
        {s.View.RealMin, s.View.RealMin + DeepNumber::FromText("1e-31"), s.View.ImagMin, s.View.ImagMax}, 41, 41);
    for (int row = 0; row < 41; row += 4) {
        const int expected = DirectCount(s, 0, row, bits);
        EXPECT_EQ(line.CountPixel(0, row), expected);
        EXPECT_EQ(line.CountPixel(40, row), expected);
    }

    // Both axes collapsed: one point, however deep its bound's digits.
    s.View.ImagMax = s.View.ImagMin;
    const DeepPlane point(s);
    EXPECT_EQ(point.CountPixel(3, 9), point.CountPixel(0, 0));
    EXPECT_EQ(point.CountPixel(0, 0), DirectCount(s, 0, 0, 400));
}

// Far beyond the double range every point escapes at once: |c| > 2 makes z1 = c escape, and
// |z0|² − |A| > 2 makes z1 = z0² + A escape.
TEST(DeepPlane, ViewsBeyondTheDoubleRangeEscapeAtTheFirstPass)
{
    for (const bool julia : {false, true}) {
        DeepSetup s = Square(julia, DeepNumber::FromText("1e400"), DeepNumber::FromText("-3e399"), "1e399", 100, 21);
        const DeepPlane plane(s);
        for (int column = 0; column < 21; column += 5)
            for (int row = 0; row < 21; row += 5)
                EXPECT_EQ(plane.CountPixel(column, row), 1) << julia << " " << column << ", " << row;
    }
}

TEST(DeepPlane, PrecisionFollowsTheViewAndIsCapped)
{
    const DeepPlane shallow(MandelbrotAt("0", "1", "5e-31", 10));
    const DeepPlane deep(MandelbrotAt("0", "1", "5e-301", 10));
    // About log2(10^270) ≈ 897 bits more for a view 10^270 times narrower.
    EXPECT_NEAR(deep.PrecisionBits() - shallow.PrecisionBits(), 897, 3);
    EXPECT_GE(shallow.PrecisionBits(), 100 + 8); // at least 2^2 over a spacing of 1e-30 / 405
    EXPECT_TRUE(deep.Resolved());

    const DeepPlane tooDeep(MandelbrotAt("0", "1", "5e-40001", 10));
    EXPECT_FALSE(tooDeep.Resolved());
    EXPECT_EQ(tooDeep.PrecisionBits(), MaxDeepPrecisionBits);
    const int n = tooDeep.CountPixel(0, 0);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 10);
}

TEST(DeepPlane, CancellationStopsTheCount)
{
    const DeepSetup s = MandelbrotAt("0", "1", "5e-31", 1000);
    std::vector<int> passes(405 * 405, -1);
    const std::atomic<bool> cancelled{true};
    const DeepPlane plane(s);
    EXPECT_FALSE(plane.CountColumns(0, 405, passes, cancelled));

    DeepSetup longOrbit = MandelbrotAt("-0.1", "0", "1e-3", 1'000'000); // the reference never escapes
    const DeepPlane stopped(longOrbit, &cancelled);
    EXPECT_TRUE(stopped.Cancelled());
    const std::atomic<bool> running{false};
    EXPECT_FALSE(stopped.CountColumns(0, 1, passes, running));
    EXPECT_EQ(stopped.CountPixel(0, 0), 0);
}

TEST(DeepPlane, RejectsPicturesItCannotHold)
{
    DeepSetup s = MandelbrotAt("0", "1", "5e-31", 10);
    s.Width = 0;
    EXPECT_THROW(DeepPlane{s}, std::invalid_argument);
    s.Width = MaxDeepPictureSide + 1;
    EXPECT_THROW(DeepPlane{s}, std::invalid_argument);
    s.Width = 405;
    s.Limit = -1;
    EXPECT_THROW(DeepPlane{s}, std::invalid_argument);
    s.Limit = 10;
    const DeepPlane plane(s);
    std::vector<int> small(10);
    const std::atomic<bool> cancel{false};
    EXPECT_THROW(plane.CountColumns(0, 1, small, cancel), std::out_of_range);
    EXPECT_THROW(plane.CountPixel(405, 0), std::out_of_range);
}

} // namespace
} // namespace morvanes
