#pragma once
// The Koch snowflake: the Koch curve on the three sides of a triangle.
//
// "start" clears the surface, sets the scale (120, 400)–(520, 0), fills the four-child generator
// (0, 0.33, 0.5 + 0.2886i, 0.66, 1) and then, side after side, plots the side's start point and
// subdivides it, drawing every leaf as a whole line. Level L is 3 × 4^L lines: 3 at level 0, 768 at
// level 4, 3 × 4^10 at level 10, the last level the tables hold. Subtrees whose pixels are known
// are settled with one point (see SegmentCulling), on every canvas alike, so the picture is the
// full walk's at a cost of about a line per pixel. Coordinates stay double until they are handed
// to the canvas.

#include "core/raster/Canvas.h"
#include "core/subdivision/FigurePi.h"
#include "core/subdivision/FigureResult.h"
#include "core/subdivision/SegmentCulling.h"
#include "core/subdivision/SubdivisionEngine.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>

namespace morvanes {

inline constexpr int KochMaxLevel = 10;
inline constexpr int KochChildren = 4;

using KochEngine = SubdivisionEngine<KochMaxLevel, KochChildren>;
using KochGenerator = KochEngine::Generator;

// The four-child generator: points 0, 0.33, 0.5 + 0.2886i, 0.66 and 1 along each segment. The
// values are the snowflake's own, deliberately not 1/3, 2/3 and √3/6 (0.288675…): its four children
// are not quite equal (relative lengths about 0.33, 0.335, 0.330 and 0.34), and that is the curve
// it draws. The bump at row 3 lies to the left of the direction of travel, outside the triangle.
inline constexpr KochGenerator KochBump{{0, 0, 0.33, 0.5, 0.66, 1}, {0, 0, 0, 0.2886, 0, 0}};

// Where a segment's subtree can reach, in the segment's frame: the bumps only ever point left.
inline const ReachBox KochReach = FindReachBox<KochChildren>({KochBump}, KochChildren);

// What the window stores: the level of the option button last clicked, 4, 7 or 10 (0 before
// that). Any other value is clamped to 0..KochMaxLevel.
struct KochParams {
    int Level = 4;
};

class KochCurve {
public:
    // The window's whole drawing minus its timing. Templated on the canvas so that a final one (the
    // window's surface, a bare Raster) has its DrawLine inlined into the walk: level 10 is three
    // million lines.
    template <std::derived_from<Canvas> Surface>
    FigureResult Draw(Surface& canvas, const KochParams& params);

    // The walk behind Draw, with the drawing left to the caller: sideStart(x, y) before each side,
    // leaf(startX, startY, endX, endY) for each of its 4^level lines, except in the subtrees that
    // settle(node) settles (see SubdivisionEngine). NoAction times the bare walk.
    template <typename SideStart, typename Leaf, typename Settle = NeverSettle>
    void Walk(int level, SideStart&& sideStart, Leaf&& leaf, Settle&& settle = {});

    // Segments placed by every walk so far.
    std::int64_t Placed() const { return engine_.Placed(); }
    // The walk's counter of row k; 0 between runs.
    int ChildCount(int row) const { return engine_.ChildCount(row); }

private:
    KochEngine engine_;
};

// The generator of every segment: the snowflake has only the one.
inline const KochGenerator& KochSelector(int) { return KochBump; }

template <typename SideStart, typename Leaf, typename Settle>
void KochCurve::Walk(int level, SideStart&& sideStart, Leaf&& leaf, Settle&& settle)
{
    constexpr double SideAngle = (2 * FigurePi) / 3; // s: the turn from one vertex to the next
    constexpr double ApexAngle = FigurePi / 2;       // h: the first vertex straight above the centre

    for (int side = 1; side <= 3; ++side) {
        const double from = (side - 1) * SideAngle + ApexAngle;
        const double to = side * SideAngle + ApexAngle;
        const double x1 = 320 + 200 * std::cos(from);
        const double y1 = 200 - 200 * std::sin(from);
        sideStart(x1, y1);
        engine_.Subdivide(x1, y1, 320 + 200 * std::cos(to), 200 - 200 * std::sin(to), level, KochChildren, KochSelector,
                          leaf, settle);
    }
}

template <std::derived_from<Canvas> Surface>
FigureResult KochCurve::Draw(Surface& canvas, const KochParams& params)
{
    const Colour black = PaletteColour(0);
    canvas.Clear();
    canvas.SetScale(120, 400, 520, 0);
    const auto sideStart = [&](double x, double y) { canvas.PlotPoint(x, y, black); };
    const PixelGrid& grid = canvas.Grid();
    // Subtrees whose pixels are known are settled with one point (see SegmentCulling).
    const int drawn = std::clamp(params.Level, 0, KochMaxLevel);
    SegmentCulling culling(grid);
    const auto markedSideStart = [&](double x, double y) {
        sideStart(x, y);
        culling.Mark(x, y);
    };
    // A line's two end pixels are drawn whenever the ends are on the area.
    const auto leaf = [&](double x1, double y1, double x2, double y2) {
        canvas.DrawLine(x1, y1, x2, y2, black);
        culling.Mark(x1, y1);
        culling.Mark(x2, y2);
    };
    Walk(drawn, markedSideStart, leaf, [&](const SegmentNode& node) {
        const PixelBox reach = BoxInPixels(grid, KochReach, node.X1, node.Y1, node.X2, node.Y2);
        return culling.Settle(reach, node.X2, node.Y2, sideStart);
    });
    return {};
}

extern template FigureResult KochCurve::Draw<Canvas>(Canvas& canvas, const KochParams& params);

// The one drawing call of the Koch window: the snowflake of params.Level on any canvas.
template <std::derived_from<Canvas> Surface>
FigureResult Draw(Surface& canvas, const KochParams& params)
{
    return KochCurve().Draw(canvas, params);
}

} // namespace morvanes
