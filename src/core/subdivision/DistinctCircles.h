#pragma once
// A circle figure level by level as the set of its distinct circles.
//
// Every circle of one level has the same radius, and the subtree below a circle is the same for
// every circle of its level, moved to its centre. So two circles of a level whose centres lie
// within a fine step of each other (an eighth of a pixel) draw the same pixels to within that
// step, and so do their subtrees: the level is kept as the set of its distinct centres, one circle
// for each fine cell of the pixel grid they fall in, and the next level grows from that set. The
// centre kept for a cell is one the walk itself computes (the first to arrive, by the walk's own
// arithmetic from a centre kept on the level above), so every circle drawn is one of the figure's
// own; a circle left out lies within a fine step of one kept, plus the steps its ancestors were
// merged by. Where the ratio is within a hair of ±1 the levels stack almost on top of each other
// and a level of 6^99 circles lands on some tens of thousands of cells; where hundreds of children
// ring every circle, their rings fill a few thousand cells of each pixel.
//
// The circles of a level are drawn on a bitmap of the area, each on its own where they are few,
// or, where they are many, by stamping one outline per sixteenth-pixel position of the centre at
// every centre in that position (shifted ORs of whole bitmap rows). Only the pixels that each level
// adds go to the caller, once each; when every pixel of the area is drawn, nothing deeper can add
// one and the sweep stops.

#include "core/raster/PixelGrid.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace morvanes {

// One level of a figure: the radius of its circles and the offsets of each circle's children from
// its centre, in user units, as the walk computes them (the radius keeps its sign; the offsets are
// empty on the last level).
struct CircleLevel {
    double radius = 0;
    std::vector<std::pair<double, double>> childOffsets;
};

struct DistinctCirclesRun {
    std::int64_t circles = 0;  // distinct circles drawn, over every level
    std::int64_t placed = 0;   // child centres computed, over every level
    int levels = 0;            // the levels below the first one the sweep went through
    bool areaFull = false;     // stopped early: every pixel of the area was drawn
};

// Draws the figure whose first level is one circle centred at the user origin. keep(level, x, y)
// tells whether a circle of `level` centred at (x, y) may show or have descendants that show; false
// passes over it and everything below it. plot(column, row) gets each pixel of the area that
// becomes part of the picture, once. `grid` carries the figure's scale.
// Centres are told apart on a grid of this many cells a pixel each way.
inline constexpr int DistinctCentreCells = 8;

DistinctCirclesRun DrawDistinctCircles(const PixelGrid& grid, const std::vector<CircleLevel>& levels,
                                       const std::function<bool(int, double, double)>& keep,
                                       const std::function<void(int, int)>& plot);

// What DrawDistinctCircles may cost at most for a level of `centres` circles of `radius` pixels
// (radius under half a pixel: one pixel each) whose centres lie within `spread` pixels of each
// other, in pixel and word operations: the cheaper of drawing each and stamping them.
double DistinctLevelDrawCost(double centres, double radius, double spread, const PixelGrid& grid);

} // namespace morvanes
