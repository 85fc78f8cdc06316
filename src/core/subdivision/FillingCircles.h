#pragma once
// The circles of a figure that fill the pixels a shallower walk leaves open.
//
// Where the circles grow level by level without bound (ratios between −1 and 0), or barely shrink
// (ratios just below −1), no subtree settles and the whole tree cannot be walked; but the pixels
// of the picture can run out first. After the walk to some depth has drawn its circles, this
// search looks for deeper circles of the walk, each one by its path of child numbers and computed
// by the walk's own arithmetic, that ink pixels still open, until no pixel of the area is open or
// the work runs out. A full area is the whole figure's picture, whatever the circles not looked
// at: they can add nothing.
//
// Two ways of looking suit the two kinds of figure; each goes first where it suits, and the other
// then takes what is left:
// - Circles that grow level by level (or shrink): a pixel still open is aimed at, one level at a
//   time. The centre of a level-k circle is the sum of the children's offsets of levels 1 to k,
//   and the offsets of level i grow with i: the path is chosen from its deepest level up, nearest
//   first, and a partial path is given up once the offsets still to come, however they fall,
//   cannot bring the circle's outline within reach of the pixel. The levels that have found
//   circles for the fewest partial paths are tried first.
// - Circles of nearly one size on every level searched (within a factor of 4): every offset is
//   about as long as the next, and the centre of a circle is steered instead. Levels i and
//   k + 1 − i take the same child, so that their offsets (of opposite signs) all but cancel and
//   leave their difference, a fraction of the radius, in that child's direction; those
//   differences, largest first, each take the direction that brings the centre nearest to a point
//   at the circle's radius from the pixel (at a few angles around it in turn), the last dozen the
//   direction that brings the circle's outline nearest to the pixel.
// Beyond FillingChildren children a circle (any number of them) a third way goes first, and beyond
// TabulatedChildren it is the only one: the circle is built. A path that takes one child on levels
// 1 to k − 1 puts the parent's centre anywhere on a circle about the origin (by that child's
// direction); the parent is placed where the last offset can bring the outline through the pixel,
// and the last child is solved for from where two circles cross, each direction rounded to its
// nearest children. With fewer children it takes what the other two leave. A circle under a pixel
// whose square reaches only a sliver into the disc such centres fill has its centre aimed into that
// sliver, and one a pixel across or more whose pixel's cross reaches only just within the outlines'
// reach has its outline aimed at the arm that does; and where the judge keeps only circles whose
// centres lie near the axes (rounding at −5e-6), the parent, or the last child, is placed on an axis.
// With a whole number of children the figure is its own mirror image across the x axis, and its
// own image turned by a quarter or half a turn where the children divide by four or two: after each
// way of looking, the images of the circles it found ink what they can, and the searches go on from
// there (−1.01 / 3 / 99, whose lower rows the searches do not reach, but whose upper rows' images
// do).
// Any way, a circle is drawn only where it inks a pixel still open, with the walk's rule for
// which circles show (the judge): a circle the judge passes over, and everything below it, is not
// part of the picture and is never used.

#include "core/raster/BitGrid.h"
#include "core/raster/PixelGrid.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace morvanes {

// A child number: a whole number from 1, held as a double so that a figure of any count has one
// for each of its children's directions (beyond 2^53, the whole doubles among them, whose
// directions lie within 1e-15 of a turn of each other).
using ChildNumber = double;

// One circle of the walk: its child number (1 for the first child) at each level from 1 down, and
// its centre and radius as the walk computes them.

struct PathCircle {
    std::vector<ChildNumber> path;
    double x = 0;
    double y = 0;
    double radius = 0;
};

struct FillingRun {
    bool full = false;               // every pixel of the area is drawn
    std::vector<PathCircle> circles; // the circles found, each of which inked a pixel open until then
};

