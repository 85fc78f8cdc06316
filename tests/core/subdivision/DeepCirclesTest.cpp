// Deep circle figures on a canvas with pixels: whole, quick, and where the walk can be run in
// full, the walk's picture pixel for pixel; beyond that, within a pixel of the limit computed here
// independently.

#include "core/raster/BitGrid.h"
#include "core/raster/CirclePixels.h"
#include "core/raster/Raster.h"
#include "core/subdivision/FillingCircles.h"
#include "core/subdivision/RecursiveCircles.h"
#include "support/InkPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace morvanes {
namespace {

constexpr Colour Background = MakeColour(240, 240, 240);
constexpr int Side = 385;
// Pixels per unit: 385 pixels for the 440 units from −220 to 220.
constexpr double Unit = 385.0 / 440.0;

using Pixels = testing::PixelSet;
using testing::FartherThanOnePixel;

Raster FreshRaster()
{
    Raster raster(Side, Side, Background);
    raster.SetScale(-220, 220, 220, -220);
    return raster;
}

Pixels PixelsOf(const Raster& raster) { return testing::InkPixels(raster); }

// Whether pixel (x, y) lies strictly between the rounded samples of the outer circle (radius 200 at
// the origin, or `outer`) on its column and strictly between those on its row.
bool BetweenOuterSamples(int x, int y, double outer = 200)
{
    const double centre = Side / 2.0; // the origin's column and row
    const double radius = outer * Unit;
    const auto between = [&](double along, double across) {
        const double d = across - centre;
        if (std::fabs(d) >= radius)
            return false;
        const double h = std::sqrt(radius * radius - d * d);
        return along > std::floor(centre - h + 0.5) && along < std::floor(centre + h + 0.5);
    };
    return between(y, x) && between(x, y);
}

// Whether pixel (x, y) lies beyond the rounded samples of the outer circle on its column and on its
// row (a line that misses the outer circle has none); where the smallest circles are under a pixel
// in radius (`smallest` pixels), also whether no point that far inside the outer circle lies in the
// pixel's square: every circle lies inside the outer one, and one under a pixel marks its centre
// pixel.
bool BeyondOuterSamples(int x, int y, double smallest, double outer = 200)
{
    const double centre = Side / 2.0;
    const double radius = outer * Unit;
    const auto beyond = [&](double along, double across) {
        const double d = across - centre;
        if (std::fabs(d) >= radius)
            return true;
        const double h = std::sqrt(radius * radius - d * d);
        return along < std::floor(centre - h + 0.5) || along > std::floor(centre + h + 0.5);
    };
    const double apart =
        std::hypot(std::max(0.0, std::fabs(x - centre) - 0.5), std::max(0.0, std::fabs(y - centre) - 0.5));
    // (A square no nearer than the outer circle holds no point inside it, however small `smallest`.)
    return beyond(y, x) && beyond(x, y) && (smallest >= 1 || apart >= radius || apart > radius - smallest);
}

// Whether pixel (x, y) lies within a hole about the origin that no circle below the outer one
// reaches, of `hole` units: strictly between the hole's rounded samples on its column and on its
// row, and where the smallest circles are under a pixel (`smallest` pixels), with no point of its
// square that far beyond the hole's edge, where their centres may lie.
bool WithinHole(int x, int y, double hole, double smallest)
{
    const double centre = Side / 2.0;
    const double radius = hole * Unit;
    const double farthest = std::hypot(std::fabs(x - centre) + 0.5, std::fabs(y - centre) + 0.5);
    return BetweenOuterSamples(x, y, hole) && (smallest >= 1 || farthest <= radius || farthest < radius + smallest);
}

struct Figure {
    double ratio, count;
    int level;
};

void PrintTo(const Figure& f, std::ostream* out) { *out << f.ratio << " / " << f.count << " / " << f.level; }

// The pixels of the figure's drawing at the window's size, which must be whole and say nothing.
Pixels WholePixels(const Figure& f)
{
    Raster drawn(Side, Side, Background);
    const CircleResult run =
        RecursiveCircles().Draw(drawn, CircleParams{f.ratio, f.count, static_cast<double>(f.level)});
    EXPECT_TRUE(run.whole) << run.reason;
    EXPECT_EQ(run.levelsDrawn, f.level);
    EXPECT_TRUE(run.reason.empty());
    return PixelsOf(drawn);
}

class WalkableFigure : public ::testing::TestWithParam<Figure> { };

// Every circle drawn as the walk places it: the reference.
TEST_P(WalkableFigure, IsTheFullWalksPicture)
{
    const Figure& f = GetParam();
    Raster full = FreshRaster();
    RecursiveCircles().Walk(f.ratio, f.count, f.level,
                            [&](double x, double y, double r) { full.DrawCircle(x, y, r, PaletteColour(0)); });
    Raster drawn(Side, Side, Background);
    const CircleResult run =
        RecursiveCircles().Draw(drawn, CircleParams{f.ratio, f.count, static_cast<double>(f.level)});
    EXPECT_TRUE(run.whole);
    EXPECT_EQ(run.levelsDrawn, f.level);
    EXPECT_EQ(PixelsOf(drawn), PixelsOf(full));
}

std::vector<Figure> WalkableFigures()
{
    std::vector<Figure> figures;
    const auto add = [&](double ratio, double count, int deepest) {
        for (int level = 0; level <= deepest; ++level)
            figures.push_back({ratio, count, level});
    };
    add(3, 6, 7);
    add(2, 2, 14);
    add(-2, 3, 8);
    add(1.5, 4, 9);
    add(2.5, 5, 6);
    return figures;
}

INSTANTIATE_TEST_SUITE_P(Table, WalkableFigure, ::testing::ValuesIn(WalkableFigures()));

// The limit of a shrinking figure: every circle down to the level where circles are under a
// twentieth of a pixel, each outline sampled every tenth of a pixel; a circle that small and all
// its descendants (which lie inside it) are its centre's pixel.
Pixels ShrinkingLimit(double ratio, int children, int levels)
{
    Pixels pixels;
    const auto mark = [&](std::complex<double> point) {
        const double column = (point.real() + 220) * Unit;
        const double row = (220 - point.imag()) * Unit;
        const int x = static_cast<int>(std::floor(column + 0.5));
        const int y = static_cast<int>(std::floor(row + 0.5));
        if (x >= 0 && x < Side && y >= 0 && y < Side)
            pixels.insert({x, y});
    };
    const double step = 2 * 3.14159 / children;
    std::vector<std::complex<double>> centres{{0, 0}};
    double radius = 200;
    for (int level = 0; level <= levels; ++level) {
        if (radius * Unit < 0.05) {
            for (const auto centre : centres)
                mark(centre);
            break;
        }
        const int samples = static_cast<int>(2 * 3.14159265358979 * radius * Unit * 10) + 8;
        for (const auto centre : centres)
            for (int i = 0; i < samples; ++i)
                mark(centre + std::polar(radius, 2 * 3.14159265358979 * i / samples));
        const double childRadius = radius / ratio;
        std::vector<std::complex<double>> next;
        for (const auto centre : centres)
            for (int m = 0; m < children; ++m)
                next.push_back(centre + std::polar(childRadius * (ratio - 1), step * m));
        centres = std::move(next);
        radius = childRadius;
    }
    return pixels;
}

TEST(DeepCircles, ShrinkingFiguresAreTheirLimitWithinAPixel)
{
    for (const Figure& f : {Figure{3, 6, 10}, Figure{2, 3, 40}}) {
        Raster drawn(Side, Side, Background);
        const CircleResult run =
            RecursiveCircles().Draw(drawn, CircleParams{f.ratio, f.count, static_cast<double>(f.level)});
        EXPECT_TRUE(run.whole);
        const Pixels ours = PixelsOf(drawn);
        const Pixels limit = ShrinkingLimit(f.ratio, static_cast<int>(f.count), f.level);
        EXPECT_GT(ours.size(), 20000u) << f.ratio << " / " << f.count << " / " << f.level;
        // Not one chain of circles: the figure reaches every side of the outer circle.
        EXPECT_EQ(FartherThanOnePixel(ours, limit), 0) << f.ratio << " / " << f.count << " / " << f.level;
        EXPECT_EQ(FartherThanOnePixel(limit, ours), 0) << f.ratio << " / " << f.count << " / " << f.level;
    }
}

TEST(DeepCircles, ABillionCirclesOnOneLevelDrawTheirWholeRing)
{
    // Ratio 10: a billion circles of radius 20 whose centres run round the circle of radius 180
    // fill the ring between radii 160 and 200, every pixel of it.
    Raster drawn(Side, Side, Background);
    const CircleResult run = RecursiveCircles().Draw(drawn, CircleParams{10, 1e9, 1});
    EXPECT_TRUE(run.whole);
    const Pixels ours = PixelsOf(drawn);
    int inRing = 0, missing = 0, outside = 0;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            const double distance = std::hypot(x - 192.5, y - 192.5) / Unit;
            const bool ink = ours.contains({x, y});
            if (distance > 161.5 && distance < 198.5) {
                ++inRing;
                missing += !ink;
            } else if (distance < 158.5 || distance > 201.5) {
                outside += ink;
            }
        }
    EXPECT_GT(inRing, 30000);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(outside, 0);
}

