#pragma once
// Settling whole subtrees of a subdivision curve by their pixels.
//
// A curve of level L drawn leaf by leaf costs n^L lines, but its picture is only the pixels those
// lines touch. Every point of a segment's subtree, at any depth, lies in a region fixed in the
// segment's own frame (see FindReachBox). The subtree's first leaf starts where the line before it
// ended, on a pixel drawn already, and its last leaf ends on the segment's end. So when that region
// lies wholly outside the area, every leaf is clipped away; and when every pixel the region
// overlaps is drawn already but for the one the segment ends on (a subtree within one pixel, or
// one crossing from a drawn pixel into the next, or one that comes back through pixels the curve
// has filled), the subtree adds exactly the end's pixel. In each case its picture is known without
// walking it: the caller plots the end, which also leaves the current point where the walk would. Everywhere else the walk goes on as written, so the picture is the full
// walk's, pixel for pixel.
//
// Deep levels therefore cost what the curve's pixels cost, not n^L: a subtree is walked only where
// it may still reach a pixel that nothing has drawn yet. At levels above about 95 the dragon's leaves are
// shorter than what double precision resolves at its coordinates (a few units in the last place);
// the walk never gets that deep, because every subtree settles at a level where its segments are
// still resolved, so the picture there is the pixels of the limit curve that the deeper levels
// converge to.

#include "core/raster/PixelGrid.h"
#include "core/subdivision/SubdivisionEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace morvanes {

// Where a segment's subtree can reach, in the segment's own frame: the segment runs from (0, 0) to
// (1, 0), the second axis points to the left of its direction of travel, and every point of every
// descendant at any depth lies in [X0, X1] × [Y0, Y1].
struct ReachBox {
    double X0 = 0, X1 = 1, Y0 = 0, Y1 = 0;
};

// A box that holds the subtree, for every choice among the given generators, where child m maps z to
// w(m) + (w(m+1) − w(m))·z.
//
// First a disc: child m's midpoint lies d_m = |(w(m) + w(m+1))/2 − ½| from the parent's and its own
// subtree reaches h × |w(m+1) − w(m)| further, so every point lies within h = max(½, max over m of
// (d_m + λ_m·h)) lengths of the midpoint, found by iterating from ½. For the dragon the children are
// 1/√2 long with midpoints √2/4 away: h = (√2/4)/(1 − 1/√2) = 1.2071.
//
// Then the square around that disc shrinks to the bounding box of its own images, round after
// round: the subtree is the union of its children's subtrees, each inside the image of the box, so
// every round's box still holds it. Koch (0, 0.33, 0.5 + 0.2886i, 0.66, 1): [0, 1] × [0, 0.3477],
// since the bumps only ever point left and the tip's subtrees rise 0.2886 / (1 − 0.17) at most.
// Dragon: the turned images do not shrink the square, which stays [−0.71, 1.71] × [−1.21, 1.21].
template <int MaxChildren>
ReachBox FindReachBox(std::initializer_list<GeneratorTable<MaxChildren>> generators, int n)
{
    double h = 0.5;
    for (int round = 0; round < 1000; ++round) {
        double next = 0.5;
        for (const GeneratorTable<MaxChildren>& w : generators)
            for (int m = 1; m <= n; ++m) {
                const double midRe = (w.CoefRe[m] + w.CoefRe[m + 1]) / 2 - 0.5;
                const double midIm = (w.CoefIm[m] + w.CoefIm[m + 1]) / 2;
                const double lengthRe = w.CoefRe[m + 1] - w.CoefRe[m];
                const double lengthIm = w.CoefIm[m + 1] - w.CoefIm[m];
                next = std::max(next,
                                std::sqrt(midRe * midRe + midIm * midIm) +
                                    std::sqrt(lengthRe * lengthRe + lengthIm * lengthIm) * h);
            }
        if (next <= h)
            break;
        h = next;
    }
    ReachBox box{0.5 - h, 0.5 + h, -h, h};
    for (int round = 0; round < 1000; ++round) {
        ReachBox images{box.X1, box.X0, box.Y1, box.Y0}; // empty until the first image
        for (const GeneratorTable<MaxChildren>& w : generators)
            for (int m = 1; m <= n; ++m) {
                const double baseRe = w.CoefRe[m];
                const double baseIm = w.CoefIm[m];
                const double scaleRe = w.CoefRe[m + 1] - w.CoefRe[m];
                const double scaleIm = w.CoefIm[m + 1] - w.CoefIm[m];
                for (const double x : {box.X0, box.X1})
                    for (const double y : {box.Y0, box.Y1}) {
                        const double re = baseRe + scaleRe * x - scaleIm * y;
                        const double im = baseIm + scaleIm * x + scaleRe * y;
                        images.X0 = std::min(images.X0, re);
                        images.X1 = std::max(images.X1, re);
                        images.Y0 = std::min(images.Y0, im);
                        images.Y1 = std::max(images.Y1, im);
                    }
            }
        const ReachBox next{std::max(box.X0, images.X0), std::min(box.X1, images.X1), std::max(box.Y0, images.Y0),
                            std::min(box.Y1, images.Y1)};
        const bool settled = next.X0 == box.X0 && next.X1 == box.X1 && next.Y0 == box.Y0 && next.Y1 == box.Y1;
        box = next;
        if (settled)
            break;
    }
    // A hair of slack for the rounding of the walk's own arithmetic.
    constexpr double Slack = 1e-9;
    return {box.X0 - Slack, box.X1 + Slack, box.Y0 - Slack, box.Y1 + Slack};
}

