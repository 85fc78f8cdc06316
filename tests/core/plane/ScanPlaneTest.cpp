#include "core/plane/ScanPlane.h"

#include "core/raster/Raster.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace morvanes {
namespace {

using testing::Call;
using testing::Op;
using testing::RecordingCanvas;

constexpr PlaneRange MandelbrotView{-2.0, 1.0, -1.5, 1.5};

std::vector<std::pair<double, double>> GridPoints(const PlaneRange& range)
{
    std::vector<std::pair<double, double>> points;
    ScanGrid(range, [&](double re, double im) { points.emplace_back(re, im); });
    return points;
}

Call Plot(double re, double im, PaletteIndex index) { return {Op::PlotPoint, {re, -im}, PaletteColour(index)}; }

class ScanPlaneTest : public ::testing::Test {
protected:
    RecordingCanvas canvas;

    // Every argument handed to the canvas is finite and every plotted colour is one of entries 1 … 15.
    void ExpectCleanCalls() const
    {
        std::set<Colour> allowed;
        for (int i = 1; i <= 15; ++i)
            allowed.insert(PaletteColour(i));
        for (const Call& call : canvas.calls) {
            for (double arg : call.args) {
                ASSERT_TRUE(std::isfinite(arg)) << call;
            }
            if (call.op == Op::PlotPoint) {
                ASSERT_TRUE(allowed.contains(call.colour)) << call;
            }
        }
    }
};

TEST(PassPaletteIndex, SkipsBlack)
{
    const std::pair<int, PaletteIndex> cases[] = {{1, 2},   {2, 3},  {14, 15}, {15, 1},  {16, 2},
                                                  {29, 15}, {30, 1}, {99, 10}, {100, 11}};
    for (const auto& [n, index] : cases)
        EXPECT_EQ(PassPaletteIndex(n), index) << "n = " << n;
}

TEST_F(ScanPlaneTest, ClearsScalesThenPlotsColumnByColumnAtReMinusIm)
{
    const PlaneRange range{-2.0, 1.0, -1.5, 1.5};
    ScanPlane(
        range, [](double, double) { return 1; }, canvas);

    ASSERT_GE(canvas.calls.size(), 4u);
    EXPECT_EQ(canvas.calls[0], (Call{Op::Clear, {}}));
    EXPECT_EQ(canvas.calls[1], (Call{Op::SetScale, {-2.0, -1.5, 1.0, 1.5}}));
    const double step = 3.0 / 405.0;
    EXPECT_EQ(canvas.calls[2], Plot(-2.0, -1.5, 2));
    EXPECT_EQ(canvas.calls[3], Plot(-2.0, -1.5 + step, 2));
    // 406 columns of 406 rows; the second column starts again at the bottom row.
    ASSERT_EQ(canvas.calls.size(), 2u + 406u * 406u);
    EXPECT_EQ(canvas.calls[2 + 406], Plot(-2.0 + step, -1.5, 2));
    EXPECT_EQ(canvas.calls.back().args[0], 0.9999999999999889);
}

TEST_F(ScanPlaneTest, PlotsOnlyWhatTheRuleColours)
{
    ScanPlane(MandelbrotView, MandelbrotPointRule{}, canvas);
    ExpectCleanCalls();

    std::vector<int> counts;
    ScanPassCounts(MandelbrotView, MandelbrotPointRule{}, counts);
    const auto points = GridPoints(MandelbrotView);
    ASSERT_EQ(counts.size(), 406u * 406u);
    ASSERT_EQ(points.size(), counts.size());

    std::vector<Call> expected;
    for (std::size_t i = 0; i < counts.size(); ++i)
        if (counts[i] != 0)
            expected.push_back(Plot(points[i].first, points[i].second, PassPaletteIndex(counts[i])));
    const std::vector<Call> plots = canvas.OfKind(Op::PlotPoint);
    EXPECT_EQ(plots.size(), expected.size());
    EXPECT_TRUE(plots == expected);
    // The set itself stays black, and escaping points use more than one band.
    EXPECT_LT(plots.size(), counts.size());
    std::set<Colour> colours;
    for (const Call& c : plots)
        colours.insert(c.colour);
    EXPECT_EQ(colours.size(), 15u);
}

TEST_F(ScanPlaneTest, PassCountsSelectTheirPaletteEntry)
{
    for (const auto& [n, index] : {std::pair{15, 1}, std::pair{14, 15}, std::pair{100, 11}}) {
        canvas.calls.clear();
        ScanPlane(
            PlaneRange{0.0, 1.0, 0.0, 1.0}, [n = n](double, double) { return n; }, canvas);
        const std::vector<Call> plots = canvas.OfKind(Op::PlotPoint);
        ASSERT_FALSE(plots.empty());
        EXPECT_EQ(plots.front().colour, PaletteColour(index)) << "n = " << n;
    }
}

// RealMin > RealMax counts the columns down from RealMin, which SetScale puts at the left edge: the
// picture is mirrored. ImagMin > ImagMax likewise turns it upside down.
TEST_F(ScanPlaneTest, ReversedBoundsScanDownwards)
{
    ScanPlane(
        PlaneRange{1.0, -2.0, 1.5, -1.5}, [](double, double) { return 1; }, canvas);
    ASSERT_GE(canvas.calls.size(), 4u);
    EXPECT_EQ(canvas.calls[1], (Call{Op::SetScale, {1.0f, 1.5f, -2.0f, -1.5f}}));
    EXPECT_EQ(canvas.calls[2], Plot(1.0, 1.5, 2));
    const std::vector<Call> plots = canvas.OfKind(Op::PlotPoint);
    EXPECT_GE(plots.size(), 405u * 405u);
    EXPECT_LE(plots.size(), 406u * 406u);
    for (std::size_t i = 1; i < plots.size(); ++i)
        ASSERT_LE(plots[i].args[0], plots[i - 1].args[0]);
    EXPECT_GT(plots[1].args[1], plots[0].args[1]); // −im grows as im counts down
}

// A range with equal bounds or a zero step is cleared and scaled and no point is plotted; a range
// that is not finite is only cleared.
TEST_F(ScanPlaneTest, DegenerateRangesDrawNothing)
{
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double Inf = std::numeric_limits<double>::infinity();
    struct DegenerateCase {
        PlaneRange range;
        bool scaled;
    };
    const DegenerateCase cases[] = {
        {{0.0, 0.0, 0.0, 0.0}, true}, // a fresh window
        {{-2.0, 1.0, 0.5, 0.5}, true},         {{1.0, 1.0, -1.5, 1.5}, true},
        {{1e17, 1e17 + 1.0, -1.5, 1.5}, true}, // width 1 at 10^17 is no width at all in double
        {{0.0, 1e-322, -1.0, 1.0}, true},      // the step underflows to zero
        {{NaN, 1.0, 0.0, 1.0}, false},         {{0.0, 1.0, -Inf, 1.0}, false},
    };
    for (const DegenerateCase& c : cases) {
        const PlaneRange& range = c.range;
        SCOPED_TRACE(::testing::Message()
                     << range.RealMin << ".." << range.RealMax << " x " << range.ImagMin << ".." << range.ImagMax);
        canvas.calls.clear();
        ScanPlane(
            range, [](double, double) { return 1; }, canvas);
        std::vector<Call> expected{Call{Op::Clear, {}}};
        if (c.scaled)
            expected.push_back(Call{Op::SetScale, {range.RealMin, -range.ImagMax, range.RealMax, -range.ImagMin}});
        EXPECT_EQ(canvas.calls, expected);
        EXPECT_TRUE(GridPoints(range).empty());
    }
}

// Width 16 at 10^17 is a single unit in the last place: a 405th of it no longer moves the counter, so
// the scan draws the one column at RealMin.
TEST_F(ScanPlaneTest, StalledCounterDrawsOneColumn)
{
    ScanPlane(PlaneRange{1e17, 1e17 + 16.0, -1.5, 1.5}, MandelbrotPointRule{}, canvas);
    const std::vector<Call> plots = canvas.OfKind(Op::PlotPoint);
    ASSERT_EQ(plots.size(), 406u);
    for (const Call& c : plots) {
        EXPECT_EQ(c.args[0], 1e17);
        EXPECT_EQ(c.colour, PaletteColour(2));
    }
}

// Bounds near the ends of the double range: the difference of the bounds overflows, the squares in
// the rules overflow, the counters may overflow on their last addition. The bounds reach the scale
// as they are, the scan still covers the range, every point gets a defined result and nothing that
// is not finite reaches the canvas.
TEST_F(ScanPlaneTest, HugeRangesGiveDefinedPictures)
{
    const PlaneRange ranges[] = {
        {-1.7e308, 1.7e308, -1e308, 1e308},
        {-DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX},
        {1e200, 2e200, -2e200, -1e200},
        {-1e300, 1e300, -1e300, 1e300},
    };
    for (const PlaneRange& range : ranges) {
        SCOPED_TRACE(::testing::Message()
                     << range.RealMin << ".." << range.RealMax << " x " << range.ImagMin << ".." << range.ImagMax);
        const auto points = GridPoints(range);
        ASSERT_GE(points.size(), 404u * 404u);
        ASSERT_LE(points.size(), 407u * 407u);
        for (const auto& [re, im] : points)
            ASSERT_TRUE(std::isfinite(re) && std::isfinite(im));

        canvas.calls.clear();
        ScanPlane(range, MandelbrotPointRule{}, canvas);
        ExpectCleanCalls();
        // The bounds reach the scale as they are, however large.
        EXPECT_EQ(canvas.calls[1],
                  (Call{Op::SetScale, {range.RealMin, -range.ImagMax, range.RealMax, -range.ImagMin}}));
        // |c| > 2 everywhere except possibly close to 0, so nearly every point escapes at pass 1.
        const std::vector<Call> plots = canvas.OfKind(Op::PlotPoint);
        EXPECT_GE(plots.size() + 2 * 407, points.size());
        EXPECT_EQ(plots.front().colour, PaletteColour(2));

        canvas.calls.clear();
        ScanPlane(range, JuliaPointRule{1e300, -1e300}, canvas);
        ExpectCleanCalls();

        canvas.calls.clear();
        ScanPlane(range, NewtonPointRule{}, canvas);
        ExpectCleanCalls();
    }
}

// Deep and huge views, drawn through a raster, against a picture worked out here: the grid walked
// with a loop of this test's own and each point put on the pixel its distance from the top-left
// corner names, as a fraction of the view. The deep views once lost most of their points to
// single-precision coordinates; ±1e300 once collapsed to one pixel.
//
// The bottom row of grid points (ImagMin) lies on the bottom edge, half a pixel below the picture;
// the top row of pixels shows the grid row at ImagMax, which the scan reaches only when its counter
// does not overshoot the bound.
TEST(ScanPlaneDeepViews, EveryPointLandsOnItsOwnPixel)
{
    struct Case {
        const char* name;
        PlaneRange range;
        int coloured; // -1: not known beforehand
    };
    const Case cases[] = {
        // The count is that of a double-precision mapping of the same scan.
        {"half-width 1e-6",
         {-0.17821878103988129, -0.17821678103988128, 0.82566238914314405, 0.82566438914314411},
         138207},
        {"half-width 1e-7", {-0.17821788103988129, -0.17821768103988128, 0.82566328914314405, 0.82566348914314411}, -1},
        // Every point escapes at pass 1; the counter overshoots 1e300, so the top row stays black.
        {"1e300 each way", {-1e300, 1e300, -1e300, 1e300}, 405 * 404},
    };
    constexpr int Side = 405;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlaneRange& r = c.range;
        Raster drawn(Side, Side, PaletteColour(0));
        ScanPlane(r, MandelbrotPointRule{}, drawn);

        std::vector<Colour> expected(Side * Side, PaletteColour(0));
        std::vector<int> hits(Side * Side, 0);
        const double reStep = (r.RealMax - r.RealMin) / 405;
        const double imStep = (r.ImagMax - r.ImagMin) / 405;
        for (double re = r.RealMin; re <= r.RealMax; re += reStep) {
            for (double im = r.ImagMin; im <= r.ImagMax; im += imStep) {
                const double column = std::floor((re - r.RealMin) / (r.RealMax - r.RealMin) * Side + 0.5);
                const double row = std::floor((r.ImagMax - im) / (r.ImagMax - r.ImagMin) * Side + 0.5);
                if (column < 0 || column >= Side || row < 0 || row >= Side)
                    continue;
                const std::size_t at = static_cast<std::size_t>(row) * Side + static_cast<std::size_t>(column);
                ++hits[at];
                const int n = MandelbrotPointRule{}(re, im);
                if (n > 0)
                    expected[at] = PaletteColour(1 + n % 15);
            }
        }
        // One grid point per pixel below the top row: none lost, none doubled up.
        EXPECT_EQ(std::count(hits.begin() + Side, hits.end(), 1), Side * (Side - 1));
        EXPECT_EQ(std::count(hits.begin(), hits.end(), 2), 0);

        int mismatches = 0;
        int coloured = 0;
        for (int row = 0; row < Side; ++row)
            for (int column = 0; column < Side; ++column) {
                const Colour pixel = drawn.Pixel(column, row);
                mismatches +=
                    pixel != expected[static_cast<std::size_t>(row) * Side + static_cast<std::size_t>(column)];
                coloured += pixel != PaletteColour(0);
            }
        EXPECT_EQ(mismatches, 0);
        if (c.coloured >= 0) {
            EXPECT_EQ(coloured, c.coloured);
        } else {
            EXPECT_GT(coloured, Side * Side / 10); // a real picture, not a handful of dots
        }
    }
}

TEST(ScanPassCounts, ReplacesEarlierContents)
{
    std::vector<int> counts(7, -1);
    ScanPassCounts(PlaneRange{3.0, 4.0, 3.0, 4.0}, MandelbrotPointRule{}, counts);
    ASSERT_FALSE(counts.empty());
    for (int n : counts)
        ASSERT_EQ(n, 1);
    ScanPassCounts(PlaneRange{}, MandelbrotPointRule{}, counts);
    EXPECT_TRUE(counts.empty());
}

} // namespace
} // namespace morvanes