// Ratios below 1 grow the circles: at 1e-5 the level-k radius is 200 · 10^(5k). Each circle is
// computed here from the point where it touches its parent (on the parent's outline, in the
// direction of its own angle): a child at the same angle as its parent touches at the same point,
// exactly, whatever the radii, so the figure is the outer circle and, at each of the three touching
// points, circles so large that they run straight across the picture. A child at another angle
// touches a point on the far side of its parent and encloses the whole picture.
TEST(DeepCircles, GrowingCirclesMatchTheirComputationFromTouchingPoints)
{
    Raster drawn(Side, Side, Background);
    const CircleResult run = RecursiveCircles().Draw(drawn, CircleParams{1e-5, 3, 7});
    EXPECT_TRUE(run.whole);
    const Pixels ours = PixelsOf(drawn);

    Pixels exact;
    const auto mark = [&](long double x, long double y) {
        const long double column = (x + 220) * Unit;
        const long double row = (220 - y) * Unit;
        const int px = static_cast<int>(std::floor(column + 0.5L));
        const int py = static_cast<int>(std::floor(row + 0.5L));
        if (px >= 0 && px < Side && py >= 0 && py < Side)
            exact.insert({px, py});
    };
    for (int i = 0; i < 20000; ++i) {
        const long double angle = 2 * 3.141592653589793238L * i / 20000;
        mark(200 * std::cos(angle), 200 * std::sin(angle));
    }
    const double step = 2 * 3.14159 / 3;
    for (int m = 0; m < 3; ++m) {
        // The touching point on the outer circle and the direction from it to the centres.
        const long double ux = std::cos(step * m), uy = std::sin(step * m);
        const long double tx = 200 * ux, ty = 200 * uy;
        // Circles of every level at this angle touch here; their outlines run along the tangent,
        // bending away by s²/2R at a distance s: under 1e-3 pixel across the picture from level 1 on.
        long double radius = 200;
        for (int level = 1; level <= 7; ++level) {
            radius /= 1e-5L;
            for (long double s = -700; s <= 700; s += 0.05L) {
                const long double bend = s * s / (2 * radius);
                mark(tx - bend * ux - s * uy, ty - bend * uy + s * ux);
            }
        }
    }
    EXPECT_EQ(FartherThanOnePixel(ours, exact), 0);
    EXPECT_EQ(FartherThanOnePixel(exact, ours), 0);
    // No line through the centre: the column of the centre holds the outer circle's top and bottom.
    int centreColumn = 0;
    for (int y = 0; y < Side; ++y)
        centreColumn += ours.contains({192, y});
    EXPECT_LE(centreColumn, 4);
}

TEST(DeepCircles, ListedDeepFiguresAreWhole)
{
    for (const Figure& f :
         {Figure{3, 6, 99}, Figure{2, 3, 99}, Figure{1.5, 6, 99}, Figure{0.5, 3, 99}, Figure{1, 6, 99},
          Figure{0.1, 3, 99}, Figure{0.5, 6, 99}, Figure{10, 1e6, 1}, Figure{1.5, 6, 20}}) {
        Raster drawn(Side, Side, Background);
        const CircleResult run =
            RecursiveCircles().Draw(drawn, CircleParams{f.ratio, f.count, static_cast<double>(f.level)});
        EXPECT_TRUE(run.whole) << f.ratio << " / " << f.count << " / " << f.level;
        EXPECT_EQ(run.levelsDrawn, f.level) << f.ratio << " / " << f.count << " / " << f.level;
    }
}

// Every circle of the walk down to `levels`, drawn as placed: the reference for figures too large
// for the figure to walk but not for a test to.
Raster FullWalk(double ratio, double count, int levels)
{
    Raster full = FreshRaster();
    RecursiveCircles().Walk(ratio, count, levels,
                            [&](double x, double y, double r) { full.DrawCircle(x, y, r, PaletteColour(0)); });
    return full;
}

class SweptFigure : public ::testing::TestWithParam<Figure> { };

// Ratios within a hair of ±1 stack their levels almost on top of each other; a ratio of −0.9 grows
// its circles until they fill the picture. Each of these trees is too large for the figure to walk
// circle by circle (it takes the sweep of distinct centres), and small enough to walk here.
TEST_P(SweptFigure, IsTheFullWalksPictureWithinAPixel)
{
    const Figure& f = GetParam();
    const CircleParams params{f.ratio, f.count, static_cast<double>(f.level)};
    Raster drawn(Side, Side, Background);
    ASSERT_EQ(PlanCircles(params, drawn.Grid()).strategy, CircleStrategy::DistinctCentres);
    const CircleResult run = RecursiveCircles().Draw(drawn, params);
    EXPECT_TRUE(run.whole);
    EXPECT_EQ(run.levelsDrawn, f.level);
    EXPECT_TRUE(run.reason.empty());
    const Pixels ours = PixelsOf(drawn);
    const Pixels full = PixelsOf(FullWalk(f.ratio, f.count, f.level));
    EXPECT_EQ(FartherThanOnePixel(ours, full), 0);
    EXPECT_EQ(FartherThanOnePixel(full, ours), 0);
    // Nearly every pixel is the walk's own: the circles drawn are the walk's, a merged one lies
    // within an eighth of a pixel of one drawn.
    int different = 0;
    for (const auto& pixel : ours)
        different += !full.contains(pixel);
    for (const auto& pixel : full)
        different += !ours.contains(pixel);
    EXPECT_LE(different, static_cast<int>(full.size() / 50)) << "of " << full.size();
}

