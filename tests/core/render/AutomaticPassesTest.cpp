#include "core/render/AutomaticPasses.h"

#include "core/plane/PointRules.h"
#include "core/plane/ScanPlane.h"
#include "core/render/DeepJob.h"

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
// The same valley 1e-11 wide: black far beyond 16 times the standard count.
constexpr PlaneRange Seahorse11{SeahorseRe - 5e-12, SeahorseRe + 5e-12, SeahorseIm - 5e-12, SeahorseIm + 5e-12};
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
// the sample of each stage by hand, its probe reaching 16 times the stage's count or twice the
// previous count, and at the first stage the far sample's probe 256 times its count; the stages of
// AutomaticPasses must end where that says. Gives that count.
int ExpectStagesOfTheRule(const PlaneGrid& grid, int previous, int maximum)
{
    std::vector<int> sampled; // counts at the maximum of the sampled points
    std::vector<int> far;     // those of the far sample
    std::vector<double> rows;
    for (std::size_t k = 0; k < grid.row.size(); ++k)
        if (grid.row[k] >= 0)
            rows.push_back(grid.im[k]);
    for (std::size_t g = 0; g < grid.re.size(); ++g) {
        if (grid.column[g] < 0)
            continue;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            if (!InPassSample(g, k))
                continue;
            sampled.push_back(MandelbrotPointRule{maximum}(grid.re[g], rows[k]));
            if (g % 64 == 2 && k % 64 == 2)
                far.push_back(sampled.back());
        }
    }
    int expected = 100;
    for (bool first = true;; first = false) {
        const long long limit = expected;
        const long long probe = std::min<long long>(std::max(16 * limit, 2LL * previous), maximum);
        PassSample sample{.points = static_cast<long long>(sampled.size())};
        for (int m : sampled) {
            if (m >= 1 && m <= limit)
                continue;
            ++sample.stayed;
            sample.late += m > limit && m <= 2 * limit;
            sample.probed += m > limit && m <= probe;
        }
        const long long farProbe = std::min<long long>(256 * limit, maximum);
        int farHighest = 0;
        if (first && farProbe > probe) {
            for (int m : far) {
                if (m >= 1 && m <= limit)
                    continue;
                ++sample.farStayed;
                if (m >= 1 && m <= farProbe) {
                    ++sample.farProbed;
                    farHighest = std::max(farHighest, m);
                }
            }
        }
        if (expected == maximum)
            break;
        if (!NeedsMorePasses(sample)) {
            if (!FarPointsEscape(sample))
                break;
            previous = std::max(previous, farHighest);
        }
        expected = std::min(2 * expected, maximum);
    }

    AutomaticPasses automatic(grid, Mandelbrot(0), 100, nullptr, maximum);
    automatic.SetPreviousCount(previous);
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
    return expected;
}

