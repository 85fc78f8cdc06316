// Deep Koch and dragon curves on a canvas with pixels: the walk settles whole subtrees by their
// pixels, and the picture must be the full walk's, pixel for pixel, wherever the full walk can be
// run; beyond that it must agree with the limit curve computed here independently.

#include "core/raster/Raster.h"
#include "core/subdivision/DragonCurve.h"
#include "core/subdivision/KochCurve.h"
#include "support/InkPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace morvanes {
namespace {

constexpr Colour Background = MakeColour(240, 240, 240);
constexpr int Side = 385;

Raster FreshRaster() { return Raster(Side, Side, Background); }

int CountDifferences(const Raster& a, const Raster& b)
{
    int differences = 0;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            differences += a.Pixel(x, y) != b.Pixel(x, y);
    return differences;
}

int CountInk(const Raster& raster)
{
    int ink = 0;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            ink += raster.Pixel(x, y) != Background;
    return ink;
}

// Every leaf drawn, as the curve is defined: the reference the settled walk must match. The dragon
// draws its leaves from the current point, the snowflake as whole lines.
template <class Curve>
Raster FullWalk(int level, double x1, double y1, double x2, double y2)
{
    Raster raster = FreshRaster();
    raster.SetScale(x1, y1, x2, y2);
    Curve().Walk(
        level, [&](double x, double y) { raster.PlotPoint(x, y, PaletteColour(0)); },
        [&](double startX, double startY, double endX, double endY) {
            if constexpr (std::is_same_v<Curve, DragonCurve>)
                raster.DrawLineTo(endX, endY, PaletteColour(0));
            else
                raster.DrawLine(startX, startY, endX, endY, PaletteColour(0));
        });
    return raster;
}

Raster FullDragon(int level) { return FullWalk<DragonCurve>(level, 40, 400, 440, 0); }
Raster FullKoch(int level) { return FullWalk<KochCurve>(level, 120, 400, 520, 0); }

TEST(DeepCurves, ReachBoxesHoldEverySubtree)
{
    // Dragon, on a grid of one pixel per unit: the box around a segment's subtree holds every
    // vertex of a deep walk of it, and no more than a hair beyond the furthest of them. Level 16
    // comes within 100 / √2^16 of the limit curve.
    PixelGrid grid(1000, 1000);
    grid.SetScale(0, 0, 1000, 1000);
    for (const int position : {0, 1}) {
        const PixelBox box = DragonReachInPixels(grid, position, 400, 500, 500, 500);
        DragonEngine dragon;
        double lowX = 400, highX = 400, lowY = 500, highY = 500;
        // The walk gives row 0 the selector's position 0; a first child (position 1) folds the other way.
        dragon.Subdivide(
            400, 500, 500, 500, 16, DragonChildren,
            [&](int p) -> const DragonGenerator& { return DragonFold(p == 0 ? position : p); },
            [&](double, double, double x2, double y2) {
                lowX = std::min(lowX, x2);
                highX = std::max(highX, x2);
                lowY = std::min(lowY, y2);
                highY = std::max(highY, y2);
            });
        EXPECT_LE(box.LowC, lowX) << position;
        EXPECT_GE(box.HighC, highX) << position;
        EXPECT_LE(box.LowR, lowY) << position;
        EXPECT_GE(box.HighR, highY) << position;
        EXPECT_GT(box.LowC, lowX - 1) << position;
        EXPECT_LT(box.HighC, highX + 1) << position;
        EXPECT_GT(box.LowR, lowY - 1) << position;
        EXPECT_LT(box.HighR, highY + 1) << position;
    }

    // Koch: the bumps point left only, and the tip's subtree rises 0.2886 / (1 − 0.17) at most.
    EXPECT_NEAR(KochReach.X0, 0, 1e-6);
    EXPECT_NEAR(KochReach.X1, 1, 1e-6);
    EXPECT_NEAR(KochReach.Y0, 0, 1e-6);
    EXPECT_NEAR(KochReach.Y1, 0.2886 / (1 - 0.17), 1e-6);

    // Every vertex of a deep walk of the unit segment lies in its box (in the segment's frame).
    KochEngine koch;
    double lowest = 0, highest = 0;
    koch.Subdivide(0, 0, 1, 0, 7, KochChildren, KochSelector, [&](double x1, double y1, double, double) {
        EXPECT_GE(x1, KochReach.X0);
        EXPECT_LE(x1, KochReach.X1);
        lowest = std::min(lowest, y1);
        highest = std::max(highest, y1);
    });
    EXPECT_GE(lowest, KochReach.Y0);
    EXPECT_LE(highest, KochReach.Y1);
    EXPECT_NEAR(highest, 0.2886, 1e-12); // the tip of the first bump is the highest point
    EXPECT_LT(KochReach.Y1, 0.5);        // well inside the circle on the segment as diameter
}

TEST(DeepCurves, DragonIsTheFullWalksPictureAtEveryLevelItCanBeWalked)
{
    for (int level = 0; level <= 22; ++level) {
        const Raster full = FullDragon(level);
        Raster settled = FreshRaster();
        DragonCurve().Draw(settled, DragonParams{static_cast<double>(level)});
        ASSERT_EQ(CountDifferences(settled, full), 0) << "level " << level;
        EXPECT_EQ(settled.CurrentX(), full.CurrentX()) << "level " << level;
        EXPECT_EQ(settled.CurrentY(), full.CurrentY()) << "level " << level;
    }
}

TEST(DeepCurves, KochIsTheFullWalksPicture)
{
    for (int level : {0, 4, 7, 10}) {
        const Raster full = FullKoch(level);
        Raster settled = FreshRaster();
        KochCurve().Draw(settled, KochParams{level});
        EXPECT_EQ(CountDifferences(settled, full), 0) << "level " << level;
        EXPECT_GT(CountInk(settled), 300) << "level " << level;
    }
}

// The dragon's vertices by paper folding: the path of level L turns at its k-th joint by the bit
// above the lowest set bit of k (folding the strip in half L times), except at the middle joint,
// which is the initial segment's own fold; each piece is 250 / √2^L long, starting from (100, 250).
// The first piece is the first child of first children: the initial segment folds to the right
// (−45°), every first child after it to the left (+45° each).
std::vector<std::complex<double>> FoldedDragon(int level)
{
    const double length = 250 / std::pow(std::sqrt(2.0), level);
    std::complex<double> point(100, 250);
    const double quarter = std::atan(1.0); // 45°
    std::complex<double> direction = std::polar(length, level == 0 ? 0.0 : (level - 2) * quarter);
    std::vector<std::complex<double>> points{point};
    const long long pieces = 1LL << level;
    for (long long k = 1; k <= pieces; ++k) {
        point += direction;
        points.push_back(point);
        const long long lowest = k & -k;
        const bool left = k == pieces / 2 || (k & (lowest << 1)) != 0;
        direction *= left ? std::complex<double>(0, 1) : std::complex<double>(0, -1);
    }
    return points;
}

using testing::FartherThanOnePixel;
testing::PixelSet PixelsOf(const Raster& raster) { return testing::InkPixels(raster); }

TEST(DeepCurves, FoldedDragonIsTheCurveTheWalkDraws)
{
    // The independent construction agrees with the walk's own vertices at a small level.
    for (int level : {1, 2, 5, 9}) {
        const auto folded = FoldedDragon(level);
        std::vector<std::complex<double>> walked{{100, 250}};
        DragonCurve().Walk(level, NoAction{},
                           [&](double, double, double x2, double y2) { walked.emplace_back(x2, y2); });
        ASSERT_EQ(folded.size(), walked.size());
        for (std::size_t i = 0; i < folded.size(); ++i)
            ASSERT_NEAR(std::abs(folded[i] - walked[i]), 0, 1e-9) << "level " << level << " vertex " << i;
    }
}

TEST(DeepCurves, DeepDragonIsTheLimitCurveWithinAPixel)
{
    // Level 20's vertices lie within 1.21 × 0.24 units of the limit curve; rasterised with the same
    // mapping they stand for the limit to well within a pixel.
    Raster limit = FreshRaster();
    limit.SetScale(40, 400, 440, 0);
    const auto vertices = FoldedDragon(20);
    for (std::size_t i = 1; i < vertices.size(); ++i)
        limit.DrawLine(vertices[i - 1].real(), vertices[i - 1].imag(), vertices[i].real(), vertices[i].imag(), 0);
    const auto reference = PixelsOf(limit);

    for (int level : {30, 100}) {
        Raster deep = FreshRaster();
        DragonCurve().Draw(deep, DragonParams{static_cast<double>(level)});
        const auto drawn = PixelsOf(deep);
        EXPECT_GT(drawn.size(), 10000u) << "level " << level;
        EXPECT_EQ(FartherThanOnePixel(drawn, reference), 0) << "level " << level;
        EXPECT_EQ(FartherThanOnePixel(reference, drawn), 0) << "level " << level;
    }
}

TEST(DeepCurves, DeepDragonEndsWhereTheWalkWould)
{
    // The walk's last leaf is the last child of the last child of …: its end by the walk's own
    // arithmetic, written out here.
    for (int level : {24, 60, 100}) {
        double startX = 100, startY = 250, endX = 350, endY = 250;
        for (int k = 1; k <= level; ++k) {
            const double dx = endX - startX, dy = endY - startY;
            const double x = startX, y = startY;
            // Second child of a segment folded by RightFold (its position, 0 or 2, is even).
            startX = x + (dx * 0.5 - dy * -0.5);
            startY = y + (dx * -0.5 + dy * 0.5);
            endX = x + (dx * 1 - dy * 0);
            endY = y + (dx * 0 + dy * 1);
        }
        Raster deep = FreshRaster();
        DragonCurve().Draw(deep, DragonParams{static_cast<double>(level)});
        EXPECT_EQ(deep.CurrentX(), endX) << "level " << level;
        EXPECT_EQ(deep.CurrentY(), endY) << "level " << level;
    }
}

} // namespace
} // namespace morvanes
