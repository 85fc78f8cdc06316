#include "core/subdivision/RecursiveCircles.h"

#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace morvanes {
namespace {

using testing::Call;
using testing::Op;
using testing::RecordingCanvas;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

struct Circle {
    double x, y, r;
};

// The circles of one run in drawing order, checking that each of them is finite.
std::vector<Circle> Circles(RecursiveCircles& figure, double ratio, double count, double level,
                            CircleResult* run = nullptr)
{
    std::vector<Circle> circles;
    const CircleResult result = figure.Walk(ratio, count, level, [&](double x, double y, double r) {
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(r)) << x << ", " << y << ", " << r;
        circles.push_back({x, y, r});
    });
    if (run)
        *run = result;
    return circles;
}

void ExpectCountersClear(const RecursiveCircles& figure)
{
    for (int row = 0; row < CircleRows; ++row)
        ASSERT_EQ(figure.ChildCount(row), 0) << "row " << row;
}

TEST(RecursiveCircles, RatioTwoCountTwoLevelTwoDrawsSevenCirclesParentFirst)
{
    RecordingCanvas canvas;
    RecursiveCircles figure;
    const CircleResult run = figure.Draw(canvas, CircleParams{2, 2, 2});

    EXPECT_EQ(run, (CircleResult{7, 2, true, {}}));
    ASSERT_EQ(canvas.calls.size(), 9u);
    EXPECT_EQ(canvas.calls[0].op, Op::Clear);
    EXPECT_EQ(canvas.calls[1], (Call{Op::SetScale, {-220, 220, 220, -220}}));
    // The small y values come from 3.14159 standing for π.
    const Circle expected[] = {{0, 0, 200},          {100, 0, 100},      {150, 0, 50},       {50, 0.00013, 50},
                               {-100, 0.00027, 100}, {-50, 0.00027, 50}, {-150, 0.00040, 50}};
    for (int i = 0; i < 7; ++i) {
        const Call& call = canvas.calls[2 + i];
        EXPECT_EQ(call.op, Op::DrawCircle);
        EXPECT_EQ(call.colour, PaletteColour(0));
        EXPECT_NEAR(call.args[0], expected[i].x, 1e-4) << "circle " << i + 1;
        EXPECT_NEAR(call.args[1], expected[i].y, 5e-6) << "circle " << i + 1;
        EXPECT_FLOAT_EQ(call.args[2], static_cast<float>(expected[i].r)) << "circle " << i + 1;
    }
    ExpectCountersClear(figure);
}

struct CountCase {
    const char* what;
    double ratio, count, level;
    std::int64_t circles;
    int levels; // below the outer circle
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << c.what; }

class CircleCount : public ::testing::TestWithParam<CountCase> { };

TEST_P(CircleCount, DrawsOnePlusEveryLevelsChildren)
{
    const CountCase& c = GetParam();
    RecordingCanvas canvas;
    RecursiveCircles figure;
    const CircleResult run = figure.Draw(canvas, CircleParams{c.ratio, c.count, c.level});

    EXPECT_EQ(run, (CircleResult{c.circles, c.levels, true, {}}));
    ASSERT_EQ(static_cast<std::int64_t>(canvas.calls.size()), 2 + c.circles);
    EXPECT_EQ(canvas.calls[2], (Call{Op::DrawCircle, {0, 0, 200}, PaletteColour(0)})); // the outer circle
    for (const Call& call : canvas.calls)
        for (double arg : call.args)
            ASSERT_TRUE(std::isfinite(arg)) << call;
    ExpectCountersClear(figure);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CircleCount,
    ::testing::Values(CountCase{"SixByThree", 2, 6, 3, 259, 3}, CountCase{"SixByFour", 2, 6, 4, 1555, 4},
                      CountCase{"FractionalCountRoundsUp", 2, 2.5, 2, 13, 2},
                      CountCase{"CountOneIsAChain", 2, 1, 5, 6, 5}, CountCase{"CountBelowOneIsAChain", 2, 0.3, 5, 6, 5},
                      CountCase{"NegativeCountIsAChain", 2, -4, 5, 6, 5},
                      CountCase{"FractionalLevelDrawsItsWholePart", 3, 3, 2.9, 13, 2},
                      CountCase{"LevelZero", 2, 6, 0, 1, 0}, CountCase{"LevelBelowOne", 2, 6, 0.9, 1, 0},
                      CountCase{"NegativeLevel", 2, 6, -3, 1, 0}, CountCase{"NaNLevel", 2, 6, NaN, 1, 0},
                      CountCase{"CountZero", 2, 0, 3, 1, 0}, CountCase{"RatioZero", 0, 3, 3, 1, 0},
                      CountCase{"RatioNaN", NaN, 3, 3, 1, 0}, CountCase{"RatioInfinite", -Inf, 3, 3, 1, 0},
                      CountCase{"CountNaN", 2, NaN, 3, 1, 0}, CountCase{"CountInfinite", 2, Inf, 3, 1, 0},
                      // Level 100 and beyond draw the 99 levels the tables hold; with one child
                      // per circle that is 100 circles.
                      CountCase{"LevelHundred", 1.01, 1, 100, 100, 99}, CountCase{"LevelHuge", 1.01, 1, 1e300, 100, 99},
                      CountCase{"LevelInfinite", 1.01, 1, Inf, 100, 99}),
    [](const auto& test) { return std::string(test.param.what); });

