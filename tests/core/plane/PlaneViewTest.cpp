#include "core/plane/PlaneView.h"

#include "core/plane/ScanPlane.h"
#include "core/raster/Raster.h"
#include "core/text/ParseLeadingNumber.h"
#include "core/text/ShortestText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace morvanes {

// For failure messages; found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const PlaneRange& r)
{
    return out << '[' << r.RealMin << ", " << r.RealMax << "] x [" << r.ImagMin << ", " << r.ImagMax << ']';
}

namespace {

constexpr int Side = 405;

// Views whose pixel arithmetic is exact in binary: two user units per pixel.
constexpr PlaneRange Upright{0.0, 810.0, -405.0, 405.0};  // re = 2·column, im = 405 − 2·row
constexpr PlaneRange Reversed{810.0, 0.0, 405.0, -405.0}; // re = 810 − 2·column, im = −405 + 2·row

constexpr PlaneRange MandelbrotView{-2.0, 1.0, -1.5, 1.5};
constexpr PlaneRange DeepView{-0.17821878103988129, -0.17821678103988128, 0.82566238914314405, 0.82566438914314411};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct MappingCase {
    const char* name;
    PlaneRange range;
    Pixel pixel;
    PlanePoint point; // worked out by hand
};

TEST(PlaneView, PixelsAndPointsMapBothWaysAtCornersAndCentre)
{
    const MappingCase cases[] = {
        {"upright top-left", Upright, {0, 0}, {0.0, 405.0}},
        {"upright top-right", Upright, {404, 0}, {808.0, 405.0}},
        {"upright bottom-left", Upright, {0, 404}, {0.0, -403.0}},
        {"upright bottom-right", Upright, {404, 404}, {808.0, -403.0}},
        {"upright centre", Upright, {202, 202}, {404.0, 1.0}},
        {"reversed top-left", Reversed, {0, 0}, {810.0, -405.0}},
        {"reversed top-right", Reversed, {404, 0}, {2.0, -405.0}},
        {"reversed bottom-left", Reversed, {0, 404}, {810.0, 403.0}},
        {"reversed bottom-right", Reversed, {404, 404}, {2.0, 403.0}},
        {"reversed centre", Reversed, {202, 202}, {406.0, -1.0}},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PlaneView view(c.range, Side, Side);
        EXPECT_EQ(view.PointAt(c.pixel), c.point);
        EXPECT_EQ(view.PixelOf(c.point), c.pixel);
    }
}

// Pixel i covers the continuous coordinates [i − 0.5, i + 0.5); the view's far corner lies on the
// far edge, just off the picture, and its near corner on the centre of the first pixel.
TEST(PlaneView, RoundsLikeTheSurfaceAndKnowsTheEdges)
{
    const PlaneView view(Upright, Side, Side);
    EXPECT_EQ(view.PixelOf({Upright.RealMin, Upright.ImagMax}), (Pixel{0, 0}));
    EXPECT_EQ(view.ColumnOf(Upright.RealMax), 405.0);
    EXPECT_EQ(view.RowOf(Upright.ImagMin), 405.0);
    EXPECT_EQ(view.PixelOf({Upright.RealMax, Upright.ImagMin}), std::nullopt);

    const std::pair<double, std::optional<int>> columns[] = {
        {-1.0, 0},      // −0.5: the first pixel's left edge
        {-1.002, {}},   // just left of it
        {0.998, 0},     // 0.499
        {1.0, 1},       // 0.5 belongs to the next pixel
        {808.998, 404}, // 404.499
        {809.0, {}},    // 404.5: the right edge, off the picture
    };
    for (const auto& [re, column] : columns) {
        SCOPED_TRACE(re);
        const std::optional<Pixel> pixel = view.PixelOf({re, 0.0});
        EXPECT_EQ(pixel.has_value(), column.has_value());
        if (pixel && column) {
            EXPECT_EQ(pixel->column, *column);
        }
    }
}

// The drawing is the judge: a point plotted on a raster scaled as the plane windows scale it lights
// exactly the pixel PixelOf names, and a pixel's point lights that pixel, also on views where the
// arithmetic is inexact, deep or huge.
TEST(PlaneView, AgreesWithWhereTheSurfacePlotsAPoint)
{
    const PlaneRange views[] = {MandelbrotView, {1.6, -1.6, 1.0, -1.0}, DeepView, {-1e300, 1e300, -1e300, 1e300}};
    for (const PlaneRange& range : views) {
        SCOPED_TRACE(::testing::Message() << range);
        const PlaneView view(range, Side, Side);
        Raster raster(Side, Side, PaletteColour(0));
        PreparePlaneCanvas(range, raster);
        const auto plotted = [&](PlanePoint p) -> std::optional<Pixel> {
            raster.Clear();
            raster.PlotPoint(p.re, -p.im, PaletteColour(15));
            std::optional<Pixel> lit;
            for (int row = 0; row < Side; ++row)
                for (int column = 0; column < Side; ++column)
                    if (raster.Pixel(column, row) != PaletteColour(0)) {
                        EXPECT_FALSE(lit) << "more than one pixel lit";
                        lit = Pixel{column, row};
                    }
            return lit;
        };
        for (const Pixel pixel :
             {Pixel{0, 0}, Pixel{404, 404}, Pixel{0, 404}, Pixel{404, 0}, Pixel{202, 202}, Pixel{17, 350}}) {
            const PlanePoint point = view.PointAt(pixel);
            EXPECT_EQ(plotted(point), pixel);
            EXPECT_EQ(view.PixelOf(point), pixel);
        }
        // Points anywhere in and around the view, off the pixel centres.
        std::uint64_t seed = 12345;
        const auto unit = [&] {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            return static_cast<double>(seed >> 11) / 9007199254740992.0 * 1.2 - 0.1; // −0.1 … 1.1
        };
        for (int i = 0; i < 60; ++i) {
            const PlanePoint point{range.RealMin + unit() * (range.RealMax / 2 - range.RealMin / 2) * 2,
                                   range.ImagMin + unit() * (range.ImagMax / 2 - range.ImagMin / 2) * 2};
            EXPECT_EQ(view.PixelOf(point), plotted(point)) << point.re << ", " << point.im;
        }
    }
}

TEST(PlaneView, FramedViewTakesTheCornerPixelsPointsInEitherOrder)
{
    struct Case {
        const char* name;
        PlaneRange range;
        PlaneRange framed; // by hand
    };
    const Case cases[] = {
        {"upright", Upright, {20.0, 220.0, 265.0, 365.0}},
        {"reversed", Reversed, {790.0, 590.0, -265.0, -365.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlaneView view(c.range, Side, Side);
        EXPECT_EQ(view.Framed({10, 20}, {110, 70}), c.framed);
        EXPECT_EQ(view.Framed({110, 70}, {10, 20}), c.framed);
        EXPECT_EQ(view.Framed({110, 20}, {10, 70}), c.framed);
        // The rectangle's top-left pixel shows the same point as the new picture's top-left pixel,
        // and its bottom-right pixel's point is the new view's bottom-right corner.
        const PlaneView zoomed(c.framed, Side, Side);
        EXPECT_EQ(zoomed.PixelOf(view.PointAt({10, 20})), (Pixel{0, 0}));
        EXPECT_DOUBLE_EQ(zoomed.ColumnOf(view.PointAt({110, 70}).re), 405.0);
        EXPECT_DOUBLE_EQ(zoomed.RowOf(view.PointAt({110, 70}).im), 405.0);
    }
}

TEST(PlaneView, ZoomAroundAPixelKeepsItsPointThere)
{
    // Upright, pixel (100, 300) shows (200, −195); halving every distance to it:
    const PlaneView view(Upright, Side, Side);
    const PlaneRange in = view.ZoomedAround({100, 300}, 2.0);
    EXPECT_EQ(in, (PlaneRange{100.0, 505.0, -300.0, 105.0}));
    const PlaneView deeper(in, Side, Side);
    EXPECT_EQ(deeper.PointAt({100, 300}), (PlanePoint{200.0, -195.0}));
    EXPECT_EQ(deeper.ZoomedAround({100, 300}, 0.5), Upright);

    // A reversed view stays reversed, and so does a deep one keep its point on its pixel.
    const PlaneView reversed(Reversed, Side, Side);
    EXPECT_EQ(reversed.ZoomedAround({100, 300}, 2.0), (PlaneRange{710.0, 305.0, 300.0, -105.0}));
    const PlaneView deep(DeepView, Side, Side);
    const PlanePoint point = deep.PointAt({50, 380});
    const PlaneView deepIn(deep.ZoomedAround({50, 380}, 2.0), Side, Side);
    EXPECT_EQ(deepIn.PixelOf(point), (Pixel{50, 380}));
    EXPECT_NEAR(deepIn.Range().RealMax - deepIn.Range().RealMin, (DeepView.RealMax - DeepView.RealMin) / 2, 1e-20);
}

TEST(DragCorner, SquareUnlessFreeAndAlwaysOnThePicture)
{
    struct Case {
        const char* name;
        Pixel press;
        Pixel pointer;
        bool square;
        Pixel corner;
        int width = Side;
        int height = Side;
    };
    const Case cases[] = {
        {"square follows the longer side", {100, 100}, {150, 120}, true, {150, 150}},
        {"free takes the pointer", {100, 100}, {150, 120}, false, {150, 120}},
        {"square up and left", {100, 100}, {80, 30}, true, {30, 30}},
        {"square stops at the nearer edge", {100, 100}, {500, 110}, true, {404, 404}},
        {"free is clipped per axis", {100, 100}, {500, -7}, false, {404, 0}},
        {"square towards the left edge", {100, 100}, {-50, 100}, true, {0, 200}},
        {"square on a flat picture", {10, 250}, {100, 300}, true, {20, 260}, 533, 261},
        {"no move", {100, 100}, {100, 100}, true, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DragCorner(c.press, c.pointer, c.width, c.height, c.square), c.corner);
    }
}

TEST(IsResolvable, StopsWhereDoublesRunOutOfDigits)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<PlaneRange, bool> cases[] = {
        {MandelbrotView, true},
        {DeepView, true},
        {{1.0, 1.0 + 2e-13, 0.5, 0.5 + 1e-13}, true},
        {{1.0, 1.0 + 5e-14, -1.0, 1.0}, false},     // real axis too narrow for its place
        {{-1.0, 1.0, 1e6, 1e6 + 1e-8}, false},      // imaginary axis too narrow
        {{-1e-200, 1e-200, -1e-200, 1e-200}, true}, // tiny but around 0, where doubles are dense
        {{-1e-301, 1e-301, -1.0, 1.0}, false},      // below the smallest span
        {{-1e300, 1e300, -1e300, 1e300}, true},
        {{1.0, 1.0, -1.0, 1.0}, false},
        {{-inf, 1.0, -1.0, 1.0}, false},
        {{0.0, std::numeric_limits<double>::quiet_NaN(), -1.0, 1.0}, false},
    };
    for (const auto& [range, resolvable] : cases)
        EXPECT_EQ(IsResolvable(range), resolvable) << range;
}

TEST(ShortestText, IsTheShortestDecimalThatReadsBackExactly)
{
    const std::pair<double, const char*> cases[] = {
        {0.1, "0.1"},
        {-2.0, "-2"},
        {-0.80078125, "-0.80078125"},
        {1e-7, "1e-07"},
        {1e300, "1e+300"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ShortestText(value), text);

    // What the fields' parser reads back is the very double, for the bounds and points of deep views.
    const PlaneView deep(DeepView, Side, Side);
    std::vector<double> values{DeepView.RealMin,
                               DeepView.RealMax,
                               DeepView.ImagMin,
                               DeepView.ImagMax,
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::denorm_min()};
    for (int i = 0; i < Side; i += 37) {
        const PlanePoint p = deep.PointAt({i, Side - 1 - i});
        values.push_back(p.re);
        values.push_back(p.im);
    }
    for (double value : values)
        EXPECT_TRUE(SameBits(ParseLeadingNumber(ShortestText(value)), value)) << ShortestText(value);
}

TEST(ViewHistory, BackWalksTheDrawnViewsInReverse)
{
    const PlaneRange a{-2.0, 1.0, -1.5, 1.5};
    const PlaneRange b{-1.0, 0.0, 0.0, 1.0};
    const PlaneRange c{-0.5, 0.0, 0.5, 1.0};

    ViewHistory history;
    EXPECT_FALSE(history.Current());
    EXPECT_FALSE(history.Back());

    history.Drawn(a);
    EXPECT_FALSE(history.CanGoBack()); // the first view has nothing before it
    history.Drawn(b);
    history.Drawn(b); // drawing the same view again adds no step
    history.Drawn(c);
    EXPECT_EQ(history.Back(), b);
    EXPECT_EQ(history.Current(), b);
    history.Drawn(b); // "Back" draws the view it returned: no new step
    EXPECT_EQ(history.Back(), a);
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_FALSE(history.Back());
    EXPECT_EQ(history.Current(), a);

    // A drawing that drew nothing leaves no view; "Back" returns to the last one shown.
    history.Drawn(c);
    history.DrewNothing();
    EXPECT_FALSE(history.Current());
    EXPECT_EQ(history.Back(), c);
    EXPECT_EQ(history.Back(), a);
}

// The list holds the latest MaxEarlierViews views; the oldest ones go first.
// Every view keeps the pass choice it was last drawn with, and "Back" gives it back with the view.
TEST(ViewHistory, BackRestoresEachViewsPassChoice)
{
    const PlaneRange a{-2.0, 1.0, -1.5, 1.5};
    const PlaneRange b{-1.0, 0.0, 0.0, 1.0};
    const PlaneRange c{-0.5, 0.0, 0.5, 1.0};
    ViewHistory history;
    history.Drawn(a);
    history.Drawn(b, 1000);
    history.Drawn(b, AutomaticPassChoice); // another choice for the same view: no new step
    EXPECT_EQ(history.CurrentPasses(), AutomaticPassChoice);
    history.Drawn(c, 10000);
    history.DrewNothing();
    EXPECT_EQ(history.CurrentPasses(), 0);

    EXPECT_EQ(history.Back(), c);
    EXPECT_EQ(history.CurrentPasses(), 10000);
    EXPECT_EQ(history.Back(), b);
    EXPECT_EQ(history.CurrentPasses(), AutomaticPassChoice);
    EXPECT_EQ(history.Back(), a);
    EXPECT_EQ(history.CurrentPasses(), 0);
    EXPECT_FALSE(history.CanGoBack());
}

TEST(ViewHistory, KeepsTheLatestViewsOnly)
{
    const auto view = [](int i) { return PlaneRange{double(i), double(i) + 1, 0.0, 1.0}; };
    const int drawn = int(ViewHistory::MaxEarlierViews) + 10;
    ViewHistory history;
    for (int i = 0; i < drawn; ++i)
        history.Drawn(view(i));
    int steps = 0;
    std::optional<PlaneRange> oldest;
    while (const auto back = history.Back()) {
        EXPECT_EQ(*back, view(drawn - 2 - steps));
        oldest = back;
        ++steps;
    }
    EXPECT_EQ(steps, int(ViewHistory::MaxEarlierViews));
    EXPECT_EQ(oldest, view(drawn - 1 - int(ViewHistory::MaxEarlierViews)));
}

} // namespace
} // namespace morvanes
