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
// own (where the caller samples a level's arc in place of its children, within a fraction of a
// fine step of one); a circle left out lies within a fine step of one kept, plus the steps its ancestors were
// merged by. Where the ratio is within a hair of ±1 the levels stack almost on top of each other
// and a level of 6^99 circles lands on some tens of thousands of cells; where hundreds of children
// ring every circle, their rings fill a few thousand cells of each pixel.
//
// The circles of a level are drawn on a bitmap of the area, each on its own where they are few,
// or, where they are many, by stamping one outline per sixteenth-pixel position of the centre at
// every centre in that position (shifted ORs of whole bitmap rows). Every pixel the picture
// ends up in goes to the caller, once each, when the sweep is done: a sweep that stops short of the
// whole figure hands over nothing.
//
// A subtree draws only pixels within its footprint: the disc, around its circle's centre, that
// every outline below it lies in, widened by the rounding to pixels. Once a level is drawn, a
// circle whose footprint holds no pixel of the area left undrawn can add nothing further down, and
// its subtree is settled: so a figure whose deep levels fall on pixels its upper levels filled
// (hundreds of children ringing every circle fill its disc) stops growing there. Where every
// outline below a circle lies outside it (a level marked `outside`), a circle with every open
// pixel inside it, half a pixel of rounding allowed, is settled too; so is one, however many there
// are, that holds the disc around the first circle's centre holding every open pixel, with a pixel
// to spare: nothing below it can ink a pixel that far inside it (every open pixel of 0.95 / 40 / 99
// lies inside the outer circle, which hundreds of thousands of circles a level enclose). Below a
// first level marked `outside`, no outline comes near enough to ink a pixel that lies inside the
// first circle more than three quarters of a pixel from its outline along its row and its column:
// the few open pixels left beside those are tried against a level instead of drawing it whole, and
// should the circles left grow in number from one level to the next once only pixels inside the
// first circle are open, a circle that holds each of those few out of its own outline's reach the
// same way is settled from then on; if they still grow and the budget cannot draw the levels left
// at that rate, the sweep gives up at once. When every pixel of the area is drawn, the sweep stops.
//
// The children of a level are told apart on a bitmap of the window they fall in, a bit a fine
// cell, where that window is small enough; else on a hash set of cells.
//
// The sweep counts the child centres it computes and what its drawing costs; a level that would
// take it past its budget is not begun, and the run says how deep it got and that it is not
// complete.

#include "core/raster/PixelGrid.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace morvanes {

// One level of a figure: the radius of its circles and the distance of each circle's children
// from its centre, in user units, as the walk computes them (both keep their sign; the distance is
// unused on the last level); and the footprint of a circle's subtree, the pixels from its centre
// within which everything below it lies (infinite where nothing bounds it).
struct CircleLevel {
    double radius = 0;
    double childDistance = 0;
    double footprint = 0;
    bool outside = false; // every outline below a circle lies outside it (ratios between 0 and 1)
};

// The (cos, sin) of the directions of a level's children from their parent, by level; none where
// they cannot be placed.
using DirectionsOf = std::function<const std::vector<std::pair<double, double>>&(int)>;

struct DistinctCirclesRun {
    std::int64_t circles = 0;       // distinct circles drawn, over every level
    std::int64_t placed = 0;        // child centres computed, over every level
    std::int64_t latticePlaced = 0; // of them, told apart on the bitmap of a window
    int levels = 0;                 // the levels below the first one the sweep drew
    bool complete = true;           // false: a level would have gone past the budget, and was not begun
};

// What a sweep may spend: child centres computed, and pixel and word operations drawing. A level
// whose children all fall within a window of at most DistinctLatticeCells fine cells tells them
// apart on a bitmap of that window, a bit a cell, at a fraction of the cost of a set of cells:
// its children count against `latticePlacements` alone; those of other levels against both.
struct DistinctCirclesBudget {
    double placements = 0;
    double drawing = 0;
    double latticePlacements = 0;
};

inline constexpr double DistinctLatticeCells = 64.0 * 1024 * 1024;

// Centres are told apart on a grid of this many cells a pixel each way.
inline constexpr int DistinctCentreCells = 8;

// Draws the figure whose first level is one circle centred at the user origin; the children of a
// level-k circle lie at childDistance × directionsOf(k)[m] from its centre, (cos, sin) of their
// angles (none: the sweep cannot go on, and is not complete).
// keep(level, x, y) tells whether a circle of `level` centred at (x, y) may show or have
// descendants that show; false passes over it and everything below it. plot(column, row) gets each
// pixel of the area that is part of the picture, once, and only if the sweep completes. `grid`
// carries the figure's scale. The sweep stops short of a level that would spend beyond `budget`.
DistinctCirclesRun DrawDistinctCircles(const PixelGrid& grid, const std::vector<CircleLevel>& levels,
                                       const DirectionsOf& directionsOf,
                                       const std::function<bool(int, double, double)>& keep,
                                       const std::function<void(int, int)>& plot, DistinctCirclesBudget budget);

} // namespace morvanes