INSTANTIATE_TEST_SUITE_P(Table, SweptFigure,
                         ::testing::Values(Figure{1.001, 2, 20}, Figure{0.999, 2, 20}, Figure{1.001, 3, 12},
                                           Figure{-0.999, 2, 18}, Figure{-0.9, 3, 12}));

// Ratio 2 with 547 children a circle: level k's centres are sums of vectors 100, 50, 25 … units
// long in 547 directions, some 0.4 pixel apart. Level 2 alone, circles of radius 50 whose centres
// fill the ring from 50 to 150 units, passes through every point within 200 units of the origin:
// a point p lies 50 from some centre whenever the circle of radius 50 around it meets that ring,
// that is whenever |p| ≤ 200. Deeper circles lie inside their parents. The figure is the disc.
TEST(DeepCircles, HundredsOfChildrenFillTheOuterDisc)
{
    Pixels disc;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            if (std::hypot(x - 192.5, y - 192.5) <= 200 * Unit)
                disc.insert({x, y});
    for (const int level : {3, 4}) {
        Raster drawn(Side, Side, Background);
        const CircleResult run = RecursiveCircles().Draw(drawn, CircleParams{2, 547, static_cast<double>(level)});
        EXPECT_TRUE(run.whole) << "level " << level;
        EXPECT_EQ(run.levelsDrawn, level);
        const Pixels ours = PixelsOf(drawn);
        EXPECT_EQ(FartherThanOnePixel(ours, disc), 0) << "level " << level;
        EXPECT_EQ(FartherThanOnePixel(disc, ours), 0) << "level " << level;
    }
}

// Deep figures whose levels stack within a hair of one another, or grow until they fill the
// picture: whole, holding every circle of their first levels (walked here), and within the ring
// their circles can reach, worked out here from the radii alone: level k's centres lie within
// S_k = Σ |r_j · (ratio − 1)| of the origin, so its outlines lie between |r_k| − S_k and |r_k| + S_k.
// 1.01 / 6 / 99 and 1.1 / 40 / 25 keep a million distinct centres a level for dozens of levels
// before their pictures settle; 1.1 / 100 / 99 and 1.001 / 300 / 99 keep more than the sweep draws,
// and their pictures are found circle by circle; so is 1.003 / 30 / 99, whose last few dozen pixels,
// at the edge of the hole, are grazed by circles far down and settled one by one. At −1.01 with two children every circle lies just
// outside its parent, nearly its size, and the centres spread along a line thousands of units long.
TEST(DeepCircles, StackedLevelsAreWholeAndWithinTheirRing)
{
    struct Deep {
        double ratio, count;
        int walked; // the levels walked here
        int level = 99;
    };
    for (const Deep& d :
         {Deep{1.001, 6, 7}, Deep{0.999, 6, 7}, Deep{1.1, 6, 7}, Deep{1.001, 3, 10}, Deep{-0.9, 3, 9}, Deep{1.01, 6, 7},
          Deep{1.1, 40, 3, 25}, Deep{1.1, 100, 2}, Deep{1.001, 300, 2}, Deep{-1.01, 2, 12}, Deep{1.003, 30, 3}}) {
        SCOPED_TRACE(::testing::Message() << d.ratio << " / " << d.count << " / " << d.level);
        Raster drawn(Side, Side, Background);
        const CircleResult run =
            RecursiveCircles().Draw(drawn, CircleParams{d.ratio, d.count, static_cast<double>(d.level)});
        EXPECT_TRUE(run.whole);
        EXPECT_EQ(run.levelsDrawn, d.level);
        const Pixels ours = PixelsOf(drawn);
        EXPECT_EQ(FartherThanOnePixel(PixelsOf(FullWalk(d.ratio, d.count, d.walked)), ours), 0);
        double inner = 200, outer = 200, spread = 0, radius = 200;
        for (int k = 1; k <= d.level; ++k) {
            const double child = radius / d.ratio;
            spread += std::fabs(child * (d.ratio - 1));
            radius = child;
            inner = std::min(inner, std::fabs(radius) - spread);
            outer = std::max(outer, std::fabs(radius) + spread);
        }
        int outside = 0;
        for (const auto& [x, y] : ours) {
            const double distance = std::hypot(x - 192.5, y - 192.5) / Unit;
            outside += distance < inner - 2 / Unit || distance > outer + 2 / Unit;
        }
        EXPECT_EQ(outside, 0);
    }
}

// A thousand children a circle or more, beyond 1 or below −1: the levels hold more distinct circles
// than the sweep can draw, and the deepest, under a pixel, mark their centre pixels. Every pixel
// that some circle can reach is inked, exactly, and whole: beyond 1 the outer disc, every circle
// lying inside it, but for a hole about the origin beyond 2, where the first offset (200 (q − 1) / q
// units at ratio q) is longer than all the deeper ones together and the circles keep at least
// 200 (q − 2) / q from the origin; below −1 the circles lie outside their parents and reach the
// whole area, but for a hole of 200 (p + 1)(p − 2) / (p (p − 1)) units at ratio −p beyond −2, the
// first offset less the others, the deepest circles' radii vanishing, and beyond −3 for what lies
// farther than all the offsets added up, 200 (p + 1) / (p − 1) units. At 1.08204 six squares just
// beyond the outer circle reach a five-thousandth of a pixel into the disc the deepest centres fill.
// A billion children draw what a million do.
TEST(DeepCircles, ThousandsOfChildrenBeyondOneInkEveryPixelTheyCanReach)
{
    for (const Figure& f :
         {Figure{1.1, 1e6, 99}, Figure{1.5, 1e6, 99}, Figure{2, 1e6, 99}, Figure{3, 1e6, 99}, Figure{5, 1e6, 99},
          Figure{-2, 1e6, 99}, Figure{-3, 1e6, 99}, Figure{-2, 1e9, 99}, Figure{1.1, 1e4, 99}, Figure{3, 1e4, 99},
          Figure{-3, 1000, 99}, Figure{-3, 1e4, 99}, Figure{-5, 1e5, 99}, Figure{-5, 1e6, 99}, Figure{2.5, 1e4, 99},
          Figure{2.5, 1e6, 99}, Figure{1.08204, 4e8, 99}, Figure{2, 1e9, 99}, Figure{5, 1e9, 99}}) {
        SCOPED_TRACE(::testing::Message() << f.ratio << " / " << f.count << " / " << f.level);
        const double smallest = 200 / std::pow(std::fabs(f.ratio), f.level) * Unit;
        const double p = std::fabs(f.ratio);
        const double hole = f.ratio > 2 ? 200 * (f.ratio - 2) / f.ratio
            : f.ratio < -2              ? 200 * (p + 1) * (p - 2) / (p * (p - 1))
                                        : 0.0;
        const double outer = f.ratio > 1 ? 200 : 200 * (p + 1) / (p - 1);
        Pixels expected;
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
                if (!BeyondOuterSamples(x, y, smallest, outer) && !(hole > 0 && WithinHole(x, y, hole, smallest)))
                    expected.insert({x, y});
        EXPECT_EQ(WholePixels(f), expected);
    }
}

