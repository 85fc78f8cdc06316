#include "core/render/AutomaticPasses.h"

#include "core/plane/PointRules.h"
#include "core/plane/ScanPlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace morvanes {
namespace {

constexpr int Side = PlanePictureSide;

// A view of the seahorse valley 1e-8 wide: black at 100 passes, its spirals at a few thousand.
constexpr double SeahorseRe = -0.7436438870371587;
constexpr double SeahorseIm = 0.13182590420531197;
constexpr PlaneRange Seahorse{SeahorseRe - 5e-9, SeahorseRe + 5e-9, SeahorseIm - 5e-9, SeahorseIm + 5e-9};
// The Julia set of A = 0.252, just outside the Mandelbrot set past its cusp: around 0 every point
// escapes, after 67 to 70 passes.
constexpr PlaneRange Ghost{-0.3, 0.3, -0.3, 0.3};
constexpr RuleSetup GhostRule{.Rule = PlaneRule::Julia, .Limit = 0, .AReal = 0.252, .AImag = 0.0};
// Inside the main cardioid: no point ever escapes.
constexpr PlaneRange Cardioid{-0.2, -0.1, -0.1, 0.1};

RuleSetup Mandelbrot(int limit) { return {.Rule = PlaneRule::Mandelbrot, .Limit = limit}; }

long Black(const IndexImage& image)
{
    return std::count(image.Data(), image.Data() + image.Width() * image.Height(), std::uint8_t{0});
}

// The picture at a fixed count, by the scalar rule (the reference the kernels follow).
IndexImage FixedPicture(const PlaneGrid& grid, const RuleSetup& setup)
{
    ColumnEvaluator evaluate;
    switch (setup.Rule) {
    case PlaneRule::Mandelbrot:
        evaluate = ScalarColumnEvaluator(MandelbrotPointRule{setup.Limit});
        break;
    case PlaneRule::Julia:
        evaluate = ScalarColumnEvaluator(JuliaPointRule{setup.AReal, setup.AImag, setup.Limit});
        break;
    case PlaneRule::Newton:
        evaluate = ScalarColumnEvaluator(NewtonPointRule{setup.Limit});
        break;
    }
    return RenderPlaneNow({.grid = grid, .evaluate = evaluate});
}

TEST(AutomaticPasses, RaisesOnANoticeableShareOfLateOrProbedPoints)
{
    struct Case {
        const char* name;
        PassSample sample;
        bool more;
    };
    const Case cases[] = {
        {"nothing sampled", {.points = 0}, false},
        {"1 % of the stayed ones late", {.points = 10000, .stayed = 1000, .late = 10, .probed = 10}, true},
        {"just under 1 %", {.points = 10000, .stayed = 1001, .late = 10, .probed = 10}, false},
        {"1 % of the stayed but under 0.1 % of the sample",
         {.points = 10000, .stayed = 900, .late = 9, .probed = 9},
         false},
        {"a tiny sample: one late point of one stayed", {.points = 4, .stayed = 1, .late = 1, .probed = 1}, true},
        {"all stayed, none late, 10 % escape by the probe", {.points = 10000, .stayed = 10000, .probed = 1000}, true},
        {"all stayed, none late, under 10 % by the probe", {.points = 10000, .stayed = 10000, .probed = 999}, false},
        {"10 % by the probe, but under 0.1 % of the sample", {.points = 10000, .stayed = 90, .probed = 9}, false},
        {"a tiny sample: one of ten by the probe", {.points = 100, .stayed = 10, .probed = 1}, true},
        {"all stayed and nothing escapes (inside the set)", {.points = 10000, .stayed = 10000}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NeedsMorePasses(c.sample), c.more) << c.name;
}

TEST(AutomaticPasses, CountsDoubleUpToTheMaximum)
{
    EXPECT_EQ(NextAutomaticPasses(100), 200);
    EXPECT_EQ(NextAutomaticPasses(30), 60);
    EXPECT_EQ(NextAutomaticPasses(409'600), 819'200);
    EXPECT_EQ(NextAutomaticPasses(819'200), MaxAutomaticPasses);
    EXPECT_EQ(NextAutomaticPasses(MaxAutomaticPasses), MaxAutomaticPasses);
    EXPECT_EQ(NextAutomaticPasses(300, 500), 500);
}

// The automatic picture is the picture at the count it chose, pixel for pixel, whatever the rule, the
// view, the picture's size and the number of threads.
TEST(AutomaticPasses, PictureEqualsTheFixedCountItChose)
{
    struct Case {
        const char* name;
        PlaneRange range;
        RuleSetup setup;
        int standard;
        int width;
        int height;
    };
    const Case cases[] = {
        {"Mandelbrot full view", {-2.0, 1.0, -1.5, 1.5}, Mandelbrot(0), MandelbrotPassLimit, Side, Side},
        {"Julia ghost", Ghost, GhostRule, JuliaPassLimit, Side, Side},
        {"Julia ghost, mirrored",
         {Ghost.RealMax, Ghost.RealMin, Ghost.ImagMax, Ghost.ImagMin},
         GhostRule,
         JuliaPassLimit,
         Side,
         Side},
        {"seahorse valley on 97 x 61 pixels", Seahorse, Mandelbrot(0), MandelbrotPassLimit, 97, 61},
        {"inside the cardioid", Cardioid, Mandelbrot(0), MandelbrotPassLimit, Side, Side},
        {"Julia full view",
         {-2.0, 2.0, -2.0, 2.0},
         {.Rule = PlaneRule::Julia, .Limit = 0, .AReal = -0.8, .AImag = 0.156},
         JuliaPassLimit,
         Side,
         Side},
        {"Newton full view",
         {-2.0, 2.0, -2.0, 2.0},
         {.Rule = PlaneRule::Newton, .Limit = 0},
         NewtonPassLimit,
         Side,
         Side},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlaneGrid grid = PlaneGridFor(c.range, c.width, c.height);
        const AutomaticPicture automatic = RenderAutomaticNow(grid, c.setup, c.standard, 2);
        ASSERT_GE(automatic.passes, c.standard);
        ASSERT_LE(automatic.passes, MaxAutomaticPasses);
        RuleSetup fixed = c.setup;
        fixed.Limit = automatic.passes;
        EXPECT_EQ(automatic.image, FixedPicture(grid, fixed)) << "at " << automatic.passes << " passes";
        EXPECT_EQ(RenderAutomaticNow(grid, c.setup, c.standard, 1).image, automatic.image) << "on one thread";
    }
}

// What the automatic count is for: the seahorse valley, black at the standard count, shows its
// spirals; the inside of the set, black at any count, stays at the standard count.
TEST(AutomaticPasses, RaisesWhereThePictureNeedsItOnly)
{
    constexpr int Small = 101;
    const PlaneGrid seahorse = SizedPlaneGrid(Seahorse, Small, Small);
    ASSERT_GE(Black(FixedPicture(seahorse, Mandelbrot(MandelbrotPassLimit))), Small * Small * 95 / 100);
    const AutomaticPicture valley = RenderAutomaticNow(seahorse, Mandelbrot(0), MandelbrotPassLimit);
    EXPECT_GE(valley.passes, 1600);
    EXPECT_GT(valley.stages, 1);
    EXPECT_LT(Black(valley.image), Small * Small / 20);

    const AutomaticPicture inside = RenderAutomaticNow(ScanPlaneGrid(Cardioid, Side, Side), Mandelbrot(0), 100);
    EXPECT_EQ(inside.passes, 100);
    EXPECT_EQ(inside.stages, 1);
}

// An independent formulation of the rule: every sampled point's count at the maximum, and from those
// the sample of each stage by hand; the stages must end where that says.
TEST(AutomaticPasses, StagesFollowTheSampleOfEachCount)
{
    constexpr int Maximum = 6400;
    const PlaneGrid grid = SizedPlaneGrid(Seahorse, 101, 101);
    std::vector<int> sampled; // counts at the maximum of the sampled points
    std::vector<double> rows;
    for (std::size_t k = 0; k < grid.row.size(); ++k)
        if (grid.row[k] >= 0)
            rows.push_back(grid.im[k]);
    for (std::size_t g = 0; g < grid.re.size(); ++g) {
        if (grid.column[g] < 0)
            continue;
        for (std::size_t k = 0; k < rows.size(); ++k)
            if (InPassSample(g, k))
                sampled.push_back(MandelbrotPointRule{Maximum}(grid.re[g], rows[k]));
    }
    int expected = 100;
    for (;;) {
        const long long limit = expected;
        const long long probe = std::min<long long>(16 * limit, Maximum);
        PassSample sample{.points = static_cast<long long>(sampled.size())};
        for (int m : sampled) {
            if (m >= 1 && m <= limit)
                continue;
            ++sample.stayed;
            sample.late += m > limit && m <= 2 * limit;
            sample.probed += m > limit && m <= probe;
        }
        if (expected == Maximum || !NeedsMorePasses(sample))
            break;
        expected = std::min(2 * expected, Maximum);
    }
    ASSERT_GT(expected, 100);

    AutomaticPasses automatic(grid, Mandelbrot(0), 100, nullptr, Maximum);
    int stages = 1;
    for (;;) {
        (void)RenderPlaneNow(automatic.StageJob());
        const bool more = automatic.Advance();
        EXPECT_EQ(automatic.LastSample().points, static_cast<long long>(sampled.size()));
        if (!more || ++stages == 100)
            break;
    }
    EXPECT_EQ(automatic.Passes(), expected);
    EXPECT_EQ(automatic.Stage() + 1, stages);
}

// The maximum bounds the climb: a picture that would go on stops there and is the picture at it.
TEST(AutomaticPasses, StopsAtTheMaximum)
{
    const PlaneGrid grid = ScanPlaneGrid(Ghost, 101, 101);
    ASSERT_GT(RenderAutomaticNow(grid, GhostRule, JuliaPassLimit).passes, 100);
    const AutomaticPicture capped = RenderAutomaticNow(grid, GhostRule, JuliaPassLimit, 0, 100);
    EXPECT_EQ(capped.passes, 100);
    RuleSetup at100 = GhostRule;
    at100.Limit = 100;
    EXPECT_EQ(capped.image, FixedPicture(grid, at100));
}

// A stopped drawing's evaluator counts nothing more: the stage ends at once, even at a huge count.
TEST(AutomaticPasses, StopFlagEndsAStage)
{
    auto stop = std::make_shared<std::atomic<bool>>(true);
    AutomaticPasses automatic(ScanPlaneGrid(Cardioid, Side, Side), Mandelbrot(0), MaxPasses, stop);
    EXPECT_EQ(automatic.Passes(), MaxAutomaticPasses);
    const IndexImage image = RenderPlaneNow(automatic.StageJob());
    EXPECT_EQ(Black(image), Side * Side);
    EXPECT_FALSE(automatic.Advance());
}

// Colours stay 1 + (n mod 15) at any count a drawing can reach (worked out by hand).
TEST(AutomaticPasses, ColoursOfHugeCounts)
{
    struct Case {
        int passes;
        int index;
    };
    for (const Case c : {Case{14, 15}, Case{15, 1}, Case{16, 2}, Case{819'200, 6}, Case{MaxAutomaticPasses, 11},
                         Case{99'999'999, 10}, Case{MaxPasses, 11}})
        EXPECT_EQ(PassPaletteIndex(c.passes), c.index) << c.passes;
}

} // namespace
} // namespace morvanes
