#include "core/raster/Raster.h"
#include "core/raster/BitGrid.h"
#include "core/raster/CirclePixels.h"
#include "support/InkPixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace morvanes {
namespace {

constexpr Colour Black = MakeColour(0, 0, 0);
constexpr Colour Ink = MakeColour(255, 255, 255);

int CountInk(const Raster& raster)
{
    int count = 0;
    for (int y = 0; y < raster.Height(); ++y)
        for (int x = 0; x < raster.Width(); ++x)
            count += raster.Pixel(x, y) != raster.Background();
    return count;
}

using testing::InkPixels;

// A black area whose user units are its pixels: column = x, row = y.
Raster PixelArea(int width, int height)
{
    Raster raster(width, height, Black);
    raster.SetScale(0, 0, width, height);
    return raster;
}

TEST(Palette, ClassicSixteenColoursInTextModeOrder)
{
    EXPECT_EQ(PaletteColour(0), MakeColour(0, 0, 0));
    EXPECT_EQ(PaletteColour(1), MakeColour(0, 0, 128));
    EXPECT_EQ(PaletteColour(7), MakeColour(192, 192, 192));
    EXPECT_EQ(PaletteColour(8), MakeColour(128, 128, 128));
    EXPECT_EQ(PaletteColour(9), MakeColour(0, 0, 255));
    EXPECT_EQ(PaletteColour(15), MakeColour(255, 255, 255));
    std::set<Colour> distinct;
    for (int i = 0; i < 16; ++i)
        distinct.insert(PaletteColour(i));
    EXPECT_EQ(distinct.size(), 16u);
    // Indices outside the table never read past it.
    EXPECT_EQ(PaletteColour(-1), PaletteColour(0));
    EXPECT_EQ(PaletteColour(16), PaletteColour(0));
}

struct MappingCase {
    const char* name;
    int width, height;
    double x1, y1, x2, y2;
    double x, y;
    int column, row; // -1: off the area
};

class ScaleMapping : public ::testing::TestWithParam<MappingCase> { };

TEST_P(ScaleMapping, PlotsTheNearestPixel)
{
    const MappingCase& c = GetParam();
    Raster raster(c.width, c.height, Black);
    raster.SetScale(c.x1, c.y1, c.x2, c.y2);
    raster.PlotPoint(c.x, c.y, Ink);
    const auto ink = InkPixels(raster);
    if (c.column < 0) {
        EXPECT_TRUE(ink.empty());
    } else {
        ASSERT_EQ(ink.size(), 1u);
        EXPECT_EQ(*ink.begin(), std::make_pair(c.column, c.row));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleMapping,
    ::testing::Values(MappingCase{"TopLeftCornerIsPixelZero", 10, 10, 0, 0, 10, 10, 0, 0, 0, 0},
                      MappingCase{"BottomRightCornerIsOffTheArea", 10, 10, 0, 0, 10, 10, 10, 10, -1, -1},
                      MappingCase{"LastPixel", 10, 10, 0, 0, 10, 10, 9.4, 9.4, 9, 9},
                      MappingCase{"RoundsToNearest", 10, 10, 0, 0, 10, 10, 3.6, 2.4, 4, 2},
                      MappingCase{"YUpTopLeftCorner", 385, 385, 120, 400, 520, 0, 120, 400, 0, 0},
                      MappingCase{"YUpBottomEdge", 385, 385, 120, 400, 520, 0, 320, 1, 193, 384},
                      MappingCase{"XLeftward", 10, 10, 10, 0, 0, 10, 10, 0, 0, 0},
                      MappingCase{"XLeftwardNearRightEdge", 10, 10, 10, 0, 0, 10, 0.6, 0, 9, 0},
                      MappingCase{"AutomatonCell", 533, 261, 0, 0, 540, -270, 100, -1, 99, 1},
                      MappingCase{"PlaneCornerMinusTwo", 405, 405, -2, -1.5, 1, 1.5, -2, -1.5, 0, 0},
                      MappingCase{"PixelCoordinatesBeforeAnyScale", 10, 10, 0, 0, 10, 10, 7, 3, 7, 3},
                      MappingCase{"LeftOfArea", 10, 10, 0, 0, 10, 10, -0.6, 3, -1, -1}),
    [](const ::testing::TestParamInfo<MappingCase>& param) { return std::string(param.param.name); });

TEST(Raster, StartsInPixelCoordinatesWithCurrentPointAtOrigin)
{
    Raster raster(10, 10, Black);
    EXPECT_EQ(raster.CurrentX(), 0.0);
    EXPECT_EQ(raster.CurrentY(), 0.0);
    raster.PlotPoint(7, 3, Ink);
    EXPECT_EQ(raster.Pixel(7, 3), Ink);
}

TEST(Raster, EveryOperationMovesTheCurrentPoint)
{
    Raster raster = PixelArea(20, 20);
    const auto current = [&] { return std::make_pair(raster.CurrentX(), raster.CurrentY()); };
    raster.PlotPoint(3, 4, Ink);
    EXPECT_EQ(current(), std::make_pair(3.0, 4.0));
    raster.DrawLine(1, 2, 5, 6, Ink);
    EXPECT_EQ(current(), std::make_pair(5.0, 6.0));
    raster.DrawLineTo(9, 1, Ink);
    EXPECT_EQ(current(), std::make_pair(9.0, 1.0));
    raster.DrawCircle(10, 11, 3, Ink);
    EXPECT_EQ(current(), std::make_pair(10.0, 11.0));
    // Off the area, or under a degenerate scale, the point still moves.
    raster.PlotPoint(-50, 70, Ink);
    EXPECT_EQ(current(), std::make_pair(-50.0, 70.0));
    raster.SetScale(1, 1, 1, 5);
    raster.DrawLine(0, 0, 2, 8, Ink);
    EXPECT_EQ(current(), std::make_pair(2.0, 8.0));
    raster.Clear();
    EXPECT_EQ(current(), std::make_pair(0.0, 0.0));
}

TEST(Raster, DrawLineToStartsAtTheCurrentPoint)
{
    Raster viaLineTo(20, 20, Black);
    viaLineTo.SetScale(0, 20, 20, 0);
    viaLineTo.PlotPoint(2, 3, Ink);
    viaLineTo.DrawLineTo(15, 9, Ink);
    viaLineTo.DrawLineTo(4, 17, Ink);

    Raster viaLines(20, 20, Black);
    viaLines.SetScale(0, 20, 20, 0);
    viaLines.PlotPoint(2, 3, Ink);
    viaLines.DrawLine(2, 3, 15, 9, Ink);
    viaLines.DrawLine(15, 9, 4, 17, Ink);
    EXPECT_EQ(InkPixels(viaLineTo), InkPixels(viaLines));

    // After Clear the next line starts at user point (0, 0).
    Raster cleared = PixelArea(20, 20);
    cleared.PlotPoint(9, 9, Ink);
    cleared.Clear();
    cleared.DrawLineTo(5, 0, Ink);
    EXPECT_EQ(InkPixels(cleared), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
}

TEST(Raster, LinesAreConnectedAndIncludeBothEnds)
{
    Raster raster = PixelArea(40, 40);
    raster.DrawLine(2, 3, 30, 11, Ink);
    const auto ink = InkPixels(raster);
    EXPECT_TRUE(ink.count({2, 3}));
    EXPECT_TRUE(ink.count({30, 11}));
    EXPECT_EQ(ink.size(), 29u); // one pixel per column of the longer axis
    for (const auto& [x, y] : ink) {
        // Every pixel lies within half a pixel of the ideal line.
        const double ideal = 3.0 + (x - 2) * 8.0 / 28.0;
        EXPECT_LE(std::abs(y - ideal), 0.5 + 1e-9) << x;
    }
}

using Pixels = std::set<std::pair<int, int>>;

// Lines under two pixels long on a 10 × 10 area whose user units are pixels (column = x, row = y).
// Each end rounds to the pixel that covers it, pixel i covering [i − 0.5, i + 0.5); then the pixels
// between the two ends follow the longer axis, one per column (or row).
TEST(Raster, ShortLinesDrawTheirEndPixelsAndWhatLiesBetween)
{
    struct ShortLine {
        const char* why;
        double x1, y1, x2, y2;
        Pixels expected;
    };
    const ShortLine cases[] = {
        {"zero length on a pixel centre", 3, 4, 3, 4, {{3, 4}}},
        {"zero length: 3.49 rounds down, 4.5 up to the next pixel", 3.49, 4.5, 3.49, 4.5, {{3, 5}}},
        {"one pixel across", 2, 2, 3, 2, {{2, 2}, {3, 2}}},
        {"one pixel down", 6, 1, 6, 2, {{6, 1}, {6, 2}}},
        {"one pixel diagonally", 2, 2, 3, 3, {{2, 2}, {3, 3}}},
        {"one pixel diagonally up and left", 5, 5, 4, 4, {{5, 5}, {4, 4}}},
        {"one pixel on the other diagonal", 5, 5, 6, 4, {{5, 5}, {6, 4}}},
        {"0.2 long across the boundary at 4.5: its ends lie in neighbouring pixels", 4.4, 7, 4.6, 7, {{4, 7}, {5, 7}}},
        {"almost 1 long within one pixel: 4.5 and 5.49 both lie in pixel 5", 4.5, 7, 5.49, 7, {{5, 7}}},
        {"ends on the boundaries 1.5 and 2.5 round up to pixels 2 and 3", 1.5, 1.5, 2.5, 2.5, {{2, 2}, {3, 3}}},
        {"1.9 long, ends in pixels 2 and 4: the pixel between them too", 2.3, 5, 4.2, 5, {{2, 5}, {3, 5}, {4, 5}}},
        {"1.7 long diagonally, ends in pixels 1 and 3", 1.4, 1.4, 2.6, 2.6, {{1, 1}, {2, 2}, {3, 3}}},
        {"-0.5 is the left edge of pixel 0", -0.5, 0, 0.49, 0, {{0, 0}}},
        {"an end at -0.6 lies off the area: the rest is pixel 0", -0.6, 3, 0.3, 3, {{0, 3}}},
        {"an end at 9.6 lies off the area: the rest is pixel 9", 9.4, 9, 9.6, 9, {{9, 9}}},
        {"wholly left of the area", -2, 3, -0.6, 3, {}},
    };
    for (const ShortLine& c : cases) {
        SCOPED_TRACE(c.why);
        Raster raster = PixelArea(10, 10);
        raster.DrawLine(c.x1, c.y1, c.x2, c.y2, Ink);
        EXPECT_EQ(InkPixels(raster), c.expected);
        // From the current point, the same pixels.
        Raster viaLineTo = PixelArea(10, 10);
        viaLineTo.PlotPoint(c.x1, c.y1, Black);
        viaLineTo.DrawLineTo(c.x2, c.y2, Ink);
        EXPECT_EQ(InkPixels(viaLineTo), c.expected);
    }
}

// Circles under two pixels across, on the same 10 × 10 area. A circle less than a pixel across
// (radius under 0.5) is its centre pixel. A larger one is sampled where its outline crosses each
// pixel row and column within r/√2 of its centre (the steep and the flat eighths of the circle), at
// cx ± √(r² − d²) for a row d away from the centre; one under a pixel in radius also marks its centre.
TEST(Raster, SubPixelCirclesDrawTheirCentreAndTheirSampledOutline)
{
    struct SmallCircle {
        const char* why;
        double cx, cy, r;
        Pixels expected;
    };
    const SmallCircle cases[] = {
        {"radius 0: the centre pixel", 5, 5, 0, {{5, 5}}},
        {"radius 0.3 off the pixel centre: the pixel that covers the centre", 5.2, 4.7, 0.3, {{5, 5}}},
        {"radius 0.49 about 5.5: the centre rounds up to column 6", 5.5, 5, 0.49, {{6, 5}}},
        {"negative radius -0.3: as 0.3", 2, 7, -0.3, {{2, 7}}},
        {"radius 0.3 about a centre off the area", -0.6, 5, 0.3, {}},
        // r/√2 = 0.35: only row 5 and column 5; the outline crosses them at 4.5 and 5.5, which round
        // up to pixels 5 and 6: the circle leans towards the right and the bottom.
        {"radius 0.5 about a pixel centre", 5, 5, 0.5, {{5, 5}, {6, 5}, {5, 6}}},
        // r/√2 = 0.53: row 5 and column 5 again, crossed at 4.25 and 5.75: a plus sign.
        {"radius 0.75 about a pixel centre", 5, 5, 0.75, {{5, 5}, {4, 5}, {6, 5}, {5, 4}, {5, 6}}},
        // Rows and columns 5 and 6 lie 0.5 from the centre; the outline crosses them √(0.5625 −
        // 0.25) = 0.56 either side: at 4.94 and 6.06, pixels 5 and 6. The centre is in pixel (6, 6).
        {"radius 0.75 about a pixel corner", 5.5, 5.5, 0.75, {{5, 5}, {6, 5}, {5, 6}, {6, 6}}},
        // r/√2 = 0.64: row 5 (crossed at 4.4 and 6.2) and column 5, 0.3 from the centre (crossed
        // √(0.81 − 0.09) = 0.85 above and below, at 4.15 and 5.85); column 6 is 0.7 away, too far.
        {"radius 0.9 off the pixel centre", 5.3, 5, 0.9, {{5, 5}, {4, 5}, {6, 5}, {5, 4}, {5, 6}}},
        {"radius 0.75 about the top-left pixel: the part on the area", 0, 0, 0.75, {{0, 0}, {1, 0}, {0, 1}}},
    };
    for (const SmallCircle& c : cases) {
        SCOPED_TRACE(c.why);
        Raster raster = PixelArea(10, 10);
        raster.DrawCircle(c.cx, c.cy, c.r, Ink);
        EXPECT_EQ(InkPixels(raster), c.expected);
    }
}

TEST(Raster, ClearPaintsBackgroundAndKeepsTheScale)
{
    Raster raster(10, 10, Black);
    raster.SetScale(0, 10, 10, 0);
    raster.DrawLine(0, 5, 9, 5, Ink);
    raster.Clear();
    EXPECT_EQ(CountInk(raster), 0);
    raster.PlotPoint(0, 10, Ink); // still y-up: (0, 10) is the top-left pixel
    EXPECT_EQ(raster.Pixel(0, 0), Ink);
}

// A clear sets the first pixels one by one and copies them onto the rest in doubling blocks: every
// pixel is reached whatever the size, at the block lengths' edges too.
TEST(Raster, ClearReachesEveryPixelOfAnySize)
{
    for (const auto& [width, height] : {std::pair{1, 1}, {8, 8}, {5, 13}, {127, 1}, {3, 43}, {405, 405}}) {
        SCOPED_TRACE(::testing::Message() << width << " x " << height);
        Raster raster(width, height, Black);
        raster.SetScale(0, 0, width, height);
        for (int y = 0; y < height; ++y)
            raster.DrawLine(0, y, width - 1, y, Ink);
        ASSERT_EQ(CountInk(raster), width * height);
        raster.Clear();
        EXPECT_EQ(CountInk(raster), 0);
    }
}

TEST(Raster, DegenerateScaleDrawsNothingUntilTheNextValidScale)
{
    Raster raster(10, 10, Black);
    for (const auto& corners :
         {std::array<double, 4>{1, 0, 1, 10}, std::array<double, 4>{0, 2, 10, 2}, std::array<double, 4>{0, 0, 0, 0},
          std::array<double, 4>{0, 0, std::numeric_limits<double>::quiet_NaN(), 10},
          std::array<double, 4>{0, 0, std::numeric_limits<double>::infinity(), 10}}) {
        raster.SetScale(corners[0], corners[1], corners[2], corners[3]);
        EXPECT_FALSE(raster.ScaleValid());
        raster.PlotPoint(1, 1, Ink);
        raster.DrawLine(0, 0, 9, 9, Ink);
        raster.DrawCircle(5, 5, 3, Ink);
        EXPECT_EQ(CountInk(raster), 0);
    }
    raster.SetScale(0, 0, 10, 10);
    raster.PlotPoint(1, 1, Ink);
    EXPECT_EQ(CountInk(raster), 1);
}

TEST(Raster, CirclesAreRoundOutlinesOfTheirRadius)
{
    // x unit is one pixel; y axis runs up and is stretched, yet the circle stays round in pixels.
    Raster raster(41, 41, Black);
    raster.SetScale(-20, 40, 21, -42);
    raster.DrawCircle(0, 0, 10, Ink);
    const auto ink = InkPixels(raster);
    ASSERT_FALSE(ink.empty());
    for (const auto& [x, y] : ink) {
        const double distance = std::hypot(x - 20.0, y - 20.0);
        EXPECT_NEAR(distance, 10.0, 0.75) << x << "," << y;
        // Symmetric under quarter turns about the centre pixel.
        EXPECT_TRUE(ink.count({20 - (y - 20), 20 + (x - 20)})) << x << "," << y;
    }
    // 8-connected: every pixel has an ink neighbour.
    for (const auto& [x, y] : ink) {
        int neighbours = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                neighbours += (dx || dy) && ink.count({x + dx, y + dy});
        EXPECT_GE(neighbours, 2) << x << "," << y;
    }
}

TEST(Raster, NegativeRadiusDrawsAsItsMagnitude)
{
    Raster positive(31, 31, Black);
    Raster negative(31, 31, Black);
    positive.DrawCircle(15, 15, 9, Ink);
    negative.DrawCircle(15, 15, -9, Ink);
    EXPECT_EQ(InkPixels(positive), InkPixels(negative));
    EXPECT_FALSE(InkPixels(positive).empty());
}

// Hostile coordinates: never fail, never cost more than the visible part.
TEST(Raster, HostileCoordinatesCostNoMoreThanTheirVisiblePart)
{
    constexpr double Inf = std::numeric_limits<double>::infinity();
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double Max = std::numeric_limits<double>::max();
    Raster raster = PixelArea(100, 80);
    const std::uint64_t bound = 100 + 80 + 2; // a visible line or circle's rows and columns, plus the call

    struct LineCase {
        double x1, y1, x2, y2;
    };
    for (const LineCase& c :
         {LineCase{-1e38, 5, 1e38, 5}, LineCase{7, -Max, 7, Max}, LineCase{-1e300, -1e300, 1e300, 1e300},
          LineCase{-Max, -Max, Max, Max}, LineCase{NaN, 1, 5, 5}, LineCase{1, 1, Inf, 5},
          LineCase{-Inf, -Inf, Inf, Inf}, LineCase{1e30, 1e30, 2e30, 2e30}, LineCase{-5, -5, -1, -1}}) {
        const std::uint64_t before = raster.Work();
        raster.DrawLine(c.x1, c.y1, c.x2, c.y2, Ink);
        EXPECT_LE(raster.Work() - before, bound) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
    struct CircleCase {
        double cx, cy, r;
    };
    for (const CircleCase& c :
         {CircleCase{50, 40, 1e30}, CircleCase{50, 40, Max}, CircleCase{1e300, 40, 1e300}, CircleCase{50, 40, Inf},
          CircleCase{NaN, 40, 5}, CircleCase{50, 40, NaN}, CircleCase{-1e38, 1e38, 1e38},
          CircleCase{50, 1e20 + 40, 1e20}, CircleCase{-Max, Max, Max}}) {
        const std::uint64_t before = raster.Work();
        raster.DrawCircle(c.cx, c.cy, c.r, Ink);
        EXPECT_LE(raster.Work() - before, bound) << c.cx << "," << c.cy << " r " << c.r;
    }
    for (const auto& p : {std::pair{NaN, 1.0}, std::pair{1.0, Inf}, std::pair{1e38, -1e38}, std::pair{Max, -Max}})
        raster.PlotPoint(p.first, p.second, Ink);
}

// What a drawing cost is read from two counters: every operation counts once, on whatever path
// it takes (the short line within the area is drawn inline, off the counted Line()), and clearing
// counts the pixels it paints.
TEST(Raster, CountsEveryOperationAndThePixelsAClearPaints)
{
    using Cost = std::pair<std::uint64_t, std::uint64_t>; // operations, work
    Raster raster = PixelArea(100, 80);
    const auto costOf = [&](auto draw) {
        const std::uint64_t operations = raster.Operations();
        const std::uint64_t work = raster.Work();
        draw();
        return Cost{raster.Operations() - operations, raster.Work() - work};
    };
    EXPECT_EQ(costOf([&] { raster.PlotPoint(5, 5, Ink); }), Cost(1, 0));
    EXPECT_EQ(costOf([&] { raster.PlotPoint(-500, 5, Ink); }), Cost(1, 0));
    EXPECT_EQ(costOf([&] { raster.DrawLine(5, 5, 6, 6, Ink); }), Cost(1, 0)); // inline: its two end pixels
    EXPECT_EQ(costOf([&] { raster.DrawLineTo(7, 6, Ink); }), Cost(1, 0));
    EXPECT_EQ(costOf([&] { raster.DrawLine(0, 10, 99, 10, Ink); }), Cost(1, 1 + 100)); // the call and its columns
    EXPECT_EQ(costOf([&] { raster.Clear(); }), Cost(1, 100 * 80));
    const auto circle = costOf([&] { raster.DrawCircle(50, 40, 10, Ink); });
    EXPECT_EQ(circle.first, 1u);
    EXPECT_GE(circle.second, 2u * 10); // at least the rows it spans
}

TEST(Raster, LinesFromFarOutsideAreCutToTheirVisiblePart)
{
    Raster raster = PixelArea(100, 80);
    raster.DrawLine(-1e38, 5, 1e38, 5, Ink);
    raster.DrawLine(7, 1e38, 7, -std::numeric_limits<double>::infinity(), Ink); // infinite end: nothing
    raster.DrawLine(60, -3e37, 60, 3e37, Ink);
    std::set<std::pair<int, int>> expected;
    for (int x = 0; x < 100; ++x)
        expected.insert({x, 5});
    for (int y = 0; y < 80; ++y)
        expected.insert({60, y});
    EXPECT_EQ(InkPixels(raster), expected);

    // A steep line entering from far above keeps its slope within the area.
    Raster steep = PixelArea(100, 80);
    steep.DrawLine(10, -1e6, 30, 1e6, Ink);
    for (const auto& [x, y] : InkPixels(steep))
        EXPECT_EQ(x, 20) << y;
    EXPECT_EQ(InkPixels(steep).size(), 80u);
}

TEST(Raster, AnEnormousCircleDrawsOnlyItsVisibleArc)
{
    // A circle of radius 1e6 whose leftmost point touches column 10 is a vertical run there.
    Raster raster = PixelArea(100, 80);
    raster.DrawCircle(10 + 1e6, 40, 1e6, Ink);
    const auto ink = InkPixels(raster);
    ASSERT_FALSE(ink.empty());
    for (const auto& [x, y] : ink)
        EXPECT_EQ(x, 10) << y;
    EXPECT_EQ(ink.size(), 80u);
}

// The one-pixel question asked of a circle (does its outline ink this pixel?) has the answer the
// raster's outline gives, for every pixel of the area: circles under a pixel, a few pixels across,
// centred off the area, and so large that only a nearly straight arc crosses it.
TEST(CirclePixels, OnePixelIsInkedExactlyWhenTheOutlineVisitsIt)
{
    constexpr int Width = 41;
    constexpr int Height = 29;
    struct Circle {
        double column, row, radius;
    };
    for (const Circle& c : {Circle{20.3, 14.7, 0.3}, Circle{20.5, 14.5, 0.7}, Circle{10.25, 9.9, 5.5},
                            Circle{30.1, -3.6, 17.2}, Circle{-2e4 + 0.37, 12.2, 2e4 + 19.6}, Circle{-4, 40, 3}}) {
        SCOPED_TRACE(::testing::Message() << c.column << ", " << c.row << " r " << c.radius);
        std::set<std::pair<int, int>> visited;
        ForEachCirclePixel(c.column, c.row, c.radius, Width, Height, [&](int column, int row) {
            visited.insert({column, row});
        });
        int inked = 0;
        for (int row = -1; row <= Height; ++row)
            for (int column = -1; column <= Width; ++column) {
                const bool ink = CircleInksPixel(c.column, c.row, c.radius, Width, Height, column, row);
                EXPECT_EQ(ink, visited.contains({column, row})) << column << ", " << row;
                inked += ink;
            }
        EXPECT_EQ(inked, static_cast<int>(visited.size()));
    }
}

// A bit grid ORs another in moved by whole bits, across word boundaries and off every edge, as a
// copy moved bit by bit does.
TEST(BitGrid, OrShiftedMovesEveryBitAndDropsWhatFallsOff)
{
    constexpr int Width = 130; // three words a row, the last one partly used
    constexpr int Height = 5;
    BitGrid source(Width, Height);
    const std::pair<int, int> set[] = {{0, 0}, {63, 0}, {64, 1}, {127, 2}, {128, 2}, {129, 4}, {70, 3}};
    for (const auto& [x, y] : set)
        source.Set(x, y);
    ASSERT_EQ(source.Count(), std::size(set));
    for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {63, 1}, {-64, -1}, {65, 2}, {-130, 0}, {2, -4}}) {
        SCOPED_TRACE(::testing::Message() << dx << ", " << dy);
        BitGrid moved(Width, Height);
        moved.OrShifted(source, dx, dy);
        std::set<std::pair<int, int>> expected;
        for (const auto& [x, y] : set)
            if (x + dx >= 0 && x + dx < Width && y + dy >= 0 && y + dy < Height)
                expected.insert({x + dx, y + dy});
        std::set<std::pair<int, int>> got;
        moved.ForEach([&](int x, int y) { got.insert({x, y}); });
        EXPECT_EQ(got, expected);
        EXPECT_EQ(moved.Count(), expected.size());
    }
}

// PutIndexed paints the columns asked for, clipped to the raster, from rows `stride` bytes apart:
// index 0 leaves the pixel, any other index paints its colour and counts one operation.
TEST(Raster, PutIndexedPaintsTheIndexedColoursOfItsColumns)
{
    constexpr Colour Grey = MakeColour(9, 9, 9);
    Colour colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = MakeColour(i, 255 - i, 7);
    // Three rows of six indices for a 4 × 2 raster: the last two columns and the last row lie off it.
    const std::uint8_t indices[] = {
        0, 1, 2,   3, 4, 5, //
        6, 0, 200, 0, 8, 9, //
        1, 1, 1,   1, 1, 1,
    };
    struct Case {
        int first;
        int end;
        std::vector<Colour> expected; // row by row
        std::uint64_t operations;
    };
    const Colour o = Grey;
    for (const Case& c : {
             Case{0, 4, {o, colours[1], colours[2], colours[3], colours[6], o, colours[200], o}, 5},
             Case{1, 3, {o, colours[1], colours[2], o, o, o, colours[200], o}, 3},
             Case{-5, 99, {o, colours[1], colours[2], colours[3], colours[6], o, colours[200], o}, 5},
             Case{3, 1, {o, o, o, o, o, o, o, o}, 0},
         }) {
        SCOPED_TRACE(::testing::Message() << "columns " << c.first << " to " << c.end);
        Raster raster(4, 2, Grey);
        const std::uint64_t before = raster.Operations();
        raster.PutIndexed(indices, 6, 3, c.first, c.end, colours);
        EXPECT_EQ(std::vector<Colour>(raster.Data(), raster.Data() + 8), c.expected);
        EXPECT_EQ(raster.Operations() - before, c.operations);
    }
}

// PutIndexed of `indices` (rows `width` apart) over every range of columns from each of the first
// three on, against the rule written out pixel by pixel.
void ExpectRowsAsPixelByPixel(const std::vector<std::uint8_t>& indices, int width, int rows,
                              const Colour (&colours)[256])
{
    for (int first = 0; first < 3; ++first) {
        for (int end = first; end <= width; ++end) {
            SCOPED_TRACE(::testing::Message() << "columns " << first << " to " << end);
            const Colour background = MakeColour(1, 2, 3);
            Raster raster(width, rows, background);
            std::vector<Colour> expected(static_cast<std::size_t>(width * rows), background);
            std::uint64_t painted = 0;
            for (int row = 0; row < rows; ++row)
                for (int column = first; column < end; ++column)
                    if (const std::uint8_t index = indices[static_cast<std::size_t>(row * width + column)];
                        index != 0) {
                        expected[static_cast<std::size_t>(row * width + column)] = colours[index];
                        ++painted;
                    }
            const std::uint64_t before = raster.Operations();
            raster.PutIndexed(indices.data(), static_cast<std::size_t>(width), rows, first, end, colours);
            ASSERT_EQ(std::vector<Colour>(raster.Data(), raster.Data() + width * rows), expected);
            EXPECT_EQ(raster.Operations() - before, painted);
        }
    }
}

// The vector row mapper against the rule written out pixel by pixel, on rows of every length up to
// a few vectors of the widest instruction set (so every split into whole vectors and a rest),
// starting at every offset within a row: with indices of every value, 0 and 255 included, and with
// the plane pictures' indices below 16, a few larger ones among them.
TEST(Raster, PutIndexedOnLongRowsEqualsThePixelByPixelRule)
{
    Colour colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = MakeColour(i, (i * 7) & 255, 255 - i);
    constexpr int Width = 80;
    constexpr int Rows = 3;
    for (const bool small : {false, true}) {
        std::vector<std::uint8_t> indices(Width * Rows);
        std::uint32_t seed = 12345;
        for (std::uint8_t& index : indices) {
            seed = seed * 1664525u + 1013904223u;
            const std::uint32_t draw = seed >> 24;
            if (small)
                index = static_cast<std::uint8_t>(draw % 16);
            else
                index = draw < 96 ? std::uint8_t{0} : static_cast<std::uint8_t>(draw); // many blanks, 255 too
        }
        if (small) { // the first indices past 15, in the middle of the last row
            indices[2 * Width + 37] = 16;
            indices[2 * Width + 45] = 255;
        }
        ExpectRowsAsPixelByPixel(indices, Width, Rows, colours);
    }
}

} // namespace
} // namespace morvanes