// Ratio 0.5 with a billion children: every child, of radius 400, is centred 200 from its parent's
// centre and touches it from inside at the point of its own angle, so the children of the outer
// circle run round it and their outlines pass through every point from 200 to 600 units from the
// origin, which takes in the whole area outside the outer circle. Every deeper circle encloses its
// parent and so the outer circle: nothing falls inside it. The figure is the outer circle and
// everything of the area beyond it, at any level; 2000 children (walked here, their centres 0.55
// pixel apart) draw the same.
TEST(DeepCircles, ABillionEnclosingChildrenFillTheAreaBeyondTheOuterCircle)
{
    Pixels beyond;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            if (std::hypot(x - 192.5, y - 192.5) >= 200 * Unit)
                beyond.insert({x, y});
    Raster outline = FreshRaster();
    outline.DrawCircle(0, 0, 200, PaletteColour(0));
    const Pixels outer = PixelsOf(outline);
    beyond.insert(outer.begin(), outer.end());
    const Pixels walked = PixelsOf(FullWalk(0.5, 2000, 1));
    for (const double level : {1.0, 2.0, 99.0}) {
        SCOPED_TRACE(::testing::Message() << "level " << level);
        Raster drawn(Side, Side, Background);
        const CircleResult run = RecursiveCircles().Draw(drawn, CircleParams{0.5, 1e9, level});
        EXPECT_TRUE(run.whole) << run.reason;
        EXPECT_EQ(run.levelsDrawn, static_cast<int>(level));
        const Pixels ours = PixelsOf(drawn);
        EXPECT_GT(ours.size(), 50000u);
        EXPECT_EQ(FartherThanOnePixel(ours, beyond), 0);
        EXPECT_EQ(FartherThanOnePixel(beyond, ours), 0);
        EXPECT_EQ(FartherThanOnePixel(ours, walked), 0);
        EXPECT_EQ(FartherThanOnePixel(walked, ours), 0);
        // Nothing inside the outer circle but next to its outline.
        int inside = 0;
        for (const auto& [x, y] : ours)
            inside += std::hypot(x - 192.5, y - 192.5) < 200 * Unit - 1.5;
        EXPECT_EQ(inside, 0);
    }
}

// Between 0 and 1 every circle below the outer one encloses it, so no circle of the walk inks a
// pixel well inside the outer circle: an area with such a pixel open is never filled, and the search
// for the circles that would fill it is not begun; the sweep tries only the other open pixels
// against a level, and settles a circle that holds them all out of its outline's reach.
TEST(DeepCircles, EnclosingCirclesInkNothingWellInsideTheOuterCircle)
{
    Raster outline = FreshRaster();
    outline.DrawCircle(0, 0, 200, PaletteColour(0));
    const Pixels outer = PixelsOf(outline);
    const double centreC = outline.Grid().ToColumn(0);
    const double centreR = outline.Grid().ToRow(0);
    for (const Figure& f :
         {Figure{0.9, 6, 6}, Figure{0.5, 3, 9}, Figure{0.99, 20, 4}, Figure{0.7, 2, 14}, Figure{0.999, 40, 3}}) {
        SCOPED_TRACE(::testing::Message() << f.ratio << " / " << f.count << " / " << f.level);
        const Pixels walked = PixelsOf(FullWalk(f.ratio, f.count, f.level));
        EXPECT_GT(walked.size(), outer.size());
        int inside = 0;
        // Nor one that lies inside it more than three quarters of a pixel from its outline along its
        // row and along its column: an outline inks a pixel only where a sample on the pixel's row
        // or column rounds to it.
        int offTheSamples = 0;
        const double radius = 200 * Unit;
        for (const auto& [x, y] : walked) {
            if (outer.contains({x, y}))
                continue;
            inside += std::hypot(x - centreC, y - centreR) < radius - 1;
            const double dx = std::fabs(x - centreC);
            const double dy = std::fabs(y - centreR);
            offTheSamples += dx < radius && dy < radius && dx + 0.75 < std::sqrt(radius * radius - dy * dy) &&
                dy + 0.75 < std::sqrt(radius * radius - dx * dx);
        }
        EXPECT_EQ(inside, 0);
        EXPECT_EQ(offTheSamples, 0);
        // Nor one that lies between the outer circle's own samples on its column and on its row:
        // an enclosing circle's chord on a line holds the outer circle's, and rounding keeps the
        // order.
        int betweenSamples = 0;
        for (const auto& [x, y] : walked)
            betweenSamples += !outer.contains({x, y}) && BetweenOuterSamples(x, y);
        EXPECT_EQ(betweenSamples, 0);
        // Nor one beyond the samples of the circle about the origin that the deepest level reaches,
        // 2r − 200 for its radius r: every circle lies inside it.
        const double reach = 2 * 200 / std::pow(f.ratio, f.level) - 200;
        int beyondReach = 0;
        for (const auto& [x, y] : walked)
            beyondReach += BeyondOuterSamples(x, y, 1, reach);
        EXPECT_EQ(beyondReach, 0);
    }
}

// Beyond 1 every circle below the outer one lies inside it, so no outline inks a pixel beyond the
// outer circle's samples on its column and on its row, and a circle under a pixel marks its centre
// pixel only where a point of the outer disc rounds to it.
TEST(DeepCircles, EnclosedCirclesInkNothingBeyondTheOuterCircle)
{
    Raster outline = FreshRaster();
    outline.DrawCircle(0, 0, 200, PaletteColour(0));
    const Pixels outer = PixelsOf(outline);
    for (const Figure& f :
         {Figure{1.01, 6, 7}, Figure{1.1, 6, 7}, Figure{1.5, 3, 12}, Figure{3, 6, 8}, Figure{10, 20, 4}}) {
        SCOPED_TRACE(::testing::Message() << f.ratio << " / " << f.count << " / " << f.level);
        const double smallest = 200 / std::pow(f.ratio, f.level) * Unit;
        int beyond = 0;
        for (const auto& [x, y] : PixelsOf(FullWalk(f.ratio, f.count, f.level)))
            beyond += !outer.contains({x, y}) && BeyondOuterSamples(x, y, smallest);
        EXPECT_EQ(beyond, 0);
    }
}

// With hundreds of children a circle, or billions, circles just inside their parents ink every
// pixel of the outer disc and every pixel just beyond it that one can: the figure is every pixel
// but those beyond the outer circle, exactly, and whole.
TEST(DeepCircles, ManyEnclosedChildrenInkTheOuterDisc)
{
    for (const Figure& f : {Figure{1.01, 100, 99}, Figure{1.01, 1e9, 99}, Figure{1.01, 1000, 99}}) {
        SCOPED_TRACE(::testing::Message() << f.ratio << " / " << f.count << " / " << f.level);
        const double smallest = 200 / std::pow(f.ratio, f.level) * Unit;
        Pixels expected;
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
                if (!BeyondOuterSamples(x, y, smallest))
                    expected.insert({x, y});
        EXPECT_EQ(WholePixels(f), expected);
    }
}