TEST(RecursiveCircles, RatioThreeCountSixLevelOneRingsTheOuterCircle)
{
    RecursiveCircles figure;
    const std::vector<Circle> circles = Circles(figure, 3, 6, 1);

    ASSERT_EQ(circles.size(), 7u);
    const double step = 6.28318 / 6;
    EXPECT_NEAR(step, 1.0471967, 1e-7);
    for (int m = 1; m <= 6; ++m) {
        const Circle& c = circles[m];
        EXPECT_NEAR(c.r, 66.67, 0.005);
        EXPECT_NEAR(std::hypot(c.x, c.y), 133.33, 0.005); // touches the outer circle from inside
        EXPECT_NEAR(std::hypot(c.x, c.y) + c.r, 200, 1e-9);
        EXPECT_NEAR(std::atan2(c.y, c.x), std::remainder(step * (m - 1), 2 * std::acos(-1.0)), 1e-12);
        const Circle& next = circles[m % 6 + 1];
        EXPECT_NEAR(std::hypot(next.x - c.x, next.y - c.y), 2 * c.r, 1e-3) << "circles " << m << ", " << m % 6 + 1;
    }
    EXPECT_NEAR(circles[1].x, 133.33, 0.005);
    EXPECT_EQ(circles[1].y, 0);
}

TEST(RecursiveCircles, FractionalCountPlacesTheExtraChildPastTheLastEvenStep)
{
    RecursiveCircles figure;
    const std::vector<Circle> circles = Circles(figure, 2, 2.5, 1);

    ASSERT_EQ(circles.size(), 4u);
    const double angles[] = {0, 2.513, 5.027};
    for (int i = 0; i < 3; ++i) {
        double angle = std::atan2(circles[1 + i].y, circles[1 + i].x);
        if (angle < 0)
            angle += 2 * std::acos(-1.0);
        EXPECT_NEAR(angle, angles[i], 5e-4) << "child " << i + 1;
    }
}

// One child per circle, always at angle 0: for a ratio above 1 every circle touches (200, 0).
TEST(RecursiveCircles, CountOfOneOrLessStacksCirclesTouchingAtOnePoint)
{
    for (double count : {1.0, 0.5, -2.0, 1e-320}) {
        RecursiveCircles figure;
        const std::vector<Circle> circles = Circles(figure, 1.5, count, 6);
        ASSERT_EQ(circles.size(), 7u) << "count " << count;
        for (const Circle& c : circles) {
            EXPECT_NEAR(c.x + c.r, 200, 1e-9) << "count " << count;
            EXPECT_EQ(c.y, 0) << "count " << count;
        }
    }
}

TEST(RecursiveCircles, RatioBelowOneGrowsEnclosingCircles)
{
    RecursiveCircles figure;
    const std::vector<Circle> circles = Circles(figure, 0.5, 1, 1);

    ASSERT_EQ(circles.size(), 2u);
    EXPECT_DOUBLE_EQ(circles[1].r, 400);
    EXPECT_DOUBLE_EQ(circles[1].x, -200);
    EXPECT_EQ(circles[1].y, 0);
}

TEST(RecursiveCircles, NegativeRatioHandsTheSignedRadiusToTheCanvas)
{
    RecordingCanvas canvas;
    RecursiveCircles figure;
    figure.Draw(canvas, CircleParams{-2, 1, 2});

    const std::vector<Call> circles = canvas.OfKind(Op::DrawCircle);
    ASSERT_EQ(circles.size(), 3u);
    EXPECT_EQ(circles[1].args[2], -100);
    EXPECT_EQ(circles[2].args[2], 50);
    EXPECT_EQ(circles[1].args[0], 300); // −100 · (−2 − 1) from the origin
}