// Searches the circles of levels firstLevel to `levels` of the figure (radiusRatio, inscribedCount)
// for ones that ink pixels not set in `drawn` (the area's pixels, on `grid` with the figure's
// scale), setting them as it goes, within about `budget` pixel and distance operations.
// canShow(x, y, radius) is the walk's judge: false passes over a circle and everything below it.
// For a ratio between 0 and 1, where each circle encloses its parent, it must pass every ancestor of
// a circle it passes, up to circles of 2^24 pixels (the walk's judge does: it passes over circles
// that enclose the whole area, or whose place rounding no longer knows, far larger ones).
// Any number of children a circle is searched.
FillingRun FillOpenPixels(const PixelGrid& grid, double radiusRatio, double inscribedCount, int firstLevel, int levels,
                          BitGrid& drawn, const std::function<bool(double, double, double)>& canShow, double budget);

// The largest circle, in pixels, that the search for enclosing circles (a ratio between 0 and 1)
// draws, and up to which it judges a path's circle alone (see FillOpenPixels): within it a centre's
// rounding stays a few millionths of a pixel.
inline constexpr double EnclosingRadiusLimit = 1 << 24;

// Up to FillingChildren children a circle are tried one by one first; up to TabulatedChildren the
// searches keep their directions in tables (16 MB at most), and FindReachingCircles takes no more.
inline constexpr double FillingChildren = 256;
inline constexpr double TabulatedChildren = 1 << 20;

struct ReachingRun {
    bool complete = false;           // every circle that can ink the area is among `circles`
    std::vector<PathCircle> circles; // the walk's circles whose outlines come within reach of the area
};

// Every circle of levels firstLevel + 1 to `levels` that the walk draws (canShow, its judge, lets it
// and every circle above it through) and whose outline comes within reach of the area's pixels, for
// circles that grow level by level outside their parents (ratios between −1 and 0; between 0 and 1
// a level's circles enclose the area or not by where they lie, not by their size, and the search
// would take a level whose circle about the origin encloses the area for one that inks nothing).
// Each level's circles are looked for from the path's deepest choice up, the largest offset first:
// a partial path is given up once the offsets still to come, however they fall, cannot bring the
// outline to the area. The picture of the walk to firstLevel and these circles is the whole
// figure's. Incomplete when the work exceeds `budget` (offsets and circles' rows and columns), or
// for more than TabulatedChildren children.
// Given `drawn` (the area's pixels drawn so far), the pixels it leaves open are settled instead:
// only circles that can reach the box about the pixels still open are looked for (the box shrinks
// as they are drawn), and only those that ink one are kept, and drawn in `drawn`. Complete when
// every such circle was looked at, or no pixel is left open: with those drawn as well, the picture
// is the whole figure's.
ReachingRun FindReachingCircles(const PixelGrid& grid, double radiusRatio, double inscribedCount, int firstLevel,
                                int levels, const std::function<bool(double, double, double)>& canShow, double budget,
                                BitGrid* drawn = nullptr);

// For circles that shrink level by level or barely grow (ratios beyond ±1), where the offsets below
// any circle add up to a finite length: each pixel `drawn` leaves open is either inked by a circle of
// levels firstLevel + 1 to `levels` that the walk draws (canShow, its judge, lets it and every
// circle above it through), found by its path and drawn in `drawn`, or shown to be inked by none.
// Below a circle, every offset reaches in any direction at most its length times the cosine of the
// angle to the nearest child's direction: a circle whose subtree cannot reach the pixel's square
// that way is not looked below, nor one whose subtree's outlines all hold the pixel inside them
// (judged, where every circle is a pixel across or more, on the cross through the pixel's middle,
// where their samples fall). Complete when every open pixel is settled so, within about
// `budget` offsets and pixel operations: with the circles found drawn as well, the picture is the
// whole figure's.
ReachingRun SettleOpenPixels(const PixelGrid& grid, double radiusRatio, double inscribedCount, int firstLevel,
                             int levels, const std::function<bool(double, double, double)>& canShow, double budget,
                             BitGrid& drawn);

} // namespace morvanes