// Many children a circle between 0 and 1 (hundreds, a billion, a million million) ink every pixel
// the outer circle's enclosing descendants can reach: the figure is the outer circle and every
// pixel neither between its samples nor beyond those of the circle the deepest level reaches, both
// on its column and its row, exactly, and whole.
TEST(DeepCircles, ManyEnclosingChildrenInkEveryPixelTheyCanReach)
{
    Raster outline = FreshRaster();
    outline.DrawCircle(0, 0, 200, PaletteColour(0));
    for (const Figure& f : {Figure{0.9, 300, 99}, Figure{0.99, 100, 99}, Figure{0.9, 1e9, 99}, Figure{0.5, 1e9, 99},
                            Figure{0.9, 1e12, 99}, Figure{0.99, 1e6, 99}, Figure{0.1, 5000, 99}, Figure{0.999, 300, 99},
                            Figure{0.999, 1e6, 99}, Figure{0.99, 1e6, 10}, Figure{0.5, 200, 99}, Figure{0.3, 256, 99},
                            Figure{0.1, 200, 99}}) {
        SCOPED_TRACE(::testing::Message() << f.ratio << " / " << f.count << " / " << f.level);
        const double reach = 2 * 200 / std::pow(f.ratio, f.level) - 200;
        Pixels expected = PixelsOf(outline);
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
                if (!BetweenOuterSamples(x, y) && !BeyondOuterSamples(x, y, 1, reach))
                    expected.insert({x, y});
        EXPECT_EQ(WholePixels(f), expected);
    }
}

// With dozens of children a circle, or a ratio near 1, the circles below the outer one ink the
// whole area beyond it within a few levels, and nothing deeper reaches inside it: the figure is the
// outer circle and everything of the area beyond it (as with a billion children at 0.5 above),
// whole, and it holds the walk of its first two levels. Hundreds of thousands of circles a level
// are left there, each holding every pixel still open well inside it.
TEST(DeepCircles, EnclosingCirclesThatFillTheAreaBeyondTheOuterCircleAreWhole)
{
    Raster outline = FreshRaster();
    outline.DrawCircle(0, 0, 200, PaletteColour(0));
    Pixels beyond = PixelsOf(outline);
    const double centreC = outline.Grid().ToColumn(0);
    const double centreR = outline.Grid().ToRow(0);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            if (std::hypot(x - centreC, y - centreR) >= 200 * Unit)
                beyond.insert({x, y});
    for (const Figure& f : {Figure{0.9, 100, 99}, Figure{0.95, 40, 99}, Figure{0.99, 6, 99}, Figure{0.95, 20, 99}}) {
        SCOPED_TRACE(::testing::Message() << f.ratio << " / " << f.count << " / " << f.level);
        const Pixels ours = WholePixels(f);
        EXPECT_EQ(FartherThanOnePixel(ours, beyond), 0);
        EXPECT_EQ(FartherThanOnePixel(beyond, ours), 0);
        const Pixels shallow = PixelsOf(FullWalk(f.ratio, f.count, 2));
        EXPECT_EQ(FartherThanOnePixel(shallow, ours), 0);
        int inside = 0;
        for (const auto& [x, y] : ours)
            inside += std::hypot(x - centreC, y - centreR) < 200 * Unit - 1.5;
        EXPECT_EQ(inside, 0);
    }
}

// Just below 1 with a quarter of a million children the circles reach every pixel beyond the outer
// circle up to 2r − 200 from the origin (r the deepest level's radius), whose outlines, in every
// direction at once, ink each pixel whose cross (its row and column through its middle, where the
// samples fall) comes within that reach, and no other: eight pixels near the diagonals reach it by
// two millionths of a unit.
TEST(DeepCircles, EnclosingCirclesInkEveryPixelWhoseCrossTheyReach)
{
    const Figure f{0.999231, 256507, 99};
    const double reach = (2 * 200 / std::pow(f.ratio, f.level) - 200) * Unit;
    Pixels expected;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            const double dx = std::fabs(x - 192.5), dy = std::fabs(y - 192.5);
            const double nearest =
                std::min(std::hypot(std::max(0.0, dx - 0.5), dy), std::hypot(dx, std::max(0.0, dy - 0.5)));
            if (!BetweenOuterSamples(x, y) && nearest <= reach)
                expected.insert({x, y});
        }
    EXPECT_EQ(WholePixels(f), expected);
}

// At −0.9 with three children the walk of twelve levels (above) already leaves no pixel of the area
// empty; deeper levels only add circles, so the figure of 99 levels is the whole area.
TEST(DeepCircles, GrowingCirclesThatFillTheAreaAtTwelveLevelsFillItAtNinetyNine)
{
    const Pixels twelve = PixelsOf(FullWalk(-0.9, 3, 12));
    ASSERT_EQ(twelve.size(), static_cast<std::size_t>(Side * Side));
    Raster drawn(Side, Side, Background);
    EXPECT_TRUE(RecursiveCircles().Draw(drawn, CircleParams{-0.9, 3, 99}).whole);
    EXPECT_EQ(PixelsOf(drawn).size(), static_cast<std::size_t>(Side * Side));
}

// Ratios between −1 and 0 grow every circle past its parent, and ratios just below −1 keep them
// nearly one size: no subtree settles, but deeper and deeper circles cross every pixel. On a small
// grid, the walk of three levels and the circles found below it, each replayed here from its path
// by the walk's arithmetic and cut where rounding could move its outline, ink every pixel: the
// figure's picture is the full area. So at the window's size below a walk of ten levels at −1.01
// with three children, whose lower rows only the mirror images of circles found for the upper ones
// reach.
TEST(DeepCircles, CirclesFoundBelowAShallowWalkAreTheWalksOwnAndInkEveryPixel)
{
    struct Case {
        Figure figure;
        int side;
        int shallow;
        double walked; // the most of the area the shallow walk inks
    };
    for (const Case& c :
         {Case{{-0.5, 6, 99}, 64, 3, 0.5}, Case{{-0.3, 6, 99}, 64, 3, 0.5}, Case{{-0.999, 6, 99}, 64, 3, 0.5},
          Case{{-1.001, 6, 99}, 64, 3, 0.5}, Case{{-1.01, 6, 99}, 64, 3, 0.5}, Case{{-1.01, 3, 99}, Side, 10, 0.8}}) {
        const Figure& f = c.figure;
        SCOPED_TRACE(::testing::Message() << f.ratio << " / " << f.count << " / " << f.level << " on " << c.side);
        const double unit = c.side / 440.0;
        const auto withinPrecision = [&](double x, double y, double r) {
            return std::isfinite(x) && std::isfinite(y) && std::isfinite(r) &&
                (std::fabs(x) + std::fabs(y) + std::fabs(r)) * 16 * std::numeric_limits<double>::epsilon() * unit <=
                0.05;
        };
        Raster picture(c.side, c.side, Background);
        picture.SetScale(-220, 220, 220, -220);
        RecursiveCircles().Walk(f.ratio, f.count, c.shallow,
                                [&](double x, double y, double r) { picture.DrawCircle(x, y, r, PaletteColour(0)); });
        BitGrid drawn(c.side, c.side);
        for (const auto& [x, y] : PixelsOf(picture))
            drawn.Set(x, y);
        ASSERT_LT(static_cast<double>(drawn.Count()), c.walked * c.side * c.side);

        const FillingRun fill = FillOpenPixels(picture.Grid(), f.ratio, f.count, c.shallow, f.level, drawn,
                                               withinPrecision, 1000.0 * c.side * c.side);
        EXPECT_TRUE(fill.full);
        for (const PathCircle& circle : fill.circles) {
            ASSERT_GT(circle.path.size(), static_cast<std::size_t>(c.shallow));
            ASSERT_LE(circle.path.size(), static_cast<std::size_t>(f.level));
            double x = 0, y = 0, radius = 200;
            for (const ChildNumber m : circle.path) {
                ASSERT_GE(m, 1);
                ASSERT_LE(m, f.count);
                radius = radius / f.ratio;
                const double angle = m == 1 ? 0.0 : (2 * 3.14159) / f.count * (m - 1);
                x = (radius * (f.ratio - 1)) * std::cos(angle) + x;
                y = (radius * (f.ratio - 1)) * std::sin(angle) + y;
                ASSERT_TRUE(withinPrecision(x, y, radius));
            }
            EXPECT_EQ(circle.x, x);
            EXPECT_EQ(circle.y, y);
            EXPECT_EQ(circle.radius, radius);
            picture.DrawCircle(x, y, radius, PaletteColour(0));
        }
        EXPECT_EQ(PixelsOf(picture).size(), static_cast<std::size_t>(c.side * c.side));
    }
}

