#pragma once
// The dragon curve: one segment folded in half, level after level, drawn as one unbroken path.
//
// "start" clears the surface, sets the scale (40, 400)–(440, 0), plots the start of the segment
// (100, 250)→(350, 250) and subdivides it with two children per segment: a segment whose own position among its siblings is even (0 for the first segment, or 2)
// folds by RightFold, an odd one (1) by LeftFold. Every leaf is drawn with DrawLineTo its end, so
// the path runs on from the point plotted first, 2^L pieces of 250 / √2^L units.
//
// Every level of the tables, 0..100, draws its own picture: the walk settles every subtree whose
// pixels are known without walking it (SegmentCulling), on every canvas alike, so level 100 costs
// about what level 20 does.

#include "core/raster/Canvas.h"
#include "core/subdivision/FigureResult.h"
#include "core/subdivision/SegmentCulling.h"
#include "core/subdivision/SubdivisionEngine.h"

#include <algorithm>
#include <concepts>
#include <cstdint>

namespace morvanes {

inline constexpr int DragonMaxLevel = 100;
inline constexpr int DragonChildren = 2;

using DragonEngine = SubdivisionEngine<DragonMaxLevel, DragonChildren>;
using DragonGenerator = DragonEngine::Generator;

// The two folds: the middle point at the parent's midpoint moved sideways by half its length, to
// the left of the direction of travel or to the right (y grows upwards), so the children meet at a
// right angle.
inline constexpr DragonGenerator LeftFold{{0, 0, 0.5, 1}, {0, 0, 0.5, 0}};
inline constexpr DragonGenerator RightFold{{0, 0, 0.5, 1}, {0, 0, -0.5, 0}};

// The fold a segment's children take, from the segment's own position among its siblings.
inline const DragonGenerator& DragonFold(int position) { return position % 2 == 0 ? RightFold : LeftFold; }

// Where the subtree of a segment can reach, as a pixel box, given the segment's own position among
// its siblings (which fixes how it folds, and so its whole subtree's shape). See DragonCurve.cpp.
PixelBox DragonReachInPixels(const PixelGrid& grid, int position, double startX, double startY, double endX,
                             double endY);

// The walk level for the window's typed Level: its whole part (2.7 → 2), 0 for negative values and
// NaN, DragonMaxLevel above that.
int DragonWalkLevel(double level);

// Below this many pixels a subtree counts as its end point. Every segment of level 22 reaches
// further than that (at least 0.19 pixel one way), so up to level 22 the picture is the full walk's
// exactly; deeper, a pixel the curve grazes by less than this may stay empty.
inline constexpr double DragonResolution = 0.15;

// What the window stores: the level as typed, made a walk level by DragonWalkLevel.
struct DragonParams {
    double Level = 0.0;
};

class DragonCurve {
public:
    // The window's whole drawing minus its timing. Templated on the canvas so that a final one has
    // its DrawLineTo inlined into the walk.
    template <std::derived_from<Canvas> Surface>
    FigureResult Draw(Surface& canvas, const DragonParams& params);

    // The walk behind Draw, with the drawing left to the caller: start(x, y) once for the path's
    // first point, then leaf(startX, startY, endX, endY) for each piece in path order, except in
    // the subtrees that settle(node) settles (see SubdivisionEngine). The level is clamped to
    // 0..DragonMaxLevel.
    template <typename Start, typename Leaf, typename Settle = NeverSettle>
    void Walk(int level, Start&& start, Leaf&& leaf, Settle&& settle = {});

    // Segments placed by every walk so far.
    std::int64_t Placed() const { return engine_.Placed(); }
    // The walk's counter of row k; 0 between runs.
    int ChildCount(int row) const { return engine_.ChildCount(row); }

private:
    DragonEngine engine_;
};

template <typename Start, typename Leaf, typename Settle>
void DragonCurve::Walk(int level, Start&& start, Leaf&& leaf, Settle&& settle)
{
    start(100.0, 250.0);
    engine_.Subdivide(100, 250, 350, 250, std::clamp(level, 0, DragonMaxLevel), DragonChildren, DragonFold, leaf,
                      settle);
}

template <std::derived_from<Canvas> Surface>
FigureResult DragonCurve::Draw(Surface& canvas, const DragonParams& params)
{
    const Colour black = PaletteColour(0);
    canvas.Clear();
    canvas.SetScale(40, 400, 440, 0);
    const auto start = [&](double x, double y) { canvas.PlotPoint(x, y, black); };
    const PixelGrid& grid = canvas.Grid();
    SegmentCulling culling(grid, DragonResolution);
    const auto markedStart = [&](double x, double y) {
        start(x, y);
        culling.Mark(x, y);
    };
    // A line's end pixel is drawn whenever the end is on the area.
    const auto leaf = [&](double, double, double x2, double y2) {
        canvas.DrawLineTo(x2, y2, black);
        culling.Mark(x2, y2);
    };
    Walk(DragonWalkLevel(params.Level), markedStart, leaf, [&](const SegmentNode& node) {
        const PixelBox reach = DragonReachInPixels(grid, node.Position, node.X1, node.Y1, node.X2, node.Y2);
        return culling.Settle(reach, node.X2, node.Y2, start);
    });
    return {};
}

extern template FigureResult DragonCurve::Draw<Canvas>(Canvas& canvas, const DragonParams& params);

// The one drawing call of the dragon window: the curve of params.Level on any canvas.
template <std::derived_from<Canvas> Surface>
FigureResult Draw(Surface& canvas, const DragonParams& params)
{
    return DragonCurve().Draw(canvas, params);
}

} // namespace morvanes