// Where a subtree can reach, in continuous pixel coordinates: [LowC, HighC] × [LowR, HighR].
struct PixelBox {
    double LowC, HighC, LowR, HighR;
};

// The pixel box around a segment's ReachBox: start + x·along + y·left for (x, y) in the box, taken
// axis by axis.
inline PixelBox BoxInPixels(const PixelGrid& grid, const ReachBox& reach, double startX, double startY, double endX,
                            double endY)
{
    const double c = grid.ToColumn(startX);
    const double r = grid.ToRow(startY);
    const double alongC = (endX - startX) * grid.UnitX();
    const double alongR = (endY - startY) * grid.UnitY();
    const double leftC = -(endY - startY) * grid.UnitX();
    const double leftR = (endX - startX) * grid.UnitY();
    return {c + std::min(reach.X0 * alongC, reach.X1 * alongC) + std::min(reach.Y0 * leftC, reach.Y1 * leftC),
            c + std::max(reach.X0 * alongC, reach.X1 * alongC) + std::max(reach.Y0 * leftC, reach.Y1 * leftC),
            r + std::min(reach.X0 * alongR, reach.X1 * alongR) + std::min(reach.Y0 * leftR, reach.Y1 * leftR),
            r + std::max(reach.X0 * alongR, reach.X1 * alongR) + std::max(reach.Y0 * leftR, reach.Y1 * leftR)};
}

class SegmentCulling {
public:
    // `grid` must outlive the culling. A subtree whose reach is under `resolution` pixels across
    // both ways counts as the point where it ends (0: never).
    explicit SegmentCulling(const PixelGrid& grid, double resolution = 0)
        : grid_(grid), resolution_(resolution), wordsPerRow_((grid.Width() + 63) / 64),
          ink_(static_cast<std::size_t>(wordsPerRow_) * static_cast<std::size_t>(grid.Height()), 0)
    { }

    enum class Settled {
        No,      // walk it
        Outside, // every leaf is clipped away
        Covered, // every pixel the subtree could touch is drawn already, or is its end's
        Tiny,    // the subtree is narrower than the resolution: its end point stands for it
    };

