#pragma once
// The recursive circle figure: circles inscribed in circles.
//
// "start" clears the surface, sets the scale (-220, 220)–(220, -220) and draws the outer circle of
// radius 200 at the origin. Each circle then holds InscribedCount children of radius
// r / RadiusRatio, each r − r / RadiusRatio from its centre at the angles 0, AngleStep,
// 2·AngleStep, … with AngleStep = 6.28318 / InscribedCount, down to Level levels. The tree is walked
// depth first without recursion, by the same per-level counters as the segment subdivision: row k
// of CircleX, CircleY and CircleRadius holds the circle being worked on at level k and
// ChildCount(k) how many of its siblings have been placed. Every circle is drawn the moment it is
// placed, before its children.
//
// The picture is every circle of the whole tree, however many there are. Draw first settles a plan
// (PlanCircles, from the three values and the size of the canvas's pixel grid alone) and then
// draws once:
// - OuterCircle: a Level below 1 (or NaN), InscribedCount or RadiusRatio 0, NaN or infinite, and
//   ratio 1 (every child is its parent) draw the outer circle alone.
// - WalkEvery: a figure of up to a few million circles is walked circle by circle, exactly as
//   written: its picture is the walk's, pixel for pixel. Circles whose pixels cannot show are
//   passed over with everything inside them (off the area, enclosing it, or so large that rounding
//   could move the outline by a pixel), which changes no pixel.
// - WalkAndStamp and Ring: beyond that, for ratios beyond ±1 (circles that shrink level by level),
//   the walk goes down to a level of some hundred thousand circles and the levels below it are
//   stamped on bitmaps (see CircleStamps); Ring stamps from the outer circle's own children (a
//   billion of them on one ring). Every circle lands within a pixel of where the walk draws it, at
//   a cost that grows with the picture's area instead of with InscribedCount^Level.
// - DistinctCentres: what is left. Ratios between −1 and 0 first look for every circle that can
//   reach the area, each by its path of child numbers and by the walk's own arithmetic, below the
//   deepest level whose whole tree fits the bounds (see FindReachingCircles): where the circles grow
//   so fast that rounding leaves a dozen levels or so whose outlines can be placed (−0.1 / 6 / 99),
//   or with two or three children a circle (−0.5 / 3 / 99, some thirty-five levels), few of them
//   cross the picture, and the walk of that depth and those circles are the whole figure, drawn in
//   a fraction of the bounds. Where they are too many, the sweep: every circle of a level has the
//   same radius, and a circle's subtree is the same for every circle of its level, moved to its
//   centre, so a level is drawn as the set of its distinct centres (those within an eighth of a
//   pixel of each other counted once) instead of the multiset of its circles, and the next level
//   grows from that set; a circle whose subtree can only fall on pixels drawn already is settled,
//   and a full area ends the sweep (see DistinctCircles). Ratios within a hair of ±1 stack their
//   levels almost on top of each other, hundreds of children a level fill their parent's disc,
//   ratios between −1 and 0 may grow their circles until they fill the picture: either way the
//   sets stay the size of the picture while the tree grows beyond any count. The picture is within
//   a pixel of the walk's. More than a million children on a circle are taken from their arc,
//   sampled every 1/32 pixel; between 0 and 1, where every descendant encloses its circle, a circle
//   with every open pixel inside it is settled (0.5 / 1e9 / 99 fills the area beyond the outer
//   circle at its first level).
// - Filling, the other half of DistinctCentres: ratios between −1 and 0 with many children make
//   every child larger than its parent, touching it from outside, so the circles grow without
//   bound, every branch keeps crossing the picture and no subtree settles; ratios just below −1
//   keep the circles nearly one size and every subtree reaches far beyond the picture. Where no
//   subtree is bounded within reach of the area the sweep settles nothing, and this goes first
//   (elsewhere it follows a sweep that does not finish): the walk draws the deepest level whose
//   whole tree fits the bounds, on every branch alike, and a search then looks
//   deeper for circles of the walk, each by its path of child numbers and by the walk's own
//   arithmetic, that ink the pixels left open (see FillingCircles): at −0.5 / 6 / 99 down to level
//   35 or so, near −1 down to level 98, with any number of children a circle. When no pixel
//   is left open, nothing further can add one: the picture is the full area, whole, within the
//   bounds of the other deep figures. Should neither this nor the sweep complete, the search for
//   every circle that can reach the area is given the whole bounds.
// - Enclosing, the other half of DistinctCentres for ratios between 0 and 1: every circle below
//   the outer one encloses it, so no outline inks a pixel that lies between the outer circle's own
//   rounded samples on its column and on its row; with dozens of children a circle, or billions,
//   the circles of a few levels ink every other pixel the tree can reach. After the walk to the
//   deepest level whose whole tree fits the bounds, a search finds, for each pixel still open
//   outside those, a circle of the walk that inks it, by its path of child numbers and the walk's
//   own arithmetic (see FillingCircles); when every one is found, that walk and those circles are
//   the whole figure, pixel for pixel, in a fraction of the bounds (0.9 / 300 / 99, 0.99 / 100 / 99,
//   0.9 / 1e9 / 99). Every circle also lies within 2r − 200 of the origin, r the deepest level's
//   radius, so where all the levels are within the search's reach, no outline inks a pixel beyond
//   that circle's samples either (0.999 / 300 / 99, whose circles never reach the corners). This
//   goes first between 0 and 1, and at any ratio where a circle has more than a million children
//   (the sweep would take them from their arc, within a pixel); the sweep follows where it does not
//   finish.
//   Beyond 1 every circle lies inside the outer one, and no outline inks a pixel beyond the outer
//   circle's samples on its column and on its row, no centre one beyond the polygon of the
//   children's directions (scaled by all the offsets together); beyond 2, and below −1, no circle
//   reaches a hole about the origin, the first offset being longer than all the others together;
//   below −1 none reaches farther than all the offsets added up and its radius (beyond −3 that
//   leaves the corners of the area); near 1 none reaches inside 2r − 200. Where the sweep does not
//   finish, the same search inks every other pixel (1.01 / 100 / 99, 1.01 / 1e9 / 99, 1.1 / 100 / 99, 1.001 / 300 / 99,
//   2 / 1e6 / 99, 3 / 1e6 / 99, −3 / 1e6 / 99). Hundreds of children or more, at any ratio, and
//   any number beyond 1, have circles built for the pixels first (−0.5 / 300 / 99,
//   −1.5 / 1e9 / 99): a circle under a pixel has its centre aimed at points of the pixel's square,
//   and its path may turn back towards the origin, point outward throughout (below −1), or run
//   along a side of that polygon; at the hole's edge and at the outermost reach, where the centres
//   come nearest only in the children's directions, a path is steered between them, each level
//   taking a neighbour of its child where that brings the centre nearer the pixel's ray (−3 / 1000
//   / 99, −5 / 1e6 / 99). Failing all that, each pixel left open is settled on its own: below a
//   circle every offset reaches in any direction at most its length times the cosine of the angle
//   to the nearest child's direction, and the search goes below only the circles whose subtrees
//   can reach the pixel's square that way, until one inks it or none can (−2.2 / 300 / 99, twelve
//   pixels at the edge of the hole); circles a pixel across or more are judged on the cross through
//   the pixel's middle, where their samples fall, and a circle below which every outline holds that
//   cross inside is passed over (1.003 / 30 / 99, a few dozen pixels at the edge of the hole 2r − 200
//   across, grazed by circles far down).
//   Within a few millionths of 0 and with millions of children, not even level 1 can be walked: it
//   is searched however large its circles, and where rounding places no circle below it, no
//   outline inks a pixel inside the outer circle at negative ratios either (±1e-6 / 1e9 / 99); near
//   −5e-6 rounding keeps the level-2 circles whose centres lie near the axes, and those are built
//   from a parent, or a last child, on an axis (−5e-6 / 2e6 / 99 fills the area). A pixel whose
//   cross (its row and column through its middle, where samples fall) lies wholly beyond every
//   outline's reach is left open, and one whose cross only just reaches within it is aimed at
//   (0.999231 / 256507 / 99).
// - NoWholePicture: a figure none of these completes within the bounds is drawn to the deepest
//   level whose whole tree fits the bounds, on every branch alike, the walk's picture of that
//   depth; the result says so and why: the pixels left open may be crossed by circles not drawn,
//   so the picture is not known short of all of them. What remains is a figure whose levels hold
//   more distinct circles than the sweep draws, and whose open pixels the searches by path cannot
//   all settle, even with a second, larger sweep and (between −1 and 0, where the growing circles
//   cross the area everywhere and may fill it) a larger search, whose open pixels the circles that
//   can reach them then settle: −1.0002 / 3 / 99, whose circles barely shrink.
//   Between 0 and 1, once the sweep has filled the area beyond the outer circle, every circle that
//   holds the open pixels well inside it is settled, and should the circles that hug the outer
//   circle's outline, which may yet ink the open pixels just inside it, still grow in number, so
//   is every circle that holds those out of its outline's reach along their rows and columns
//   (0.999 / 2 / 99, whose circles never reach the corners); where even those grow beyond the
//   bounds, the sweep gives up as soon as its bounds cannot draw the levels left. Nothing is drawn
//   until that is settled, so this is the one drawing.
// A fractional Level draws its whole part; 100 or more draws CircleMaxLevel levels. A circle whose
// centre or radius is not a finite number is not drawn, and neither are the circles inside it.
// Nothing but finite values reaches the canvas.

