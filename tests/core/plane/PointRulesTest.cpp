#include "core/plane/PointRules.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <set>

namespace morvanes {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

struct PointCase {
    double re;
    double im;
    int expected;
};

template <class Rule>
void ExpectPasses(const Rule& rule, std::initializer_list<PointCase> cases)
{
    for (const PointCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "point " << c.re << " + " << c.im << "i");
        EXPECT_EQ(rule(c.re, c.im), c.expected);
    }
}

static_assert(PointRule<MandelbrotPointRule>);
static_assert(PointRule<JuliaPointRule>);
static_assert(PointRule<NewtonPointRule>);

TEST(MandelbrotPointRule, EscapePasses)
{
    ExpectPasses(MandelbrotPointRule{},
                 {
                     {0.0, 0.0, 0},  // z stays 0
                     {-2.0, 0.0, 0}, // squared modulus exactly 4 is not an escape
                     {2.0, 0.0, 2},  // z1 = 2 (exactly 4), z2 = 6
                     {3.0, 0.0, 1},
                     {1.0, 0.0, 3}, // 1, 2, 5
                     {0.5, 0.0, 5},
                     {0.26, 0.0, 30},
                     {0.0, 1.0, 0},  // i, -1 + i, -i, -1 + i, ...
                     {0.25, 0.0, 0}, // creeps towards 0.5
                     {2.0, 0.1, 1},  // z1 = c already outside
                     {0.0, 2.0, 2},  // on the circle: z1 = 2i, z2 = -4 + 2i
                 });
}

// Just outside the cusp at 0.25 the escape pass grows without bound as the point approaches it; the
// rule must report every pass up to its limit, including the last.
TEST(MandelbrotPointRule, ReportsPassesUpToTheLimitAndNoFurther)
{
    std::set<int> seen;
    for (int k = 0; k <= 4000; ++k)
        seen.insert(MandelbrotPointRule{}(0.25 + 1e-5 * k, 0.0));
    EXPECT_TRUE(seen.contains(MandelbrotPassLimit));
    EXPECT_TRUE(seen.contains(MandelbrotPassLimit - 1));
    EXPECT_TRUE(seen.contains(0));
    EXPECT_LE(*seen.rbegin(), MandelbrotPassLimit);
    EXPECT_GE(*seen.begin(), 0);
}

// Squares beyond the double range (or a coordinate that is not finite) count as an escape at pass 1.
TEST(MandelbrotPointRule, OverflowEscapesAtTheFirstPass)
{
    ExpectPasses(MandelbrotPointRule{},
                 {
                     {1e200, 0.0, 1},
                     {0.0, -1.4e154, 1},
                     {1e200, 1e200, 1},
                     {-DBL_MAX, DBL_MAX, 1},
                     {Inf, 0.0, 1},
                     {0.0, -Inf, 1},
                     {NaN, 0.0, 1},
                     {0.0, NaN, 1},
                 });
}

// A rule's limit cuts off exactly at its value: a point escaping or settling at pass n is counted
// with a limit of n and left at 0 with n − 1.
TEST(PointRules, TheLimitIsTheLastPassCounted)
{
    ExpectPasses(MandelbrotPointRule{.Limit = 30}, {{0.26, 0.0, 30}, {0.0, 0.0, 0}});
    ExpectPasses(MandelbrotPointRule{.Limit = 29}, {{0.26, 0.0, 0}, {3.0, 0.0, 1}});
    ExpectPasses(MandelbrotPointRule{.Limit = 0}, {{3.0, 0.0, 0}});
    ExpectPasses(JuliaPointRule{.AReal = 0.5, .Limit = 5}, {{0.0, 0.0, 5}});
    ExpectPasses(JuliaPointRule{.AReal = 0.5, .Limit = 4}, {{0.0, 0.0, 0}});
    ExpectPasses(JuliaPointRule{.Limit = 12}, {{1.0001, 0.0, 0}});
    ExpectPasses(NewtonPointRule{.Limit = 4}, {{1.0, 0.0, 4}});
    ExpectPasses(NewtonPointRule{.Limit = 3}, {{1.0, 0.0, 0}});
}

// Past the windows' limits: just outside the cusp at 0.25 a point takes about π / √ε passes to
// escape, some 3,100 for ε = 10⁻⁶, so the default limit leaves it at 0 and a higher one counts it.
TEST(MandelbrotPointRule, AHigherLimitCountsSlowEscapes)
{
    EXPECT_EQ(MandelbrotPointRule{}(0.25 + 1e-6, 0.0), 0);
    const int n = MandelbrotPointRule{.Limit = 100'000'000}(0.25 + 1e-6, 0.0);
    EXPECT_GT(n, 2800);
    EXPECT_LT(n, 3300);
}

TEST(JuliaPointRule, WithoutAConstantTheUnitDiscStaysBlack)
{
    ExpectPasses(JuliaPointRule{},
                 {
                     {1.0, 0.0, 0},
                     {0.0, 1.0, 0},
                     {0.0, 0.0, 0},
                     {-0.6, 0.6, 0},
                     {1.5, 0.0, 1},
                     {1.01, 0.0, 7},
                     {1.0001, 0.0, 13},
                 });
}

