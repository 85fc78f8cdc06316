#pragma once
// The Koch snowflake: the Koch curve on the three sides of a triangle.
//
// "start" clears the surface, sets the scale (120, 400)–(520, 0), fills the four-child generator
// (0, 0.33, 0.5 + 0.2886i, 0.66, 1) and then, side after side, writes the side into row 0 of the
// engine, plots its start point and subdivides it, drawing every leaf as a whole line. Level L draws
// 3 × 4^L lines: 3 at level 0, 768 at level 4, 3 × 4^10 at level 10, the last level the tables hold.
// Coordinates stay double until they are handed to the canvas.

#include "core/subdivision/FigurePi.h"
#include "core/subdivision/SegmentCulling.h"
#include "core/subdivision/SubdivisionEngine.h"
#include "core/raster/Canvas.h"

#include <algorithm>
#include <cmath>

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

class KochCurve {
public:
    // The window's whole drawing minus its timing. Level is 0, 4, 7 or 10 from the option buttons;
    // any other value is clamped to 0..KochMaxLevel. Templated on the canvas so that a final one
    // (the window's surface, a bare Raster) has its DrawLine inlined into the walk: level 10 draws
    // three million lines.
    template <class Surface>
    void Draw(Surface& canvas, int level);

    // The walk behind Draw, with the drawing left to the caller: sideStart(x, y) before each side,
    // leaf(startX, startY, endX, endY) for each of its 4^level lines, except in the subtrees that
    // settle(row) settles (see SubdivisionEngine). NoAction times the bare walk.
    template <typename SideStart, typename Leaf, typename Settle = NeverSettle>
    void Walk(int level, SideStart&& sideStart, Leaf&& leaf, Settle&& settle = {});

    const KochEngine& Engine() const { return engine_; }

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
        engine_.SegStartX[0] = 320 + 200 * std::cos(from);
        engine_.SegStartY[0] = 200 - 200 * std::sin(from);
        engine_.SegEndX[0] = 320 + 200 * std::cos(to);
        engine_.SegEndY[0] = 200 - 200 * std::sin(to);
        sideStart(engine_.SegStartX[0], engine_.SegStartY[0]);
        engine_.Subdivide(level, KochChildren, KochSelector, leaf, settle);
    }
}

template <class Surface>
void KochCurve::Draw(Surface& canvas, int level)
{
    const Colour black = PaletteColour(0);
    canvas.Clear();
    canvas.SetScale(120, 400, 520, 0);
    const auto sideStart = [&](double x, double y) { canvas.PlotPoint(x, y, black); };
    const auto line = [&](double x1, double y1, double x2, double y2) { canvas.DrawLine(x1, y1, x2, y2, black); };
    const PixelGrid* grid = canvas.Grid();
    if (!grid) {
        Walk(level, sideStart, line);
        return;
    }
    // Subtrees whose pixels are known are settled with one point (see SegmentCulling).
    const int drawn = std::clamp(level, 0, KochMaxLevel);
    SegmentCulling culling(*grid);
    const auto markedSideStart = [&](double x, double y) {
        sideStart(x, y);
        culling.Mark(x, y);
    };
    // A line's two end pixels are drawn whenever the ends are on the area.
    const auto leaf = [&](double x1, double y1, double x2, double y2) {
        line(x1, y1, x2, y2);
        culling.Mark(x1, y1);
        culling.Mark(x2, y2);
    };
    Walk(drawn, markedSideStart, leaf, [&](int row) {
        const PixelBox reach =
            BoxInPixels(*grid, KochReach, engine_.SegStartX[row], engine_.SegStartY[row], engine_.SegEndX[row], engine_.SegEndY[row]);
        return culling.Settle(reach, engine_.SegEndX[row], engine_.SegEndY[row], sideStart);
    });
}

extern template void KochCurve::Draw<Canvas>(Canvas& canvas, int level);

} // namespace morvanes