#include "core/raster/Canvas.h"
#include "core/subdivision/FigurePi.h"
#include "core/subdivision/NoAction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace morvanes {

struct DistinctCirclesBudget;
struct FilledPixels;

inline constexpr int CircleMaxLevel = 99;
inline constexpr int CircleRows = CircleMaxLevel + 2; // a run clears the counter below its deepest level

// What the window stores, and writes into a saved picture.
struct CircleParams {
    double RadiusRatio = 0.0;
    double InscribedCount = 0.0;
    double Level = 0.0;
};

// What a drawing (or a bare walk) did.
struct CircleResult {
    std::int64_t circlesPlaced = 0; // placed one by one by a walk, the outer circle included
    int levelsDrawn = 0;            // the levels below the outer circle that the picture holds
    bool whole = true;              // false: not the whole figure; every branch goes levelsDrawn deep
    std::string reason;             // why the picture is not whole, for the window to show; else empty

    friend bool operator==(const CircleResult&, const CircleResult&) = default;
};

enum class CircleStrategy { OuterCircle, WalkEvery, WalkAndStamp, Ring, DistinctCentres, NoWholePicture };
// (DistinctCentres also covers the filling search, and falls back on the walk NoWholePicture draws
// when neither completes; the plan itself no longer settles on NoWholePicture.)