struct JuliaCase {
    double aReal;
    double aImag;
    PointCase point;
};

TEST(JuliaPointRule, EscapePassesForAConstant)
{
    const JuliaCase cases[] = {
        {-1.0, 0.0, {0.0, 0.0, 0}},                              // 0, -1, 0, -1, ...
        {-2.0, 0.0, {0.0, 0.0, 0}},                              // -2, 2, 2, ...: exactly 4 never escapes
        {0.5, 0.0, {0.0, 0.0, 5}},  {0.26, 0.0, {0.0, 0.0, 30}}, // the last pass allowed
        {4.5, 0.0, {0.0, 2.5, 2}}, // z0 outside the disc is not tested: z1 = -1.75, z2 = 7.5625
        {0.0, 1.0, {0.0, 0.0, 0}}, // i, -1 + i, -i, -1 + i, ...
        {0.0, 3.0, {0.0, 0.0, 1}},
    };
    for (const JuliaCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "A = " << c.aReal << " + " << c.aImag << "i");
        ExpectPasses(JuliaPointRule{c.aReal, c.aImag}, {c.point});
    }
}

TEST(JuliaPointRule, OverflowEscapesAtTheFirstPass)
{
    ExpectPasses(JuliaPointRule{},
                 {
                     {1e200, 0.0, 1},
                     {1e200, 1e200, 1}, // x² − y² is ∞ − ∞
                     {0.0, DBL_MAX, 1},
                     {NaN, 0.0, 1},
                     {Inf, Inf, 1},
                 });
    ExpectPasses(JuliaPointRule{1e300, 0.0}, {{0.0, 0.0, 1}});
    ExpectPasses(JuliaPointRule{0.0, -Inf}, {{0.0, 0.0, 1}});
    ExpectPasses(JuliaPointRule{NaN, 0.0}, {{0.0, 0.0, 1}});
}

TEST(NewtonPointRule, SettlePasses)
{
    ExpectPasses(NewtonPointRule{},
                 {
                     {1.0, 0.0, 4},
                     {0.0, 1.0, 7},
                     {-1.0, 0.0, 10},
                     {1000.0, 0.0, 23},
                 });
}

TEST(NewtonPointRule, OriginWithinTheToleranceIsSkippedOthersAreIterated)
{
    ExpectPasses(NewtonPointRule{},
                 {
                     {0.0, 0.0, 0},
                     {1e-6, 0.0, 0},
                     {-4.9e-6, 4.9e-6, 0},
                     {1e-5, 0.0, 0}, // thrown far out by its first pass, does not settle within 30
                     {0.0, 0.001, 0},
                 });
}

// The first pass measures no step, so no point settles at pass 1; every result is 0 or 2 … 30.
TEST(NewtonPointRule, ResultsLieInTheSettleRange)
{
    std::set<int> seen;
    for (int i = -60; i <= 60; ++i)
        for (int j = -60; j <= 60; ++j)
            seen.insert(NewtonPointRule{}(i / 30.0, j / 30.0));
    EXPECT_FALSE(seen.contains(1));
    EXPECT_GE(*seen.begin(), 0);
    EXPECT_LE(*seen.rbegin(), NewtonPassLimit);
    EXPECT_TRUE(seen.contains(0));
    EXPECT_GE(seen.size(), 20u); // many bands
}

// With 0.67 in place of 2/3 the fixed points are the cube roots of 1/0.99: a point that starts on
// one barely moves, so the second pass settles it.
TEST(NewtonPointRule, FixedPointsSettleAtTheSecondPass)
{
    const double r = std::cbrt(1.0 / 0.99);
    ExpectPasses(NewtonPointRule{},
                 {
                     {r, 0.0, 2},
                     {r * -0.5, r * std::sqrt(0.75), 2},
                     {r * -0.5, -r * std::sqrt(0.75), 2},
                 });
}

// Points whose fourth power leaves the double range, or that are not finite, never settle.
TEST(NewtonPointRule, OverflowDoesNotSettle)
{
    ExpectPasses(NewtonPointRule{},
                 {
                     {1e77, 0.0, 0},
                     {0.0, -1e100, 0},
                     {1e200, 1e200, 0},
                     {DBL_MAX, DBL_MAX, 0},
                     {Inf, 0.0, 0},
                     {0.0, NaN, 0},
                 });
}

// Near the point whose first iterate cancels to (almost) 0 the next pass divides by a vanishing
// fourth power; whatever happens there, the result stays in range.
TEST(NewtonPointRule, NearlyVanishingIterateGivesADefinedResult)
{
    double x = -std::cbrt(1.0 / 2.01);
    for (int k = 0; k < 200; ++k, x = std::nextafter(x, 0.0)) {
        const int n = NewtonPointRule{}(x, 0.0);
        EXPECT_TRUE(n == 0 || (n >= 2 && n <= NewtonPassLimit)) << n;
    }
}

} // namespace
} // namespace morvanes
