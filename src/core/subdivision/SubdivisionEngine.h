#pragma once
// The segment subdivision walk shared by the Koch and dragon curves.
//
// A curve grows from one segment (level 0) by replacing every segment with n children whose end
// points are fixed complex multiples of the parent: child m of P→Q runs from P + w(m)·(Q − P) to
// P + w(m + 1)·(Q − P). The tree of segments is walked depth first without recursion: the engine
// keeps, for each level k, the segment being worked on and how many of its siblings have been
// placed so far. Each level-L segment (a leaf) goes to the caller's leaf action in curve order, so
// each leaf starts where the previous one ended.
//
// The walk's tables are sized by MaxLevel, private to the engine and live as long as it does; a run
// leaves every counter it used at 0, so runs follow one another without a reset. Selector and leaf
// are template callables so that the walk inlines them: Koch level 10 is 3 × 4^10 leaves.
//
// A caller may also pass a settle hook, shown every segment above the leaf level as soon as it is
// placed (a SegmentNode: its level, its place among its siblings and its ends) and asked "can this
// segment's whole subtree be settled without walking it?" When the hook says yes (it has drawn
// whatever the subtree would draw), the walk goes on with the segment's next sibling as if the
// subtree had been walked; when it says no, the walk runs exactly as without it.

#include "core/subdivision/NoAction.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace morvanes {

// One segment of the walk as the settle hook sees it.
struct SegmentNode {
    int Level = 0;                         // 0 for the initial segment
    int Position = 0;                      // its place among its siblings, 1 … n; 0 for the initial segment
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0; // its start and its end
};

// The settle hook of a plain walk: never settles anything.
struct NeverSettle {
    constexpr bool operator()(const SegmentNode&) const { return false; }
};

// w(j) = CoefRe(j) + i·CoefIm(j) for rows 1..MaxChildren + 1; row 0 is never read.
template <int MaxChildren>
struct GeneratorTable {
    static_assert(MaxChildren >= 1);
    std::array<double, MaxChildren + 2> CoefRe{};
    std::array<double, MaxChildren + 2> CoefIm{};
};

template <int MaxLevelRows, int MaxChildren>
class SubdivisionEngine {
public:
    static_assert(MaxLevelRows >= 0 && MaxChildren >= 1);
    static constexpr int MaxLevel = MaxLevelRows;
    using Generator = GeneratorTable<MaxChildren>;

    // Row k (0..MaxLevel + 1): children of the current level k − 1 segment placed so far. Every
    // counter is 0 between runs.
    int ChildCount(int row) const { return row >= 0 && row <= MaxLevel + 1 ? childCount_[row] : 0; }

    // Segments placed by every walk so far: what a walk costs.
    std::int64_t Placed() const { return placed_; }

    // One complete walk of the segment (x1, y1)→(x2, y2). The level is clamped to 0..MaxLevel and n
    // to 1..MaxChildren, so no argument can take the walk outside its tables. selector(parentCount)
    // returns the Generator for a child, given the place of its parent among its own siblings (0
    // for the initial segment); leaf(startX, startY, endX, endY) receives each level-L segment, n^L
    // of them in curve order. settle(node) is asked about each segment just placed below the
    // initial one and above the leaf level.
    template <typename Selector, typename Leaf, typename Settle = NeverSettle>
    void Subdivide(double x1, double y1, double x2, double y2, int level, int n, Selector&& selector, Leaf&& leaf,
                   Settle&& settle = {})
    {
        segStartX_[0] = x1;
        segStartY_[0] = y1;
        segEndX_[0] = x2;
        segEndY_[0] = y2;
        const int last = std::clamp(level, 0, MaxLevel);
        const int children = std::clamp(n, 1, MaxChildren);
        int k = 0;
        bool settled = false; // the segment in row k − 1 has been settled by the hook
        for (;;) {
            ++k;
            int m = 1;
            if (k > last || settled) {
                if (!settled)
                    leaf(segStartX_[last], segStartY_[last], segEndX_[last], segEndY_[last]);
                settled = false;
                // Unwind: clear the level being left, go up while that level's parent is complete.
                for (;;) {
                    childCount_[k] = 0;
                    --k;
                    if (k < 1)
                        return;
                    if (childCount_[k] < children)
                        break;
                }
                m = childCount_[k] + 1;
            }
            // Child m of row k − 1, both ends measured from the parent's start point, so the end of
            // child m and the start of child m + 1 are the same expression and agree exactly.
            const double startX = segStartX_[k - 1];
            const double startY = segStartY_[k - 1];
            const double dx = segEndX_[k - 1] - startX;
            const double dy = segEndY_[k - 1] - startY;
            const Generator& w = selector(childCount_[k - 1]);
            segStartX_[k] = startX + (dx * w.CoefRe[m] - dy * w.CoefIm[m]);
            segStartY_[k] = startY + (dx * w.CoefIm[m] + dy * w.CoefRe[m]);
            segEndX_[k] = startX + (dx * w.CoefRe[m + 1] - dy * w.CoefIm[m + 1]);
            segEndY_[k] = startY + (dx * w.CoefIm[m + 1] + dy * w.CoefRe[m + 1]);
            ++childCount_[k];
            ++placed_;
            settled = k < last &&
                settle(SegmentNode{k, childCount_[k], segStartX_[k], segStartY_[k], segEndX_[k], segEndY_[k]});
        }
    }

private:
    // The segment currently worked on at each level.
    std::array<double, MaxLevel + 1> segStartX_{};
    std::array<double, MaxLevel + 1> segStartY_{};
    std::array<double, MaxLevel + 1> segEndX_{};
    std::array<double, MaxLevel + 1> segEndY_{};
    std::array<int, MaxLevel + 2> childCount_{};
    std::int64_t placed_ = 0;
};

} // namespace morvanes