// How a figure is drawn, settled before anything is drawn.
struct CirclePlan {
    CircleStrategy strategy = CircleStrategy::OuterCircle;
    int levels = 0;      // the levels below the outer circle the figure has
    int depth = 0;       // WalkAndStamp, Ring: the first stamped level; else the levels a walk that
                         // is not the whole figure draws
    double children = 1; // children of every circle
    double unit = 1;     // pixels per user unit
    std::string reason;  // why a picture drawn to `depth` is not whole
};

// The plan for the window's values on a canvas whose pixels are `grid` (its size; the figure's own
// scale is set on a copy). Pure: reads nothing else and draws nothing.
CirclePlan PlanCircles(const CircleParams& params, const PixelGrid& grid);

// The number of levels drawn below the outer circle for the window's three values (see above).
int CircleWalkLevel(double radiusRatio, double inscribedCount, double level);

// How many children each circle gets: InscribedCount when it is a whole number of at least 1, the
// next whole number above it when it is a fraction above 1, and 1 below that (0 excepted).
double CircleChildren(double inscribedCount);

// What the walk does with a circle it has just placed.
enum class CircleVerdict {
    Walk,    // draw it and go on into its children
    Settled, // it and everything inside it are taken care of (or cannot show): neither is drawn
    Stop,    // abandon the run
};

struct WalkEveryCircle {
    constexpr CircleVerdict operator()(int, double, double, double) const { return CircleVerdict::Walk; }
};

class RecursiveCircles {
public:
    std::array<double, CircleRows> CircleX{};
    std::array<double, CircleRows> CircleY{};
    std::array<double, CircleRows> CircleRadius{};

    // Row k: circles placed so far inside the current level k − 1 circle; 0 between runs.
    int ChildCount(int row) const { return row >= 0 && row < CircleRows ? childCount_[row] : 0; }

    // The window's whole drawing: Clear, SetScale and the figure in PaletteColour(0), by the plan
    // PlanCircles makes for the canvas's grid.
    CircleResult Draw(Canvas& canvas, const CircleParams& params);

