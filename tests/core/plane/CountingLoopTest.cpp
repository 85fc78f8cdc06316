#include "core/plane/CountingLoop.h"
#include "core/plane/PlaneRange.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace morvanes {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Every counter value the loop hands to its body; stops recording (and fails) past a sane number of
// passes so that a loop that does not end shows as a failure rather than a hang.
std::vector<double> Counters(double start, double bound, double step)
{
    std::vector<double> values;
    bool runaway = false;
    CountingLoop(start, bound, step, [&](double counter) {
        if (values.size() < 100000)
            values.push_back(counter);
        else
            runaway = true;
    });
    EXPECT_FALSE(runaway) << "the loop from " << start << " to " << bound << " by " << step << " ran away";
    return values;
}

struct GridCase {
    double from;
    double to;
    std::size_t passes;
};

// The accumulated rounding of repeated addition decides whether the last nominal value (the bound)
// is visited.
TEST(CountingLoop, GridPassesFollowRepeatedAddition)
{
    const GridCase cases[] = {
        {-2.0, 1.0, 406},
        {-2.0, 2.0, 405},
        {-1.0, 1.0, 405},
        {-1.5, 1.5, 406},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to);
        const std::vector<double> values = Counters(c.from, c.to, GridStep(c.from, c.to));
        ASSERT_EQ(values.size(), c.passes);
        EXPECT_EQ(values.front(), c.from);
        EXPECT_LE(values.back(), c.to);
    }
    const std::vector<double> columns = Counters(-2.0, 1.0, GridStep(-2.0, 1.0));
    EXPECT_LT(columns.back(), 1.0);
    EXPECT_NEAR(columns.back(), 0.9999999999999889, 1e-15);
}

TEST(CountingLoop, NegativeStepCountsDown)
{
    const std::vector<double> values = Counters(1.0, -2.0, GridStep(1.0, -2.0));
    ASSERT_GE(values.size(), 405u);
    ASSERT_LE(values.size(), 406u);
    EXPECT_EQ(values.front(), 1.0);
    for (std::size_t i = 1; i < values.size(); ++i)
        ASSERT_LT(values[i], values[i - 1]);
    EXPECT_GE(values.back(), -2.0);
    EXPECT_NEAR(values.back(), -2.0, 1e-9);
}

TEST(CountingLoop, StartBeyondTheBoundMakesNoPass)
{
    EXPECT_TRUE(Counters(2.0, 1.0, 0.5).empty());
    EXPECT_TRUE(Counters(1.0, 2.0, -0.5).empty());
}

// A zero step counts upward; the counter cannot move, so the loop stops after its first pass.
TEST(CountingLoop, ZeroStepMakesAtMostOnePass)
{
    EXPECT_EQ(Counters(1.0, 1.0, 0.0), std::vector<double>{1.0});
    EXPECT_EQ(Counters(0.0, 5.0, 0.0), std::vector<double>{0.0});
    EXPECT_TRUE(Counters(5.0, 0.0, 0.0).empty());
    EXPECT_TRUE(Counters(5.0, 0.0, -0.0).empty());
}

TEST(CountingLoop, StepBelowTheCounterPrecisionEndsAfterOnePass)
{
    // Width 16 at 10^17 is one unit in the last place; a 405th of it no longer moves the counter.
    EXPECT_EQ(Counters(1e17, 1e17 + 16.0, GridStep(1e17, 1e17 + 16.0)), std::vector<double>{1e17});
    EXPECT_EQ(Counters(-1e17, -1e17 - 16.0, GridStep(-1e17, -1e17 - 16.0)), std::vector<double>{-1e17});
}

// At 2^53 the counter moves in units of 2; a step of 2.8 rounds to one unit per pass, so the loop
// makes more passes than nominal, but fewer than twice as many, and still reaches the bound.
TEST(CountingLoop, CoarseCounterMakesAtMostAboutTwiceTheNominalPasses)
{
    const double start = 9007199254740992.0; // 2^53
    const double bound = start + GridSteps * 2.8;
    const std::vector<double> values = Counters(start, bound, 2.8);
    EXPECT_GT(values.size(), 406u);
    EXPECT_LE(values.size(), 2u * 406u);
    EXPECT_LE(values.back(), bound);
    EXPECT_GT(values.back() + 2.8, bound);
}

struct NonFiniteCase {
    double start;
    double bound;
    double step;
    std::size_t passes;
};

TEST(CountingLoop, NonFiniteValuesEndTheLoop)
{
    const NonFiniteCase cases[] = {
        {NaN, 1.0, 0.1, 0},
        {0.0, NaN, 0.1, 0},
        {0.0, 1.0, NaN, 1},
        {0.0, 1.0, Inf, 1},
        {0.0, -1.0, -Inf, 1},
        {-Inf, 1.0, 0.5, 1},
        {0.0, Inf, 1e306, 181}, // runs up to the largest double, once more at infinity, and stops
        {-DBL_MAX, DBL_MAX, DBL_MAX / 200.0, 401},
    };
    for (const NonFiniteCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " to " << c.bound << " by " << c.step);
        const std::vector<double> values = Counters(c.start, c.bound, c.step);
        if (c.passes <= 1)
            EXPECT_EQ(values.size(), c.passes);
        else
            EXPECT_NEAR(static_cast<double>(values.size()), static_cast<double>(c.passes), 3.0);
    }
}

// A counter that overflows has passed every finite bound: the body never sees infinity.
TEST(CountingLoop, OverflowingCounterIsNeverHandedToTheBody)
{
    for (const std::vector<double>& values : {Counters(1.7e308, DBL_MAX, 1e307), Counters(-1.7e308, -DBL_MAX, -1e307),
                                              Counters(-DBL_MAX, DBL_MAX, DBL_MAX / 3.0)}) {
        ASSERT_FALSE(values.empty());
        for (double v : values)
            EXPECT_TRUE(std::isfinite(v)) << v;
    }
}

TEST(GridStep, OverflowingDifferenceStillSpansTheRange)
{
    EXPECT_EQ(GridStep(-2.0, 1.0), 3.0 / 405.0);
    const double step = GridStep(-1.7e308, 1.7e308);
    ASSERT_TRUE(std::isfinite(step));
    EXPECT_NEAR(step / 1e305, 3400.0 / 405.0, 1e-9);
    const double down = GridStep(DBL_MAX, -DBL_MAX);
    ASSERT_TRUE(std::isfinite(down));
    EXPECT_LT(down, 0.0);
}

} // namespace
} // namespace morvanes