    // What the subtree of a segment that reaches no further than `box` draws, if it can be told;
    // (endX, endY) is the segment's end. Its start is the end of the line drawn before it (or the
    // point plotted first), whose pixel is drawn already.
    Settled Judge(PixelBox box, double endX, double endY) const
    {
        if (!grid_.Valid())
            return Settled::No;
        // Slack for the rounding of the points the walk would compute, far below a pixel.
        constexpr double Slack = 1e-7;
        const double lowC = box.LowC - Slack;
        const double highC = box.HighC + Slack;
        const double lowR = box.LowR - Slack;
        const double highR = box.HighR + Slack;
        if (!(std::isfinite(lowC) && std::isfinite(highC) && std::isfinite(lowR) && std::isfinite(highR)))
            return Settled::No;
        // Lines are clipped to [-0.5, size - 0.5] on each axis: a box wholly beyond that draws nothing.
        const double width = grid_.Width();
        const double height = grid_.Height();
        if (highC < -0.5 || lowC > width - 0.5 || highR < -0.5 || lowR > height - 0.5)
            return Settled::Outside;
        if (highC - lowC < resolution_ && highR - lowR < resolution_)
            return Settled::Tiny;
        constexpr double LargestChecked = 16; // pixels across; larger boxes are walked
        if (highC - lowC > LargestChecked || highR - lowR > LargestChecked)
            return Settled::No;
        // The pixels the box overlaps, clipped to the area; the upper edge of the clip window still
        // rounds to the last pixel. The subtree draws some of them, and surely the pixels of its
        // start and its end (the ends of its first and last leaf): when every other one is drawn
        // already, plotting its end draws what it would.
        const int firstColumn = std::max(0, PixelGrid::PixelOf(std::max(lowC, -0.5)));
        const int lastColumn = std::min(grid_.Width() - 1, PixelGrid::PixelOf(std::min(highC, width - 0.5)));
        const int firstRow = std::max(0, PixelGrid::PixelOf(std::max(lowR, -0.5)));
        const int lastRow = std::min(grid_.Height() - 1, PixelGrid::PixelOf(std::min(highR, height - 0.5)));
        const double endC = grid_.ToColumn(endX);
        const double endR = grid_.ToRow(endY);
        const bool endOnArea = grid_.OnArea(endC, endR);
        const int endColumn = endOnArea ? PixelGrid::PixelOf(endC) : -1;
        const int endRow = endOnArea ? PixelGrid::PixelOf(endR) : -1;
        for (int row = firstRow; row <= lastRow; ++row)
            if (!RowInked(row, firstColumn, lastColumn, row == endRow ? endColumn : -1))
                return Settled::No;
        return Settled::Covered;
    }

    // Settles the subtree of a segment that reaches no further than `reach` and ends at (endX, endY)
    // if it can be told what it draws: plots the end with plot(x, y) and returns true. The
    // subtree's last leaf ends exactly where the segment does (its end is the last child's start
    // plus (end − start)·1, and the difference of points this close is exact), on the pixel the
    // subtree adds, on one drawn already, or off the area: plotting it draws what the subtree would
    // and leaves the current point where the walk would.
    template <class Plot>
    bool Settle(PixelBox reach, double endX, double endY, Plot&& plot)
    {
        if (Judge(reach, endX, endY) == Settled::No)
            return false;
        plot(endX, endY);
        Mark(endX, endY);
        return true;
    }

    // Notes that the pixel of a user point, if it is on the area, has been drawn.
    void Mark(double x, double y)
    {
        const double c = grid_.ToColumn(x);
        const double r = grid_.ToRow(y);
        if (!grid_.OnArea(c, r))
            return;
        const int column = PixelGrid::PixelOf(c);
        ink_[Word(column, PixelGrid::PixelOf(r))] |= std::uint64_t{1} << (column % 64);
    }

private:
    std::size_t Word(int column, int row) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(wordsPerRow_) +
            static_cast<std::size_t>(column / 64);
    }
    // Whether every pixel of the row from `first` to `last` (inclusive) but `spared` is drawn.
    bool RowInked(int row, int first, int last, int spared) const
    {
        for (int column = first; column <= last;) {
            const int bit = column % 64;
            const int span = std::min(64 - bit, last - column + 1);
            const std::uint64_t mask = (span == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << span) - 1)) << bit;
            std::uint64_t ink = ink_[Word(column, row)];
            if (spared >= 0 && spared / 64 == column / 64)
                ink |= std::uint64_t{1} << (spared % 64);
            if ((ink & mask) != mask)
                return false;
            column += span;
        }
        return true;
    }

    const PixelGrid& grid_;
    double resolution_;
    int wordsPerRow_;
    // Pixels known to be drawn, a bit each, row by row: the ends of the leaves drawn so far and the
    // pixels settled.
    std::vector<std::uint64_t> ink_;
};

} // namespace morvanes