    // The walk behind Draw, with the drawing left to the caller: drawCircle(x, y, radius) for the
    // outer circle and then every placed circle that judge(level, x, y, radius) lets through. The
    // judge is asked about every circle placed, finite or not, so that it can count them all; one
    // whose centre or radius is not finite is never drawn, whatever the verdict, and neither is
    // anything inside it. NoAction times the bare walk.
    template <typename DrawCircleAction, typename Judge = WalkEveryCircle>
    CircleResult Walk(double radiusRatio, double inscribedCount, double level, DrawCircleAction&& drawCircle,
                      Judge&& judge = {});

private:
    // The sweep of distinct centres within `budget`, drawn when it is the whole figure; nothing drawn
    // and nothing returned otherwise.
    std::optional<CircleResult> DrawSwept(Canvas& canvas, const CircleParams& params, const CirclePlan& plan,
                                          const DistinctCirclesBudget& budget);
    // The walk to plan.depth and the circles below it that ink every pixel it leaves open, drawn
    // when they leave none (the whole figure); nothing drawn and nothing returned otherwise; the
    // search spends up to workPerPixel a pixel of the area. Given settlePerPixel, between −1 and 0
    // and beyond ±1, the pixels it leaves open are settled, each inked by a circle found or shown
    // to be inked by none, when that takes at most that much a pixel of the area.
    // A filling kept in `kept` by an earlier call with the same workPerPixel is taken up where it left
    // off; one that leaves pixels open and is not settled is kept there.
    std::optional<CircleResult> DrawFilled(Canvas& canvas, const CircleParams& params, const CirclePlan& plan,
                                           double workPerPixel, double settlePerPixel = 0,
                                           FilledPixels* kept = nullptr);
    // The walk to plan.depth and the search of DrawFilled, on a grid of the canvas's size.
    FilledPixels FillPixels(const PixelGrid& grid, const CircleParams& params, const CirclePlan& plan,
                            double workPerPixel);
    // The walk to plan.depth and every deeper circle whose outline can reach the area, drawn when
    // they are all found within the bounds (the whole figure); nothing drawn and nothing returned
    // otherwise; the search spends up to workPerPixel a pixel of the area.
    std::optional<CircleResult> DrawReached(Canvas& canvas, const CircleParams& params, const CirclePlan& plan,
                                            double workPerPixel);

    std::array<int, CircleRows> childCount_{};
};

// The one drawing call of the circle window.
CircleResult Draw(Canvas& canvas, const CircleParams& params);

template <typename DrawCircleAction, typename Judge>
CircleResult RecursiveCircles::Walk(double radiusRatio, double inscribedCount, double level,
                                    DrawCircleAction&& drawCircle, Judge&& judge)
{
    CircleX[0] = 0;
    CircleY[0] = 0;
    CircleRadius[0] = 200;
    drawCircle(CircleX[0], CircleY[0], CircleRadius[0]);
    const int last = CircleWalkLevel(radiusRatio, inscribedCount, level);
    CircleResult run{1, last, true, {}};
    if (last == 0)
        return run;
    const double AngleStep = (FigurePi * 2) / inscribedCount;

    int k = 0;
    bool skipChildren = false; // the circle just placed is not walked into
    for (;;) {
        ++k;
        int m = 1;
        if (k > last || skipChildren) {
            skipChildren = false;
            // Unwind: clear the level being left, go up while that level's parent is complete.
            for (;;) {
                childCount_[k] = 0;
                --k;
                if (k < 1)
                    return run;
                if (childCount_[k] < inscribedCount)
                    break;
            }
            m = childCount_[k] + 1;
        }
        ++run.circlesPlaced;

        // Child m of the circle in row k − 1. Child 1 lies at angle 0 even when AngleStep itself
        // overflows (an InscribedCount of 1e-320).
        const double radius = CircleRadius[k - 1] / radiusRatio;
        const double angle = m == 1 ? 0.0 : AngleStep * (m - 1);
        CircleRadius[k] = radius;
        CircleX[k] = (radius * (radiusRatio - 1)) * std::cos(angle) + CircleX[k - 1];
        CircleY[k] = (radius * (radiusRatio - 1)) * std::sin(angle) + CircleY[k - 1];
        ++childCount_[k];
        CircleVerdict verdict = judge(k, CircleX[k], CircleY[k], radius);
        if (verdict == CircleVerdict::Walk &&
            !(std::isfinite(CircleX[k]) && std::isfinite(CircleY[k]) && std::isfinite(radius)))
            verdict = CircleVerdict::Settled;
        if (verdict == CircleVerdict::Stop) {
            std::fill(childCount_.begin() + 1, childCount_.begin() + last + 2, 0);
            return run;
        }
        if (verdict == CircleVerdict::Walk)
            drawCircle(CircleX[k], CircleY[k], radius);
        else
            skipChildren = true;
    }
}

} // namespace morvanes
