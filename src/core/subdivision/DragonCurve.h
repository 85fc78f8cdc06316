#pragma once
// The dragon curve: one segment folded in half, level after level, drawn as one unbroken path.
//
// "start" clears the surface, sets the scale (40, 400)–(440, 0), writes the segment
// (100, 250)→(350, 250) into row 0, plots its start and subdivides it with two children per
// segment: a segment whose own position among its siblings is even (0 for the first segment, or 2)
// folds by RightFold, an odd one (1) by LeftFold. Every leaf is drawn with DrawLineTo its end, so
// the path runs on from the point plotted first, 2^L pieces of 250 / √2^L units.
//
// The tables hold levels 0..100, but 2^100 lines would never finish, so levels above
// DragonDrawnLevelCap are drawn at the cap. Leaves shrink by √2 per level; at level 24 a leaf is
// 0.06 pixel and 2^24 lines take about 0.4 s on the bare raster (24 ns a line). The dragon's edge
// is fractal, so deeper levels still reach a few more edge pixels (level 30 differs from level 24
// in 221 of 148,225 pixels, from level 28 in 15) at twice the time per level.

#include "core/subdivision/SubdivisionEngine.h"
#include "core/raster/Canvas.h"

namespace morvanes {

inline constexpr int DragonMaxLevel = 100;
inline constexpr int DragonChildren = 2;
// The deepest level drawn; a higher level draws this one.
inline constexpr int DragonDrawnLevelCap = 24;

using DragonEngine = SubdivisionEngine<DragonMaxLevel, DragonChildren>;
using DragonGenerator = DragonEngine::Generator;

// The two folds: the middle point at the parent's midpoint moved sideways by half its length, to
// the left of the direction of travel or to the right (y grows upwards), so the children meet at a
// right angle.
inline constexpr DragonGenerator LeftFold{{0, 0, 0.5, 1}, {0, 0, 0.5, 0}};
inline constexpr DragonGenerator RightFold{{0, 0, 0.5, 1}, {0, 0, -0.5, 0}};

// The walk level for the window's typed Level: its whole part (2.7 → 2), 0 for negative values and
// NaN, DragonMaxLevel above that.
int DragonWalkLevel(double level);

class DragonCurve {
public:
    // The window's whole drawing minus its timing. The level is clamped to 0..DragonMaxLevel and
    // drawn at no more than DragonDrawnLevelCap. Templated on the canvas so that a final one has
    // its DrawLineTo inlined into the walk.
    template <class Surface>
    void Draw(Surface& canvas, int level);

    // The walk behind Draw, with the drawing left to the caller: start(x, y) once for the path's
    // first point, then leaf(startX, startY, endX, endY) for each piece in path order.
    template <typename Start, typename Leaf>
    void Walk(int level, Start&& start, Leaf&& leaf);

    const DragonEngine& Engine() const { return engine_; }

private:
    DragonEngine engine_;
};

template <typename Start, typename Leaf>
void DragonCurve::Walk(int level, Start&& start, Leaf&& leaf)
{
    engine_.SegStartX[0] = 100;
    engine_.SegStartY[0] = 250;
    engine_.SegEndX[0] = 350;
    engine_.SegEndY[0] = 250;
    start(engine_.SegStartX[0], engine_.SegStartY[0]);

    const int drawn = std::min(std::clamp(level, 0, DragonMaxLevel), DragonDrawnLevelCap);
    engine_.Subdivide(
        drawn, DragonChildren,
        [](int parentCount) -> const DragonGenerator& { return parentCount % 2 == 0 ? RightFold : LeftFold; },
        leaf);
}

template <class Surface>
void DragonCurve::Draw(Surface& canvas, int level)
{
    const Colour black = PaletteColour(0);
    canvas.Clear();
    canvas.SetScale(40, 400, 440, 0);
    Walk(
        level, [&](double x, double y) { canvas.PlotPoint(x, y, black); },
        [&](double, double, double x2, double y2) { canvas.DrawLineTo(x2, y2, black); });
}

extern template void DragonCurve::Draw<Canvas>(Canvas& canvas, int level);

} // namespace morvanes