// Two runs in a row on one figure: the same values draw the same figure again, and a fractional
// level draws its whole part.
TEST(RecursiveCircles, RunsThatMustDrawTheSameFigure)
{
    struct Values {
        double ratio, count, level;
    };
    const std::pair<Values, Values> cases[] = {
        {{2.2, 3, 4}, {2.2, 3, 4}},
        {{2.7, 5, 2}, {2.7, 5, 2.5}},
    };
    for (const auto& [first, second] : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << first.level << ", then " << second.level);
        RecursiveCircles figure;
        RecordingCanvas drawnFirst, drawnSecond;
        figure.Draw(drawnFirst, CircleParams{first.ratio, first.count, first.level});
        ExpectCountersClear(figure);
        figure.Draw(drawnSecond, CircleParams{second.ratio, second.count, second.level});
        EXPECT_EQ(drawnSecond.calls, drawnFirst.calls);
    }
}

// Radii that grow past the double range cannot be drawn; such a circle and those inside it are
// left out and the rest of the figure goes on.
TEST(RecursiveCircles, CirclesBeyondTheDoubleRangeAreLeftOut)
{
    RecursiveCircles figure;
    CircleResult run;
    // Level 1 radii are 2e202, level 2 would be 2e402: only the outer circle and its two children.
    EXPECT_EQ(Circles(figure, 1e-200, 2, 5, &run).size(), 3u);
    EXPECT_EQ(run, (CircleResult{7, 5, true, {}}));
    ExpectCountersClear(figure);

    // 200 / 1e-320 overflows already at level 1.
    EXPECT_EQ(Circles(figure, 1e-320, 3, 4, &run).size(), 1u);
    EXPECT_EQ(run, (CircleResult{4, 4, true, {}}));
    ExpectCountersClear(figure);

    RecordingCanvas canvas;
    figure.Draw(canvas, CircleParams{1e-200, 2, 5});
    for (const Call& call : canvas.calls)
        for (double arg : call.args)
            EXPECT_TRUE(std::isfinite(arg)) << call;
}

// The plan follows from the values and the grid's size alone: a tree within the walk's budget is
// walked (6^3 circles; ratio 0.5, whose circles soon enclose the picture, once those are passed
// over), a ratio of 1 is its outer circle, a shrinking tree of 6^99 is stamped below its first
// levels and a billion children on the outer circle from that ring, levels stacked within a hair
// of 1 are swept, and so are a billion growing children on every circle, from their arcs.
TEST(RecursiveCircles, PlanFollowsFromTheValuesAndTheGridsSize)
{
    struct PlanCase {
        CircleParams params;
        CircleStrategy strategy;
    };
    const PlanCase cases[] = {
        {{0, 0, 0}, CircleStrategy::OuterCircle},
        {{1, 6, 99}, CircleStrategy::OuterCircle},
        {{3, 6, 3}, CircleStrategy::WalkEvery},
        {{0.5, 6, 99}, CircleStrategy::WalkEvery},
        {{3, 6, 99}, CircleStrategy::WalkAndStamp},
        {{10, 1e9, 1}, CircleStrategy::Ring},
        {{1.001, 6, 99}, CircleStrategy::DistinctCentres},
        {{0.5, 1e9, 99}, CircleStrategy::DistinctCentres},
    };
    PixelGrid scaled(385, 385);
    scaled.SetScale(0, 0, 1, 1); // a scale left from another drawing changes nothing
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.params.RadiusRatio << " / " << c.params.InscribedCount << " / " << c.params.Level);
        const CirclePlan plan = PlanCircles(c.params, PixelGrid(385, 385));
        EXPECT_EQ(plan.strategy, c.strategy);
        const CirclePlan again = PlanCircles(c.params, scaled);
        EXPECT_EQ(again.strategy, plan.strategy);
        EXPECT_EQ(again.depth, plan.depth);
        EXPECT_DOUBLE_EQ(plan.unit, 385.0 / 440);
        // A plan that may not draw the whole figure says how deep it goes instead.
        if (c.strategy == CircleStrategy::NoWholePicture || c.strategy == CircleStrategy::DistinctCentres) {
            EXPECT_NE(plan.reason.find(std::to_string(plan.depth) + (plan.depth == 1 ? " level deep" : " levels deep")),
                      std::string::npos)
                << plan.reason;
        }
    }
}

TEST(RecursiveCircles, BareWalkPlacesTheSameCircles)
{
    RecursiveCircles figure;
    EXPECT_EQ(figure.Walk(2, 6, 4, NoAction{}), (CircleResult{1555, 4, true, {}}));
}

} // namespace
} // namespace morvanes