// Drawn whole, on the small grid and at the window's size: the full area, and nothing to say.
TEST(DeepCircles, GrowingCirclesAreDrawnWholeAsTheFullArea)
{
    struct Sized {
        Figure figure;
        int side;
    };
    for (const Sized& s :
         {Sized{{-0.5, 6, 99}, 64}, Sized{{-0.999, 6, 99}, 64}, Sized{{-1.001, 6, 99}, 64}, Sized{{-0.1, 100, 99}, 64},
          Sized{{-0.5, 6, 99}, Side}, Sized{{-0.5, 300, 99}, Side}, Sized{{-0.1, 1000, 99}, Side},
          Sized{{-0.9, 1e9, 99}, Side}, Sized{{-1.5, 300, 99}, Side}, Sized{{-1.01, 1e6, 99}, Side},
          Sized{{-0.01, 300, 99}, Side}, Sized{{-0.2, 300, 99}, Side}, Sized{{-0.01, 1e4, 99}, Side},
          Sized{{-1.01, 3, 99}, Side}, Sized{{-0.0003, 3e4, 99}, Side}}) {
        const Figure& f = s.figure;
        SCOPED_TRACE(::testing::Message() << f.ratio << " / " << f.count << " / " << f.level << " on " << s.side);
        Raster drawn(s.side, s.side, Background);
        const CircleResult run =
            RecursiveCircles().Draw(drawn, CircleParams{f.ratio, f.count, static_cast<double>(f.level)});
        EXPECT_TRUE(run.whole) << run.reason;
        EXPECT_EQ(run.levelsDrawn, f.level);
        EXPECT_TRUE(run.reason.empty());
        EXPECT_EQ(PixelsOf(drawn).size(), static_cast<std::size_t>(s.side * s.side));
    }
}

// The walk's circles that can reach the area, found by their paths below a shallow walk. With the
// rounding cut moved up to a few hundred thousand circles (at a value of |x| + |y| + |r| that cuts
// some circles of a level and not others), the walk can be run in full on a small grid: every
// circle it draws that inks a pixel is among those found, each found circle replays from its path
// by the walk's arithmetic, and the shallow walk and the circles found draw the walk's picture.
TEST(DeepCircles, CirclesThatReachTheAreaAreEveryCircleOfTheWalkThatInksIt)
{
    constexpr int Small = 32;
    constexpr int Shallow = 2;
    for (const Figure& f : {Figure{-0.1, 6, 6}, Figure{-0.2, 6, 6}, Figure{-0.5, 3, 10}, Figure{-0.5, 2, 16},
                            Figure{-0.5, 6, 6}, Figure{-0.2, 20, 4}, Figure{-0.05, 30, 3}, Figure{-0.1, 12, 5}}) {
        // f.level: the level whose circles the cut splits, the figure itself has 99.
        SCOPED_TRACE(::testing::Message() << f.ratio << " / " << f.count << " cut at level " << f.level);
        const double limit = 2.5 * 200 / std::pow(std::fabs(f.ratio), f.level);
        const auto withinCut = [&](double x, double y, double r) {
            return std::fabs(x) + std::fabs(y) + std::fabs(r) <= limit;
        };
        Raster walked(Small, Small, Background);
        walked.SetScale(-220, 220, 220, -220);
        const PixelGrid& grid = walked.Grid();
        RecursiveCircles figure;
        std::set<std::vector<ChildNumber>> inking;
        int deepest = 0;
        figure.Walk(
            f.ratio, f.count, 99, [&](double x, double y, double r) { walked.DrawCircle(x, y, r, PaletteColour(0)); },
            [&](int level, double x, double y, double r) {
                if (!withinCut(x, y, r))
                    return CircleVerdict::Settled;
                int pixels = 0;
                ForEachCirclePixel(grid.ToColumn(x), grid.ToRow(y), std::fabs(r * grid.UnitX()), Small, Small,
                                   [&](int, int) { ++pixels; });
                if (level > Shallow && pixels > 0) {
                    std::vector<ChildNumber> path;
                    for (int row = 1; row <= level; ++row)
                        path.push_back(figure.ChildCount(row));
                    inking.insert(path);
                    deepest = std::max(deepest, level);
                }
                return CircleVerdict::Walk;
            });
        ASSERT_FALSE(inking.empty());
        EXPECT_GE(deepest, f.level - 1);

        const ReachingRun reached =
            FindReachingCircles(grid, f.ratio, f.count, Shallow, 99, withinCut, 1000.0 * Small * Small);
        ASSERT_TRUE(reached.complete);
        Raster drawn(Small, Small, Background);
        drawn.SetScale(-220, 220, 220, -220);
        RecursiveCircles().Walk(f.ratio, f.count, Shallow,
                                [&](double x, double y, double r) { drawn.DrawCircle(x, y, r, PaletteColour(0)); });
        std::set<std::vector<ChildNumber>> found;
        for (const PathCircle& circle : reached.circles) {
            ASSERT_GT(circle.path.size(), static_cast<std::size_t>(Shallow));
            double x = 0, y = 0, radius = 200;
            for (const ChildNumber m : circle.path) {
                ASSERT_GE(m, 1);
                ASSERT_LE(m, std::max(f.count, 1.0));
                radius = radius / f.ratio;
                const double angle = m == 1 ? 0.0 : (2 * 3.14159) / f.count * (m - 1);
                x = (radius * (f.ratio - 1)) * std::cos(angle) + x;
                y = (radius * (f.ratio - 1)) * std::sin(angle) + y;
                ASSERT_TRUE(withinCut(x, y, radius));
            }
            EXPECT_EQ(circle.x, x);
            EXPECT_EQ(circle.y, y);
            EXPECT_EQ(circle.radius, radius);
            EXPECT_TRUE(found.insert(circle.path).second) << "found twice";
            drawn.DrawCircle(x, y, radius, PaletteColour(0));
        }
        for (const std::vector<ChildNumber>& path : inking)
            EXPECT_TRUE(found.contains(path)) << "an inking circle of level " << path.size() << " not found";
        EXPECT_EQ(PixelsOf(drawn), PixelsOf(walked));
    }
}

