// The vector canvas and the SVG text it is written as: shapes in picture coordinates, lines joined
// into polylines, the element limit, escaping, and a check by an independent SVG reader.

#include "core/vector/VectorCanvas.h"
#include "core/automaton/CellularAutomaton.h"
#include "core/subdivision/KochCurve.h"
#include "core/subdivision/RecursiveCircles.h"
#include "core/vector/SvgWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace morvanes {
namespace {

constexpr Colour Black = MakeColour(0, 0, 0);
constexpr Colour Red = MakeColour(0xAA, 0, 0);
constexpr Colour Grey = MakeColour(0xEF, 0xEF, 0xEF);

int CountOf(const std::string& text, const std::string& what)
{
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// The segments of every <polyline> of a document: its points less one, counted from the text.
int PolylineSegments(const std::string& svg)
{
    int segments = 0;
    const std::regex polyline("<polyline points=\"([^\"]*)\"");
    for (auto match = std::sregex_iterator(svg.begin(), svg.end(), polyline); match != std::sregex_iterator();
         ++match) {
        const std::string points = (*match)[1];
        segments += CountOf(points, ",") - 1;
    }
    return segments;
}

TEST(VectorCanvas, KochLevelThreeIsItsOneHundredAndNinetyTwoSegments)
{
    // Three sides of 4^3 lines each, every one long enough (about 12 pixels) that nothing is
    // settled as a point.
    VectorCanvas canvas(385, 385, Grey);
    KochCurve().Draw(canvas, KochParams{.Level = 3});
    ASSERT_FALSE(canvas.Overflowed());
    // The segments and the points that start the sides, but for the first: at user y 0 it lies on
    // row 385, just below the picture.
    EXPECT_EQ(canvas.Picture().Elements(), 3u * 64u + 2u);
    const std::string svg = SvgDocument(canvas.Picture(), {{"Title", "Koch Curve"}, {"Level", "3"}});
    EXPECT_EQ(PolylineSegments(svg), 192);
    EXPECT_EQ(CountOf(svg, "<rect x="), 2);
}

TEST(VectorCanvas, CirclesThreeSixThreeAreTwoHundredAndFiftyNineCircles)
{
    VectorCanvas canvas(385, 385, Grey);
    Draw(canvas, CircleParams{.RadiusRatio = 3, .InscribedCount = 6, .Level = 3});
    const std::string svg = SvgDocument(canvas.Picture(), {});
    EXPECT_EQ(CountOf(svg, "<circle "), 1 + 6 + 36 + 216);
    // The outer circle: radius 200 of the 440 units across, centred on the picture.
    EXPECT_NE(svg.find("<circle cx=\"193\" cy=\"193\" r=\"175\"/>"), std::string::npos);
}

TEST(VectorCanvas, ShapesLandWhereTheRasterPutsTheirPixels)
{
    // A 10 × 10 picture, one pixel a user unit, y up: user (x, y) is the continuous pixel position
    // (x, 9 − y), and pixel (i, j) is the unit square [i, i + 1) × [j, j + 1) of the picture.
    VectorCanvas canvas(10, 10, Grey);
    canvas.SetScale(0, 9, 10, -1);
    canvas.PlotPoint(2, 3, Black);       // pixel (2, 6)
    canvas.PlotPoint(20, 3, Black);      // off the area: dropped
    canvas.DrawLine(1, 1, 4, 1, Black);  // a new polyline
    canvas.DrawLineTo(4, 5, Black);      // joins it
    canvas.DrawLine(4, 5, 6, 5, Black);  // starts where it ended: joins it
    canvas.DrawLine(7, 7, 8, 8, Black);  // elsewhere: a new one
    canvas.DrawLineTo(9, 9, Red);        // another colour: a new one
    canvas.DrawCircle(5, 5, 0.2, Red);   // under half a pixel: its pixel
    canvas.DrawCircle(5, 5, 3, Black);   // a circle of radius 3 pixels
    canvas.DrawCircle(5, 5, 100, Black); // round the whole area: cannot show
    canvas.DrawCircle(500, 5, 3, Black); // off the area
    const VectorPicture& picture = canvas.Picture();
    ASSERT_EQ(picture.shapes.size(), 6u);
    EXPECT_EQ(picture.shapes[0].kind, ShapeKind::Square);
    EXPECT_EQ(picture.shapes[0].x, 2.0);
    EXPECT_EQ(picture.shapes[0].y, 6.0);
    EXPECT_EQ(picture.shapes[1].kind, ShapeKind::Polyline);
    ASSERT_EQ(picture.shapes[1].count, 4u);
    const std::vector<VectorPoint> path(picture.points.begin(), picture.points.begin() + 4);
    EXPECT_EQ(path, (std::vector<VectorPoint>{{1.5, 8.5}, {4.5, 8.5}, {4.5, 4.5}, {6.5, 4.5}}));
    EXPECT_EQ(picture.shapes[2].count, 2u);
    EXPECT_EQ(picture.shapes[3].colour, Red);
    EXPECT_EQ(picture.shapes[4].kind, ShapeKind::Square);
    EXPECT_EQ(picture.shapes[5].kind, ShapeKind::Circle);
    EXPECT_EQ(picture.shapes[5].x, 5.5);
    EXPECT_EQ(picture.shapes[5].y, 4.5);
    EXPECT_EQ(picture.shapes[5].radius, 3.0);
    EXPECT_EQ(picture.Elements(), 1u + 3u + 1u + 1u + 1u + 1u);
}

TEST(VectorCanvas, LinesFarOffTheAreaAreCutToIt)
{
    VectorCanvas canvas(10, 10, Grey);
    canvas.SetScale(0, 0, 10, 10);
    canvas.DrawLine(-1e300, 5, 1e300, 5, Black);       // across: cut to the area and a pixel round it
    canvas.DrawLine(-1e300, -1e300, -1e299, 5, Black); // wholly off: dropped
    canvas.DrawLine(0, 0, std::nan(""), 3, Black);     // not a number: dropped
    const VectorPicture& picture = canvas.Picture();
    ASSERT_EQ(picture.shapes.size(), 1u);
    ASSERT_EQ(picture.points.size(), 2u);
    EXPECT_EQ(picture.points[0], (VectorPoint{-1.0, 5.5}));
    EXPECT_EQ(picture.points[1], (VectorPoint{11.0, 5.5}));
}

TEST(VectorCanvas, StopsKeepingShapesOncePastTheLimit)
{
    // The drawing ends at the first element past the limit: the walk goes no further.
    VectorCanvas canvas(385, 385, Grey, 100);
    int sides = 0;
    KochCurve walk;
    EXPECT_FALSE(DrawVector(canvas, [&](VectorCanvas& on) {
        walk.Walk(
            3, [&](double x, double y) { ++sides, on.PlotPoint(x, y, Black); },
            [&](double x1, double y1, double x2, double y2) { on.DrawLine(x1, y1, x2, y2, Black); });
    }));
    EXPECT_EQ(sides, 2); // 1 + 64 + 1 + 34 elements: stopped in the second side
    EXPECT_TRUE(canvas.Overflowed());
    EXPECT_TRUE(canvas.Picture().shapes.empty());
    EXPECT_TRUE(canvas.Picture().points.empty());
    EXPECT_EQ(canvas.Picture().points.capacity(), 0u); // the memory is given back
    EXPECT_EQ(canvas.Elements(), 100u);

    // Exactly at the limit is still a picture; a fresh drawing starts over.
    VectorCanvas exact(385, 385, Grey, 3 * 64 + 2);
    EXPECT_TRUE(DrawVector(exact, [](VectorCanvas& on) { KochCurve().Draw(on, KochParams{.Level = 3}); }));
    EXPECT_FALSE(exact.Overflowed());
    canvas.Clear();
    canvas.DrawLine(0, 0, 1, 1, Black);
    EXPECT_FALSE(canvas.Overflowed());
}

TEST(SvgWriter, EscapesTextForXml)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
        {"\"quoted\" 'single'", "&quot;quoted&quot; &apos;single&apos;"},
        {std::string("bell\a nul") + '\0' + "end\ttab\nline", "bell nulend\ttab\nline"},
        {"Kreisförmig ✓", "Kreisförmig ✓"},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(EscapeXml(text), escaped) << text;
}

TEST(SvgWriter, CarriesTheTextsByName)
{
    VectorPicture picture{.width = 20, .height = 10, .background = Grey, .shapes = {}, .points = {}};
    const std::string svg =
        SvgDocument(picture, {{"Software", "Morvanes 0.1"}, {"Title", "A <b> & c"}, {"Level", "3"}});
    EXPECT_NE(svg.find("width=\"20\" height=\"10\" viewBox=\"0 0 20 10\""), std::string::npos);
    EXPECT_NE(svg.find("<title>A &lt;b&gt; &amp; c</title>"), std::string::npos);
    EXPECT_NE(svg.find("<value name=\"Level\">3</value>"), std::string::npos);
    EXPECT_NE(svg.find("Software: Morvanes 0.1\nTitle: A &lt;b&gt; &amp; c\nLevel: 3</desc>"), std::string::npos);
    EXPECT_NE(svg.find("<rect width=\"20\" height=\"10\" fill=\"#efefef\"/>"), std::string::npos);
}

TEST(SvgWriter, StopsWhenTheWriterFails)
{
    VectorCanvas canvas(533, 261, Black);
    CellularAutomaton().Start(canvas);
    int pieces = 0;
    EXPECT_FALSE(WriteSvg(canvas.Picture(), {}, [&](std::string_view) { return ++pieces < 2; }));
    EXPECT_EQ(pieces, 2);
}

// rsvg-convert, when it is installed, reads every figure's drawing as valid SVG.
TEST(SvgWriter, DrawingsReadBackInAnIndependentReader)
{
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "rsvg-convert is not installed";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "morvanes-svg-test";
    std::filesystem::create_directories(folder);
    VectorCanvas koch(385, 385, Grey);
    KochCurve().Draw(koch, KochParams{.Level = 4});
    VectorCanvas circles(385, 385, Grey);
    Draw(circles, CircleParams{.RadiusRatio = 3, .InscribedCount = 6, .Level = 3});
    VectorCanvas automaton(533, 261, Black);
    CellularAutomaton().Start(automaton);
    const std::pair<const char*, const VectorCanvas*> drawings[] = {
        {"koch", &koch}, {"circles", &circles}, {"automaton", &automaton}};
    for (const auto& [name, canvas] : drawings) {
        const std::filesystem::path svg = folder / (std::string(name) + ".svg");
        const std::filesystem::path png = folder / (std::string(name) + ".png");
        std::ofstream(svg) << SvgDocument(canvas->Picture(), {{"Title", "<&\"'>"}});
        std::filesystem::remove(png);
        const std::string command = "rsvg-convert '" + svg.string() + "' -o '" + png.string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << name;
        EXPECT_TRUE(std::filesystem::exists(png)) << name;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace morvanes