// The rule with and without a previous count. A view of the seahorse valley 1e-11 wide is black at
// the standard count and few of its points escape by 1,600 passes, the first probe: after a drawing
// at 1,600 the probe reaches 3,200, sees its escapes and the stages climb; on its own its far sample
// sees them by 25,600 and the stages climb as well. Inside the set nothing escapes, by the far probe
// or at a previous count as high as the maximum: the standard count.
TEST(AutomaticPasses, StagesFollowTheSampleOfEachCount)
{
    constexpr int Maximum = 25600;
    struct Case {
        const char* name;
        PlaneRange range;
        int previous;
        int lowest; // bounds on the count the stages end at
        int highest;
    };
    const Case cases[] = {
        {"seahorse valley 1e-8 wide", Seahorse, 0, 1600, Maximum},
        {"the same, after a drawing at 3,000", Seahorse, 3000, 1600, Maximum},
        {"seahorse valley 1e-11 wide, by its far sample", Seahorse11, 0, 3200, Maximum},
        {"the same, after a drawing at 800 (a probe no further than 16 x 100)", Seahorse11, 800, 3200, Maximum},
        {"the same, after a drawing at 1,600", Seahorse11, 1600, 3200, Maximum},
        {"inside the cardioid", Cardioid, 0, 100, 100},
        {"inside the cardioid, after a drawing at the maximum (no far probe)", Cardioid, Maximum, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int passes = ExpectStagesOfTheRule(SizedPlaneGrid(c.range, 101, 101), c.previous, Maximum);
        EXPECT_GE(passes, c.lowest);
        EXPECT_LE(passes, c.highest);
    }
}

// A deep view goes by the same stages, counted with DeepPlane: its picture is that of DeepPlaneJob at
// the count it ends at, on any number of threads. A view of the seahorse valley 1e-20 wide is black
// far beyond the first probes: its far sample sees its escapes, and so does the probe after a drawing
// that ended at a few thousand passes (a view a little less deep); either way it climbs. Inside the
// cardioid it stays at the standard count.
TEST(AutomaticPasses, DeepPictureEqualsTheDeepPictureAtItsCount)
{
    constexpr int Small = 48;
    const auto view = [](const char* re, const char* im, const char* half) {
        const DeepNumber h = DeepNumber::FromText(half);
        return DeepRangeAround(DeepNumber::FromText(re), DeepNumber::FromText(im), h, h);
    };
    struct Case {
        const char* name;
        DeepSetup setup;
        int previous;
        int lowest; // bounds on the count the stages end at
        int highest;
    };
    const DeepRange valley = view("-0.7436438870371587", "0.1318259042053119", "5e-21");
    const Case cases[] = {
        {"seahorse valley",
         {.AReal = {}, .AImag = {}, .View = valley, .Width = Small, .Height = Small},
         0,
         3200,
         MaxAutomaticPasses},
        {"inside the cardioid",
         {.AReal = {}, .AImag = {}, .View = view("-0.1", "0", "5e-21"), .Width = Small, .Height = Small},
         0,
         100,
         100},
        {"seahorse valley after a drawing",
         {.AReal = {}, .AImag = {}, .View = valley, .Width = Small, .Height = Small},
         6000,
         200,
         MaxAutomaticPasses},
        {"around i",
         {.AReal = {}, .AImag = {}, .View = view("0", "1", "5e-21"), .Width = Small, .Height = Small},
         0,
         100,
         MaxAutomaticPasses},
        {"the ghost Julia set around 0, its points escaping after 67 to 70 passes",
         {.Julia = true,
          .AReal = DeepNumber(0.252),
          .AImag = DeepNumber(0.0),
          .View = view("0", "0", "5e-21"),
          .Width = 40,
          .Height = 30},
         0,
         120,
         120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutomaticPasses automatic(c.setup, c.setup.Julia ? JuliaPassLimit : MandelbrotPassLimit);
        automatic.SetPreviousCount(c.previous);
        const AutomaticPicture picture = RenderStagesNow(automatic, 2);
        EXPECT_GE(picture.passes, c.lowest);
        EXPECT_LE(picture.passes, c.highest);
        DeepSetup fixed = c.setup;
        fixed.Limit = picture.passes;
        const auto never = std::make_shared<std::atomic<bool>>(false);
        EXPECT_EQ(picture.image, RenderPlaneNow(DeepPlaneJob(fixed, never, 1))) << "at " << picture.passes << " passes";
        AutomaticPasses single(c.setup, c.setup.Julia ? JuliaPassLimit : MandelbrotPassLimit);
        single.SetPreviousCount(c.previous);
        EXPECT_EQ(RenderStagesNow(single, 1).image, picture.image) << "on one thread";
    }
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

    // A deep view's stage neither builds its planes (a reference orbit of a million passes) nor counts.
    const DeepNumber half = DeepNumber::FromText("5e-21");
    AutomaticPasses deep({.AReal = {},
                          .AImag = {},
                          .View = DeepRangeAround(DeepNumber(SeahorseRe), DeepNumber(SeahorseIm), half, half),
                          .Width = 48,
                          .Height = 48},
                         MaxPasses, stop);
    EXPECT_EQ(Black(RenderPlaneNow(deep.StageJob())), 48 * 48);
    EXPECT_FALSE(deep.Advance());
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
