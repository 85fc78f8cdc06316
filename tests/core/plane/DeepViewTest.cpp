// The arithmetic of deep views: when doubles still draw a view, the deep grid's points, zooming
// around a pixel and framing in exact arithmetic, trimming, and the limit of DeepPlane's precision.

#include "core/plane/DeepView.h"

#include <gtest/gtest.h>

#include <mpfr.h>

#include <string>

using namespace morvanes;

namespace {

DeepNumber N(const char* text) { return DeepNumber::FromText(text); }

DeepNumber Abs(const DeepNumber& x) { return x.Sign() < 0 ? -x : x; }

// |a − b| <= bound.
bool Within(const DeepNumber& a, const DeepNumber& b, const DeepNumber& bound) { return Abs(a - b) <= bound; }

DeepRange Around(const char* re, const char* im, const char* half)
{
    return DeepRangeAround(N(re), N(im), N(half), N(half));
}

} // namespace

TEST(DeepView, DoublesDrawWhatTheyResolve)
{
    struct Case {
        const char* name;
        DeepRange exact;
        bool doubles;
    };
    const Case cases[] = {
        {"full view", {N("-2"), N("1"), N("-1.5"), N("1.5")}, true},
        // Typed digits beyond a double's, on a view doubles resolve: the doubles draw it.
        {"long digits, shallow",
         {N("-0.743643887037158704752191506114774"), N("-0.742643887037158704752191506114774"), N("0.13"), N("0.131")},
         true},
        {"2e-14 wide", Around("-0.75", "0.1", "1e-14"), false},
        // 4e-14 wide at 0.3: resolvable, but 0.30000000000000001 lies 2.1e-17 (a fifth of a pixel)
        // from its double.
        {"off its double by a large part of a pixel",
         {N("0.30000000000000001"), N("0.30000000000004"), N("0.5"), N("0.50000000000004")},
         false},
        // Far out, where every point escapes at once, the doubles draw as before.
        {"far out", {N("100000000000000000"), N("100000000000000016"), N("0"), N("1")}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawsInDoubles({DoublesOf(c.exact), c.exact}), c.doubles) << c.name;
}

TEST(DeepView, PointsOfTheDeepGrid)
{
    // 405 pixels of 1e-40 each from RealMin; rows down from ImagMax.
    const DeepRange range{N("-0.5"), N("-0.4999999999999999999999999999999999999595"), N("0.25"),
                          N("0.2500000000000000000000000000000000000405")};
    const DeepPoint point = DeepPointAt(range, 405, 405, {7, 400});
    // The decimals themselves, to within the binary rounding of the bounds (about 149 bits).
    EXPECT_TRUE(Within(point.re, N("-0.4999999999999999999999999999999999999993"), N("1e-44")));
    EXPECT_TRUE(Within(point.im, N("0.2500000000000000000000000000000000000005"), N("1e-44")));
    const DeepPoint corner = DeepPointAt(range, 405, 405, {0, 0});
    EXPECT_EQ(corner.re, range.RealMin);
    EXPECT_EQ(corner.im, range.ImagMax);
}

TEST(DeepView, ZoomingKeepsThePointOnItsPixel)
{
    const DeepRange range =
        Around("-0.743643887037158704752191506114774", "0.131825904205311970493132056385139", "1e-40");
    const Pixel pixel{123, 321};
    const DeepPoint point = DeepPointAt(range, 405, 405, pixel);
    for (const int steps : {1, 3, 10, -2}) {
        const DeepRange zoomed = DeepZoomedAround(range, point, steps, 405, 405);
        const DeepNumber width = zoomed.RealMax - zoomed.RealMin;
        // The width is 2e-40 / 2^steps, to within the trimming of the two bounds.
        mpfr_t expected;
        mpfr_init2(expected, 200);
        mpfr_set_str(expected, "2e-40", 10, MPFR_RNDN);
        mpfr_mul_2si(expected, expected, -steps, MPFR_RNDN);
        const DeepNumber pixelWidth = DeepNumber::FromMpfr(expected) * N("0.0025");
        EXPECT_TRUE(Within(width, DeepNumber::FromMpfr(expected), pixelWidth * N("1e-7"))) << steps;
        mpfr_clear(expected);
        // The point still lies on the same pixel, to a tiny part of the new pixel.
        const DeepPoint again = DeepPointAt(zoomed, 405, 405, pixel);
        EXPECT_TRUE(Within(again.re, point.re, pixelWidth * N("1e-6"))) << steps;
        EXPECT_TRUE(Within(again.im, point.im, pixelWidth * N("1e-6"))) << steps;
    }
}

TEST(DeepView, FramingTakesTheCornersInEitherOrder)
{
    const DeepRange range = Around("0", "1", "1e-30");
    const DeepPoint a = DeepPointAt(range, 405, 405, {10, 20});
    const DeepPoint b = DeepPointAt(range, 405, 405, {110, 220});
    for (const bool swapped : {false, true}) {
        const DeepRange framed = swapped ? DeepFramed(b, {110, 220}, a, {10, 20}, 405, 405)
                                         : DeepFramed(a, {10, 20}, b, {110, 220}, 405, 405);
        const DeepNumber slack = N("1e-38");
        EXPECT_TRUE(Within(framed.RealMin, a.re, slack));
        EXPECT_TRUE(Within(framed.RealMax, b.re, slack));
        EXPECT_TRUE(Within(framed.ImagMax, a.im, slack));
        EXPECT_TRUE(Within(framed.ImagMin, b.im, slack));
    }
}

TEST(DeepView, TrimmingKeepsTheDigitsAPixelNeeds)
{
    // 1e-50 pixels: 24 bits below them leave about 57 significant digits of 0.3.
    const DeepNumber value =
        N("0.3141592653589793238462643383279502884197169399375105820974944592307816406286208998628034825");
    const DeepNumber spacing = N("1e-50");
    const DeepNumber trimmed = TrimmedTo(value, spacing);
    EXPECT_TRUE(Within(trimmed, value, spacing * N("6e-8")));
    EXPECT_LT(trimmed.ToText().size(), 62u);
    EXPECT_GT(trimmed.ToText().size(), 52u);
    EXPECT_EQ(DeepNumber::FromText(trimmed.ToText()), trimmed);
}

TEST(DeepView, DeepPlanePrecisionLimitsTheDepth)
{
    EXPECT_TRUE(DeepResolvable(Around("-0.75", "0.1", "1e-300"), 405, 405));
    EXPECT_TRUE(DeepResolvable(Around("-0.75", "0.1", "1e-30060"), 405, 405));
    EXPECT_FALSE(DeepResolvable(Around("-0.75", "0.1", "1e-30070"), 405, 405));
    EXPECT_FALSE(DeepResolvable(Around("-0.75", "0.1", "1e-100000"), 405, 405));
    EXPECT_FALSE(DeepResolvable({N("0.5"), N("0.5"), N("0"), N("1e-20")}, 405, 405)); // equal bounds
    EXPECT_FALSE(DeepResolvable(Around("100000", "0", "1e-20"), 405, 405));           // far out
    // Reversed bounds are as resolvable as upright ones.
    const DeepRange upright = Around("0", "1", "1e-200");
    EXPECT_TRUE(DeepResolvable({upright.RealMax, upright.RealMin, upright.ImagMax, upright.ImagMin}, 405, 405));
}

TEST(DeepView, ExactTextsOfDoublesAreTheirShortestTexts)
{
    EXPECT_EQ(ExactText(DeepNumber(0.1), 0.1), "0.1");
    EXPECT_EQ(ExactText(N("0.1000000000000000000001"), 0.1), "0.1000000000000000000001");
    EXPECT_EQ(ExactText(N("-1e-100000"), -0.0), "-1e-100000");
}

TEST(DeepView, HistoryWalksBackThroughExactViews)
{
    ExactViewHistory history;
    const ExactView full = ExactOf({-2, 1, -1.5, 1.5});
    const DeepRange deep = Around("0", "1", "1e-40");
    const ExactView deepView{DoublesOf(deep), deep};
    // The same doubles with other digits are another view.
    const DeepRange deeper = Around("0", "1", "1e-41");
    const ExactView deeperView{DoublesOf(deeper), deeper};
    history.Drawn(full);
    history.Drawn(deepView);
    history.Drawn(deepView); // no step
    history.Drawn(deeperView);
    EXPECT_TRUE(history.CanGoBack());
    EXPECT_EQ(history.Back(), deepView);
    EXPECT_EQ(history.Back(), full);
    EXPECT_FALSE(history.CanGoBack());
}