// At −0.001 with two thousand children the circles that cross the picture are nearly straight lines,
// some half a million of them within three levels (rounding places no deeper one), and they leave
// a few pixels about the origin open: the search that fills open pixels stops there, and the
// circles that can reach the box about those few settle them. The picture is that of the first
// level and every circle that can reach the area, all of them listed. So is that of −0.0001 with ten
// thousand children, whose open pixels take a look at some 300,000 circles that can reach them.
TEST(DeepCircles, OpenPixelsThatTheFillingLeavesAreSettledByTheCirclesThatReachThem)
{
    for (const Figure& f : {Figure{-0.001, 2000, 99}, Figure{-0.0001, 10000, 99}}) {
        SCOPED_TRACE(::testing::Message() << f.ratio << " / " << f.count << " / " << f.level);
        const Pixels ours = WholePixels(f);
        Raster listed = FreshRaster();
        RecursiveCircles().Walk(f.ratio, f.count, 1,
                                [&](double x, double y, double r) { listed.DrawCircle(x, y, r, PaletteColour(0)); });
        const auto withinPrecision = [](double x, double y, double r) {
            return (std::fabs(x) + std::fabs(y) + std::fabs(r)) * 16 * std::numeric_limits<double>::epsilon() * Unit <=
                0.05;
        };
        const ReachingRun reached =
            FindReachingCircles(listed.Grid(), f.ratio, f.count, 1, f.level, withinPrecision, 1e10);
        ASSERT_TRUE(reached.complete);
        EXPECT_GT(reached.circles.size(), std::size_t{100000});
        for (const PathCircle& circle : reached.circles)
            listed.DrawCircle(circle.x, circle.y, circle.radius, PaletteColour(0));
        const Pixels all = PixelsOf(listed);
        EXPECT_EQ(ours, all);
        EXPECT_GT(all.size(), static_cast<std::size_t>(Side * Side) - 200);
        EXPECT_LT(all.size(), static_cast<std::size_t>(Side * Side));
    }
}

// Ratios within a few millionths of 0 grow every circle some hundred thousandfold a level: rounding
// places no circle below level 1, whose hundreds of thousands of circles, touching the outer one from
// outside, cross the picture as nearly straight lines, too many to walk within the bounds. No circle
// inks a pixel inside the outer circle, and the figure is its first level, drawn whole.
TEST(DeepCircles, CirclesThatRoundingStopsAfterOneLevelAreTheFirstLevel)
{
    for (const Figure& f : {Figure{-2e-6, 1e5, 99}, Figure{-3e-6, 2e5, 99}}) {
        SCOPED_TRACE(::testing::Message() << f.ratio << " / " << f.count << " / " << f.level);
        const Pixels ours = WholePixels(f);
        Raster first = FreshRaster();
        RecursiveCircles().Walk(f.ratio, f.count, 1,
                                [&](double x, double y, double r) { first.DrawCircle(x, y, r, PaletteColour(0)); });
        EXPECT_EQ(ours, PixelsOf(first));
    }
}

// At −5e-6 the level-2 circles are some 8e12 units across, and rounding leaves the place known only
// of those whose centres lie within a hundredth of a radian or so of the axes (the walk passes over
// the others); at −4.99e-6 within a few thousandths. Those still cross the outer disc everywhere: a
// child and its parent a few thousandths of a radian apart make an outline that sweeps across the
// disc as a nearly straight line, the farther from its tangent point the wider the angle. With two
// million children either figure is the full area; here every ninth pixel inside the outer circle
// is shown inked by such a circle, found by trying the children about each axis one by one (the
// parent on the axis and every last child near it, or the last child on the axis and every parent
// near it), placed by the walk's arithmetic.
TEST(DeepCircles, CirclesThatRoundingKeepsNearTheAxesCrossTheOuterDisc)
{
    for (const Figure& f : {Figure{-5e-6, 2e6, 99}, Figure{-4.99e-6, 2e6, 99}}) {
        SCOPED_TRACE(::testing::Message() << f.ratio << " / " << f.count << " / " << f.level);
        EXPECT_EQ(WholePixels(f).size(), static_cast<std::size_t>(Side * Side));
        const Raster raster = FreshRaster();
        const PixelGrid& grid = raster.Grid();
        const double step = 2 * 3.14159 / f.count;
        const double r1 = 200 / f.ratio, r2 = r1 / f.ratio;
        const auto direction = [&](double m) {
            const double n = m < 0 ? m + f.count : m; // from 0
            const double angle = n == 0 ? 0.0 : step * n;
            return std::pair{std::cos(angle), std::sin(angle)};
        };
        const auto inks = [&](double parent, double last, int column, int row) {
            const auto [c1, s1] = direction(parent);
            const auto [c2, s2] = direction(last);
            const double x = (r2 * (f.ratio - 1)) * c2 + (r1 * (f.ratio - 1)) * c1;
            const double y = (r2 * (f.ratio - 1)) * s2 + (r1 * (f.ratio - 1)) * s1;
            const bool placed =
                (std::fabs(x) + std::fabs(y) + std::fabs(r2)) * 16 * std::numeric_limits<double>::epsilon() * Unit <=
                0.05;
            return placed &&
                CircleInksPixel(grid.ToColumn(x), grid.ToRow(y), std::fabs(r2 * grid.UnitX()), Side, Side, column, row);
        };
        const auto inked = [&](int column, int row) {
            for (const double axis : {0.0, 0.25, 0.5, 0.75}) {
                const double on = std::round(axis * f.count);
                for (double m = on - 2500; m <= on + 2500; ++m)
                    if (inks(on, m, column, row) || inks(m, on, column, row))
                        return true;
            }
            return false;
        };
        int tried = 0;
        for (int row = 0; row < Side; row += 9)
            for (int column = 0; column < Side; column += 9)
                if (std::hypot(column - 192, row - 192) < 200 * Unit - 2) {
                    ++tried;
                    EXPECT_TRUE(inked(column, row)) << column << ", " << row;
                }
        EXPECT_GT(tried, 1000);
    }
}

// Each pixel a shallow walk leaves open, settled on its own: beyond ±1 the offsets below a circle add
// up to a finite length, and the search below the circles whose subtrees can reach the pixel either
// finds one that inks it or shows that none does. Where the walk can be run in full, the shallow walk
// and the circles found draw its picture pixel for pixel (a bound too tight leaves a pixel open that
// a circle inks), and every circle found replays from its path by the walk's arithmetic.
TEST(DeepCircles, EachOpenPixelIsInkedByACircleFoundOrByNone)
{
    constexpr int Shallow = 2;
    for (const Figure& f :
         {Figure{-2.2, 12, 6}, Figure{-2.5, 10, 6}, Figure{-3, 8, 7}, Figure{1.5, 6, 8}, Figure{2.5, 7, 7},
          Figure{-1.1, 2.5, 12}, Figure{1.01, 6, 7}, Figure{1.02, 10, 5}, Figure{1.005, 12, 5}}) {
        SCOPED_TRACE(::testing::Message() << f.ratio << " / " << f.count << " / " << f.level);
        const auto drawOn = [](Raster& raster) {
            return [&raster](double x, double y, double r) { raster.DrawCircle(x, y, r, PaletteColour(0)); };
        };
        Raster walked = FreshRaster();
        RecursiveCircles().Walk(f.ratio, f.count, f.level, drawOn(walked));
        Raster picture = FreshRaster();
        RecursiveCircles().Walk(f.ratio, f.count, Shallow, drawOn(picture));
        BitGrid drawn(Side, Side);
        for (const auto& [x, y] : PixelsOf(picture))
            drawn.Set(x, y);
        const ReachingRun settled = SettleOpenPixels(
            picture.Grid(), f.ratio, f.count, Shallow, f.level, [](double, double, double) { return true; }, 1e12,
            drawn);
        ASSERT_TRUE(settled.complete);
        for (const PathCircle& circle : settled.circles) {
            ASSERT_GT(circle.path.size(), static_cast<std::size_t>(Shallow));
            double x = 0, y = 0, radius = 200;
            for (const ChildNumber m : circle.path) {
                radius = radius / f.ratio;
                const double angle = m == 1 ? 0.0 : (2 * 3.14159) / f.count * (m - 1);
                x = (radius * (f.ratio - 1)) * std::cos(angle) + x;
                y = (radius * (f.ratio - 1)) * std::sin(angle) + y;
            }
            EXPECT_EQ(circle.x, x);
            EXPECT_EQ(circle.y, y);
            EXPECT_EQ(circle.radius, radius);
            picture.DrawCircle(x, y, radius, PaletteColour(0));
        }
        EXPECT_EQ(PixelsOf(picture), PixelsOf(walked));
        EXPECT_EQ(drawn.Count(), PixelsOf(walked).size());
    }
}

// Ratios −0.1 and −0.2 grow every circle tenfold or fivefold a level, so that rounding leaves a
// dozen levels or so of circles whose outlines can be placed, and few of those cross the picture;
// with two or three children a circle, ratio −0.5 leaves some thirty-five. Drawn whole at the
// window's size: the shallow walk and what the deeper circles add to it (at −0.1 and −0.2 nothing:
// the circles that cross the picture touch a shallower circle of their branch where they cross it
// and, far larger, keep within a pixel of its outline), far from the full area, and nothing to say.
TEST(DeepCircles, GrowingCirclesThatCrossTheAreaHereAndThereAreDrawnWhole)
{
    for (const Figure& f : {Figure{-0.1, 6, 99}, Figure{-0.2, 6, 99}, Figure{-0.5, 3, 99}, Figure{-0.5, 2, 99}}) {
        SCOPED_TRACE(::testing::Message() << f.ratio << " / " << f.count << " / " << f.level);
        Raster drawn(Side, Side, Background);
        const CircleResult run =
            RecursiveCircles().Draw(drawn, CircleParams{f.ratio, f.count, static_cast<double>(f.level)});
        EXPECT_TRUE(run.whole) << run.reason;
        EXPECT_TRUE(run.reason.empty());
        EXPECT_EQ(run.levelsDrawn, 99);
        Raster shallow = FreshRaster();
        RecursiveCircles().Walk(f.ratio, f.count, 4,
                                [&](double x, double y, double r) { shallow.DrawCircle(x, y, r, PaletteColour(0)); });
        const Pixels picture = PixelsOf(drawn);
        const Pixels walked = PixelsOf(shallow);
        EXPECT_TRUE(std::includes(picture.begin(), picture.end(), walked.begin(), walked.end()));
        if (f.count < 6) {
            EXPECT_GT(picture.size(), walked.size());
        }
        EXPECT_LT(picture.size(), static_cast<std::size_t>(Side * Side / 4));
    }
}

// Three hundred children a circle at ratio −2.2: the levels hold more distinct circles than the
// sweep can draw within its bounds, and a dozen pixels at the edge of the hole about the origin,
// whose squares reach a few thousandths of a unit past it, are inked by no circle the searches by
// path find: each is settled on its own. Drawn whole: the walk of two levels and what lies below,
// nothing inside the hole (at ratio −p every outline keeps 200 (p + 1)(p − 2) / (p (p − 1)) from the
// origin), and nothing to say.
TEST(DeepCircles, PixelsThatNoSearchInksAreSettledOneByOne)
{
    Raster drawn(Side, Side, Background);
    const CircleResult run = RecursiveCircles().Draw(drawn, CircleParams{-2.2, 300, 99});
    EXPECT_TRUE(run.whole) << run.reason;
    EXPECT_TRUE(run.reason.empty());
    EXPECT_EQ(run.levelsDrawn, 99);
    Raster shallow = FreshRaster();
    RecursiveCircles().Walk(-2.2, 300, 2,
                            [&](double x, double y, double r) { shallow.DrawCircle(x, y, r, PaletteColour(0)); });
    const Pixels picture = PixelsOf(drawn);
    const Pixels walked = PixelsOf(shallow);
    EXPECT_TRUE(std::includes(picture.begin(), picture.end(), walked.begin(), walked.end()));
    EXPECT_GT(picture.size(), walked.size());
    const double p = 2.2;
    const double hole = 200 * (p + 1) * (p - 2) / (p * (p - 1)) * Unit;
    const double centre = Side / 2.0;
    for (const auto& [x, y] : picture)
        EXPECT_GE(std::hypot(std::fabs(x - centre) + 0.5, std::fabs(y - centre) + 0.5), hole) << x << ", " << y;
}

// Ratio −1.0002 with three children: the circles barely shrink, and the levels hold more distinct
// circles than can be drawn within the bounds, and pixels that no search settles. The figure is
// drawn to one depth on every branch, and says so.
TEST(DeepCircles, WhatCannotBeDrawnWholeIsDrawnToOneDepthOnEveryBranch)
{
    RecursiveCircles figure;
    Raster drawn(Side, Side, Background);
    const CircleResult run = figure.Draw(drawn, CircleParams{-1.0002, 3, 99});
    EXPECT_FALSE(run.whole);
    EXPECT_LT(run.levelsDrawn, 99);
    EXPECT_NE(
        run.reason.find(std::to_string(run.levelsDrawn) + (run.levelsDrawn == 1 ? " level deep" : " levels deep")),
        std::string::npos)
        << run.reason;
    // The picture is the full walk of that depth.
    Raster shallow = FreshRaster();
    RecursiveCircles().Walk(-1.0002, 3, run.levelsDrawn,
                            [&](double x, double y, double r) { shallow.DrawCircle(x, y, r, PaletteColour(0)); });
    EXPECT_EQ(PixelsOf(drawn), PixelsOf(shallow));
    for (int row = 0; row < CircleRows; ++row)
        ASSERT_EQ(figure.ChildCount(row), 0) << "row " << row;
}

} // namespace
} // namespace morvanes
