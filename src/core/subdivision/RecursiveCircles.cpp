// How "start" draws the circle figure: the plan, settled from the values and the grid's size
// before anything is drawn, and the one drawing that carries it out (see RecursiveCircles.h).

#include "core/subdivision/RecursiveCircles.h"

#include "core/raster/BitGrid.h"
#include "core/raster/CirclePixels.h"
#include "core/subdivision/CircleStamps.h"
#include "core/subdivision/DistinctCircles.h"
#include "core/subdivision/FillingCircles.h"

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace morvanes {

namespace {

// The most work a run spends on circles walked one by one, counted as CircleCost per circle: about
// two and a half million small circles, or some sixty thousand that span the picture.
constexpr double WalkWorkBudget = 2.5e6 * 24;
// The levels walked one by one above the stamped ones hold at most this many circles.
constexpr double StampedWalkBudget = 3e5;
// The circles placed one by one to find the first stamped level's centres, those levels included:
// the first stamped level is the outer circle's children themselves when theirs would be more.
constexpr double StampedPlacementBudget = 4e6;
// The most word operations the stamping may take.
constexpr double StampWorkBudget = 4e8;
// What the sweep of distinct centres may spend (child centres computed; pixel and word operations
// drawing; centres told apart on a lattice, whose levels may hold tens of millions of them, a
// gigabyte and more: the first sweep stops short of that, and leaves those figures to the searches
// by path, −1.5 / 10000 / 99 among them); beyond DistinctChildren children a circle, the sweep
// samples their arc.
constexpr DistinctCirclesBudget DistinctBudget{1.2e7, 3.3e8, 8e7};
// A sweep that ran out of those bounds tries again with these once nothing else has drawn the figure
// (−1.01 / 2 / 99, whose centres spread along a line thousands of units long, takes some 15 million).
constexpr DistinctCirclesBudget LastDistinctBudget{2e7, 5.5e8, 2.5e8};
constexpr double DistinctChildren = 1e6;
// What the search for the circles that fill the pixels a shallow walk leaves open may spend, a
// pixel of the area: pixel and distance operations.
constexpr double FillingWorkPerPixel = 1000;
// What that search may spend when nothing else has drawn a figure between −1 and 0: the circles of
// −0.01 / 300 / 99 fill the whole area, found in some 3e9 operations (2.3 s).
constexpr double LastFillingPerPixel = 20000;
// What the search for every circle that can reach the area may spend, a pixel of the area, when it
// goes first: a tenth of its bounds.
constexpr double ReachingFirstPerPixel = 100;
// And for the pixels the filling leaves open when nothing else has drawn a figure between −1 and 0:
// a circle looked at costs its levels and the pixels still open, one that inks them some 1,500 more.
constexpr double LastReachingPerPixel = 10000;

// What drawing one circle of `radius` pixels costs, in units of a circle under a pixel: the raster
// looks at about 2.8 rows and columns per pixel of radius, and never at more than the area's.
double CircleCost(double radius) { return 20 + 3 * std::min(radius, 800.0); }

// 1 + n + n² + … + n^levels, saturating far beyond any budget.
double CirclesUpTo(double children, int levels)
{
    double total = 1;
    double atLevel = 1;
    for (int k = 1; k <= levels && total < 1e30; ++k) {
        atLevel *= children;
        total += atLevel;
    }
    return total;
}

// The radius of every circle of each level, by the walk's own divisions.
std::vector<double> Radii(double radiusRatio, int last)
{
    std::vector<double> radii{200};
    for (int k = 1; k <= last; ++k)
        radii.push_back(radii.back() / radiusRatio);
    return radii;
}

// The work of walking every circle down to `levels`, by CircleCost.
double WalkWork(double children, const std::vector<double>& radii, double pixelsPerUnit, int levels)
{
    double work = 0;
    double atLevel = 1;
    for (int k = 0; k <= levels && work < 1e30; ++k) {
        work += atLevel * CircleCost(std::fabs(radii[static_cast<std::size_t>(k)]) * pixelsPerUnit);
        atLevel *= children;
    }
    return work;
}

// Whether rounding leaves the place of a circle unknown: each centre and radius carries an error of a
// few units in the last place of the largest value it was computed from (extent: |x| + |y| + |r|).
// Beyond a few hundredths of a pixel the outline's place is not known; nothing inside such a circle
// is either (ratios between −1 and 1 only ever grow the circles and their distances).
bool BeyondRounding(double extent, double pixelsPerUnit)
{
    return extent * 16 * std::numeric_limits<double>::epsilon() * pixelsPerUnit > 0.05;
}

// Decides for each placed circle whether it can show at all. Every verdict but Walk is exact: the
// circles it passes over draw no pixel of the area, and neither does anything inside them.
class CircleJudge {
public:
    CircleJudge(const PixelGrid& grid, double radiusRatio) : grid_(grid), ratio_(radiusRatio)
    {
        // A ratio beyond ±1 keeps every descendant within reach × the circle's radius of its
        // centre: within the circle itself for ratios above 1; for ratios below −1 the children lie
        // outside their parent and the tree reaches (|ratio| + 1) / (|ratio| − 1) radii.
        if (radiusRatio > 1)
            reach_ = 1;
        else if (radiusRatio < -1)
            reach_ = (-radiusRatio + 1) / (-radiusRatio - 1);
    }

    CircleVerdict operator()(double x, double y, double radius) const
    {
        if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(radius)))
            return CircleVerdict::Settled; // nothing to draw, in it or inside it
        if (!grid_.Valid())
            return CircleVerdict::Walk;
        const double unit = std::fabs(grid_.UnitX());
        if (BeyondRounding(std::fabs(x) + std::fabs(y) + std::fabs(radius), unit))
            return CircleVerdict::Settled;
        const double c = grid_.ToColumn(x);
        const double r = grid_.ToRow(y);
        const double pixels = std::fabs(radius) * unit;
        const double width = grid_.Width();
        const double height = grid_.Height();
        if (reach_ > 0) {
            // The whole tree below lies within reach radii; a tree wholly off the area draws nothing.
            const double tree = reach_ * pixels + 1;
            if (c + tree < -0.5 || c - tree > width - 0.5 || r + tree < -0.5 || r - tree > height - 0.5)
                return CircleVerdict::Settled;
        } else if (ratio_ > 0 && ratio_ < 1) {
            // Every child encloses its parent: a circle around the whole area (with a pixel to spare)
            // has its outline and all its descendants' outlines outside it.
            const double inside = pixels - 2;
            const auto within = [&](double dc, double dr) { return dc * dc + dr * dr < inside * inside; };
            if (inside > 0 && within(-1 - c, -1 - r) && within(width - c, -1 - r) && within(-1 - c, height - r) &&
                within(width - c, height - r))
                return CircleVerdict::Settled;
        }
        return CircleVerdict::Walk;
    }

private:
    const PixelGrid& grid_;
    double ratio_;
    double reach_ = 0; // 0: no bound on the tree below a circle
};

// The levels below `first` as the stamping takes them: each level's radius and its children's
// offsets, in pixels. Returns nothing when a value is not finite.
std::optional<std::vector<StampedLevel>> StampedLevels(const PixelGrid& grid, double radiusRatio, double inscribedCount,
                                                       const std::vector<double>& radii, int first, int last)
{
    const double children = CircleChildren(inscribedCount);
    const double angleStep = (FigurePi * 2) / inscribedCount;
    std::vector<StampedLevel> levels;
    for (int k = first; k <= last; ++k) {
        StampedLevel level;
        level.radius = std::fabs(radii[static_cast<std::size_t>(k)] * grid.UnitX());
        if (!std::isfinite(level.radius))
            return std::nullopt;
        if (k < last) {
            // A child's centre lies (r_child · (ratio − 1)) · (cos, sin)(angle) from its parent's.
            const double distance = radii[static_cast<std::size_t>(k + 1)] * (radiusRatio - 1);
            const auto offset = [&](double angle) {
                return std::pair{distance * std::cos(angle) * grid.UnitX(), distance * std::sin(angle) * grid.UnitY()};
            };
            const double pixels = std::fabs(distance * grid.UnitX());
            // Children packed more closely than a quarter of a fine step fill their arc: the arc is
            // sampled that finely instead of child by child (a billion children on one ring).
            const double samples = std::ceil(2 * FigurePi * pixels * CircleStamps::Fine * 4) + 16;
            if (children <= samples) {
                for (double m = 1; m <= children; ++m)
                    level.childOffsets.push_back(offset(m == 1 ? 0.0 : angleStep * (m - 1)));
            } else {
                const double end = angleStep * (children - 1);
                for (double i = 0; i <= samples; ++i)
                    level.childOffsets.push_back(offset(end * i / samples));
            }
            for (const auto& [dx, dy] : level.childOffsets)
                if (!std::isfinite(dx) || !std::isfinite(dy))
                    return std::nullopt;
        }
        levels.push_back(std::move(level));
    }
    return levels;
}

} // namespace

int CircleWalkLevel(double radiusRatio, double inscribedCount, double level)
{
    // A zero divides by zero, an infinite or NaN value leaves nothing finite to draw.
    if (!std::isfinite(radiusRatio) || radiusRatio == 0 || !std::isfinite(inscribedCount) || inscribedCount == 0)
        return 0;
    if (!(level >= 1)) // below 1, and NaN
        return 0;
    if (level >= CircleMaxLevel)
        return CircleMaxLevel;
    return static_cast<int>(std::floor(level));
}

double CircleChildren(double inscribedCount)
{
    // Child 1 is always placed; further children while the count of those placed is below it.
    return inscribedCount > 1 ? std::ceil(inscribedCount) : 1;
}

namespace {

// The canvas's grid with the figure's own scale.
PixelGrid FigureGrid(const PixelGrid& canvasGrid)
{
    PixelGrid grid(canvasGrid.Width(), canvasGrid.Height());
    grid.SetScale(-220, 220, 220, -220);
    return grid;
}

// How far from its centre the outlines of a level-k circle's subtree can reach, in user units: the
// circle itself, or a child's distance plus the child's own reach.
std::vector<double> SubtreeReach(double radiusRatio, const std::vector<double>& radii)
{
    std::vector<double> reach(radii.size());
    for (std::size_t k = radii.size(); k-- > 0;) {
        reach[k] = std::fabs(radii[k]);
        if (k + 1 < radii.size())
            reach[k] = std::max(reach[k], std::fabs(radii[k + 1] * (radiusRatio - 1)) + reach[k + 1]);
    }
    return reach;
}

// The levels as the sweep of distinct centres takes them, each child's distance computed as the
// walk computes it; a subtree's footprint is its reach, widened by the rounding to pixels.
std::vector<CircleLevel> SweepLevels(double radiusRatio, const std::vector<double>& radii, double unit)
{
    const std::vector<double> reach = SubtreeReach(radiusRatio, radii);
    std::vector<CircleLevel> levels(radii.size());
    for (std::size_t k = 0; k < radii.size(); ++k) {
        levels[k].radius = radii[k];
        levels[k].childDistance = k + 1 < radii.size() ? radii[k + 1] * (radiusRatio - 1) : 0.0;
        levels[k].footprint = reach[k] * unit + 0.75;
        // Between 0 and 1 every child encloses its parent, touching it from inside.
        levels[k].outside = radiusRatio > 0 && radiusRatio < 1;
    }
    return levels;
}

// The (cos, sin) of every child's angle, as the walk takes them.
std::vector<std::pair<double, double>> ChildDirections(double inscribedCount)
{
    const auto children = static_cast<std::size_t>(CircleChildren(inscribedCount));
    const double angleStep = (FigurePi * 2) / inscribedCount;
    std::vector<std::pair<double, double>> directions;
    directions.reserve(children);
    for (std::size_t m = 1; m <= children; ++m) {
        const double angle = m == 1 ? 0.0 : angleStep * static_cast<double>(m - 1);
        directions.emplace_back(std::cos(angle), std::sin(angle));
    }
    return directions;
}

// The directions of each level's children for the sweep: every child's own where they are up to
// DistinctChildren, else their arc sampled every 1/32 pixel, each child within 1/64 pixel of a
// sample (a billion children on one ring); none for a level whose arc takes more samples than
// SampledChildren.
class SweepDirections {
public:
    SweepDirections(double inscribedCount, const std::vector<CircleLevel>& levels, double unit)
        : count_(inscribedCount), levels_(levels), unit_(unit)
    {
        if (CircleChildren(inscribedCount) <= DistinctChildren)
            each_ = ChildDirections(inscribedCount);
    }

    const std::vector<std::pair<double, double>>& operator()(int level)
    {
        if (!each_.empty())
            return each_;
        sampled_.clear();
        const double pixels = std::fabs(levels_[static_cast<std::size_t>(level)].childDistance) * unit_;
        const double samples = std::ceil(2 * FigurePi * pixels * DistinctCentreCells * 4) + 16;
        if (!(samples <= SampledChildren))
            return sampled_;
        // Fewer samples than children (SampledChildren < DistinctChildren): the samples never
        // fill a gap the children leave.
        const double end = (FigurePi * 2) / count_ * (CircleChildren(count_) - 1);
        for (double i = 0; i <= samples; ++i)
            sampled_.emplace_back(std::cos(end * i / samples), std::sin(end * i / samples));
        return sampled_;
    }

private:
    static constexpr double SampledChildren = 4e5;
    static_assert(SampledChildren < DistinctChildren);
    double count_;
    const std::vector<CircleLevel>& levels_;
    double unit_;
    std::vector<std::pair<double, double>> each_;
    std::vector<std::pair<double, double>> sampled_;
};

// The first stamped level of WalkAndStamp (1: Ring, from the outer circle's children), or 0 when
// stamping does not fit its bounds.
int FirstStampedLevel(const CirclePlan& plan, double radiusRatio, double inscribedCount,
                      const std::vector<double>& radii, const PixelGrid& grid)
{
    // Walk the levels of up to StampedWalkBudget circles, then stamp the rest, from level 1 at
    // least: the outer circle is drawn as it is.
    int first = 1;
    while (first < plan.levels && CirclesUpTo(plan.children, first) <= StampedWalkBudget &&
           CirclesUpTo(plan.children, first + 1) <= StampedPlacementBudget)
        ++first;
    const auto levels = StampedLevels(grid, radiusRatio, inscribedCount, radii, first == 1 ? 0 : first, plan.levels);
    const double reach = radiusRatio > 1 ? 1 : (-radiusRatio + 1) / (-radiusRatio - 1);
    const double margin = std::ceil(reach * std::fabs(radii[static_cast<std::size_t>(first)]) * plan.unit) + 2;
    if (!levels || margin > 2.0 * std::max(grid.Width(), grid.Height()))
        return 0;
    std::vector<StampedLevel> stamped = *levels;
    if (first == 1)
        stamped.erase(stamped.begin());
    const CircleStamps stamps(grid, static_cast<int>(margin));
    const double atFirst = std::min(std::pow(plan.children, first), 1e15);
    return stamps.EstimatedWork(stamped, static_cast<std::uint64_t>(atFirst)) <= StampWorkBudget ? first : 0;
}

// Whether walking every circle that can show, one by one, stays within the walk's budget: a dry
// walk that draws nothing. A circle passed over costs its placement, about what a circle under a
// pixel costs: the siblings of a circle passed over are still placed one by one, and there may be
// 1e300 of them.
bool JudgedWalkFits(const CircleParams& params, const CirclePlan& plan, const CircleJudge& canShow)
{
    double work = 0;
    bool exceeded = false;
    RecursiveCircles().Walk(params.RadiusRatio, params.InscribedCount, plan.levels, NoAction{},
                            [&](int, double x, double y, double radius) {
                                const CircleVerdict verdict = canShow(x, y, radius);
                                work += CircleCost(verdict == CircleVerdict::Walk ? std::fabs(radius) * plan.unit : 0);
                                if (work > WalkWorkBudget) {
                                    exceeded = true;
                                    return CircleVerdict::Stop;
                                }
                                return verdict;
                            });
    return !exceeded;
}

// Beyond 1 every offset points along its child's direction, so every centre lies in the polygon
// whose corners are the children's directions, scaled by all the offsets added up (a sum of
// scaled copies of one convex polygon is that polygon, scaled by the sum). With PolygonChildren
// children or fewer its sides lie well inside the outer circle between the corners (beyond, they
// come within a ten-thousandth of a pixel of it, and the polygon is not used).
constexpr double PolygonChildren = 4096;

struct CentrePolygon {
    std::vector<std::pair<double, double>> corners; // in the walk's order, which goes round once
    double scale = 0;

    // Whether pixel (column, row)'s square lies beyond one of the polygon's sides by more than
    // `slack` (pixels).
    bool Beyond(const PixelGrid& grid, int column, int row, double slack) const
    {
        const std::size_t n = corners.size();
        if (n < 3)
            return false;
        const double x[] = {grid.XAt(column - 0.5), grid.XAt(column + 0.5)};
        const double y[] = {grid.YAt(row - 0.5), grid.YAt(row + 0.5)};
        const double margin = slack / std::fabs(grid.UnitX());
        for (std::size_t j = 0; j < n; ++j) {
            const auto [ax, ay] = corners[j];
            const auto [bx, by] = corners[(j + 1) % n];
            // The side's outward normal, and the polygon's reach along it (the nearest corners).
            const double nx = by - ay;
            const double ny = ax - bx;
            const double length = std::hypot(nx, ny);
            if (!(length > 0))
                continue;
            double reach = -std::numeric_limits<double>::infinity();
            for (std::size_t i = n + j - 2; i <= n + j + 3; ++i) {
                const auto [cx, cy] = corners[i % n];
                reach = std::max(reach, (cx * nx + cy * ny) / length * scale);
            }
            double least = std::numeric_limits<double>::infinity();
            for (const double cx : x)
                for (const double cy : y)
                    least = std::min(least, (cx * nx + cy * ny) / length);
            if (least > reach + margin)
                return true;
        }
        return false;
    }
};

// Sets in `closed` every pixel that no circle below the outer one can ink, where all of them
// enclose it (`enclosing`: ratios between 0 and 1, each child enclosing its parent) or all lie
// inside it (ratios beyond 1). On a column that crosses the outer circle an enclosing circle's
// chord holds the outer circle's and an enclosed circle's lies within it, and rounding keeps the
// order: the samples of the first round to the outer circle's outermost rows or beyond, those of
// the second to those rows or between them; a column that misses the outer circle gets no sample
// of an enclosed circle. Likewise on a row. So a pixel strictly between the outer circle's samples
// (enclosing), or beyond them (enclosed), on its column and on its row stays open however deep the
// figure goes; but where circles under a pixel mark their centre pixels (the smallest being
// `smallest` pixels in radius), no point that far on the circles' side of the outer circle may lie
// in the pixel's square either. `slack` (pixels) takes in the rounding of the circles' own
// arithmetic. The same holds for any circle about the origin, of radius `outer`, that holds every
// circle below, or that every circle below lies outside of (enclosing, ratios beyond 2). So does a
// pixel whose cross (its row and column through its middle, where samples fall) lies wholly beyond
// that circle (enclosed) or wholly within it (enclosing).
void CloseWhatNoCircleBelowInks(const PixelGrid& grid, bool enclosing, double slack, double smallest, BitGrid& closed,
                                double outer = 200, const CentrePolygon* polygon = nullptr)
{
    const double radius = outer * std::fabs(grid.UnitX());
    const double centreC = grid.ToColumn(0);
    const double centreR = grid.ToRow(0);
    const auto half = [radius](double d) { return std::sqrt(std::max(0.0, (radius - d) * (radius + d))); };
    const auto pixelOf = [](double c) { return std::floor(c + 0.5); };
    // Whether no circle below samples the pixel `line` on the line at distance d from the centre.
    const auto shut = [&](double centre, double d, double line) {
        if (enclosing) {
            if (!(std::fabs(d) < radius))
                return false;
            const double h = half(d);
            return line > pixelOf(centre - h + slack) && line < pixelOf(centre + h - slack);
        }
        if (std::fabs(d) > radius + slack)
            return true;
        const double h = half(std::min(std::fabs(d), radius));
        return line < pixelOf(centre - h - slack) || line > pixelOf(centre + h + slack);
    };
    // Whether no centre can lie in the pixel's square: every centre lies strictly on the circles'
    // side of the outer circle, at least `smallest` beyond it, give or take the walk's rounding. A
    // square that reaches no nearer the centres than the outer circle itself could be reached only
    // by that rounding, a hundredth of a millionth of a pixel, where a centre comes within a
    // millionth of a pixel of the outer circle just there: it is taken as closed, the picture then
    // within a pixel of the walk's, as the sweep's is.
    const bool centres = smallest < 1;
    const auto noCentre = [&](int column, int row) {
        const double dc = std::fabs(column - centreC);
        const double dr = std::fabs(row - centreR);
        if (enclosing) {
            const double farthest = std::hypot(dc + 0.5, dr + 0.5);
            return farthest < radius + smallest - slack || farthest <= radius;
        }
        const double nearest = std::hypot(std::max(0.0, dc - 0.5), std::max(0.0, dr - 0.5));
        return nearest > radius - smallest + slack || nearest >= radius ||
            (polygon && polygon->Beyond(grid, column, row, slack));
    };
    // A circle a pixel across or more inks a pixel only where a sample on the pixel's row or column
    // falls within it: on the cross through its middle. No outline crosses a cross that lies wholly
    // beyond the circle (enclosed), or wholly within it (enclosing), by more than the rounding.
    const auto crossShut = [&](int column, int row) {
        const double dc = std::fabs(column - centreC);
        const double dr = std::fabs(row - centreR);
        if (enclosing)
            return std::max(std::hypot(dc + 0.5, dr), std::hypot(dc, dr + 0.5)) < radius - slack;
        return std::min(std::hypot(std::max(0.0, dc - 0.5), dr), std::hypot(dc, std::max(0.0, dr - 0.5))) >
            radius + slack;
    };
    for (int row = 0; row < grid.Height(); ++row)
        for (int column = 0; column < grid.Width(); ++column)
            if (((shut(centreR, column - centreC, row) && shut(centreC, row - centreR, column)) ||
                 crossShut(column, row)) &&
                (!centres || noCentre(column, row)))
                closed.Set(column, row);
}

std::string NoWholePictureReason(double radiusRatio, int depth)
{
    const std::string drawn =
        "Drawn " + std::to_string(depth) + (depth == 1 ? " level" : " levels") + " deep on every branch.";
    const std::string open = "the pixels left open may be crossed by circles not drawn, so the picture is not known "
                             "short of all its circles. ";
    if (radiusRatio > -1 && radiusRatio < 0)
        return "Every circle is larger than its parent and touches it from outside: the circles grow without bound "
               "and no level settles the ones below it. More of them cross the picture than can be found within the "
               "bounds, and " +
            open + drawn;
    return "The levels of this figure hold more distinct circles than can be drawn within the bounds, and " + open +
        drawn;
}

} // namespace

CirclePlan PlanCircles(const CircleParams& params, const PixelGrid& canvasGrid)
{
    const double ratio = params.RadiusRatio;
    const PixelGrid grid = FigureGrid(canvasGrid);
    CirclePlan plan;
    plan.levels = CircleWalkLevel(ratio, params.InscribedCount, params.Level);
    plan.children = CircleChildren(params.InscribedCount);
    plan.unit = std::fabs(grid.UnitX());
    // Ratio 1 makes every child its parent; an empty canvas shows nothing.
    if (plan.levels == 0 || ratio == 1 || !grid.Valid())
        return plan;
    const std::vector<double> radii = Radii(ratio, plan.levels);
    plan.strategy = CircleStrategy::WalkEvery;
    if (WalkWork(plan.children, radii, plan.unit, plan.levels) <= WalkWorkBudget)
        return plan;
    if (std::fabs(ratio) > 1) {
        if (const int first = FirstStampedLevel(plan, ratio, params.InscribedCount, radii, grid)) {
            plan.strategy = first == 1 ? CircleStrategy::Ring : CircleStrategy::WalkAndStamp;
            plan.depth = first;
            return plan;
        }
    }
    if (std::fabs(ratio) < 1 && JudgedWalkFits(params, plan, CircleJudge(grid, ratio)))
        return plan;
    // What is left is swept by its distinct centres; should the sweep not complete, every branch is
    // drawn down to the deepest level whose whole tree fits the bounds.
    while (plan.depth < plan.levels && WalkWork(plan.children, radii, plan.unit, plan.depth + 1) <= WalkWorkBudget)
        ++plan.depth;
    plan.reason = NoWholePictureReason(ratio, plan.depth);
    plan.strategy = CircleStrategy::DistinctCentres;
    return plan;
}

// What the walk to plan.depth and the search for the circles that ink the pixels it leaves open
// found: the pixels drawn (or closed: no circle inks them) and the circles.
struct FilledPixels {
    double workPerPixel = 0; // the search's bounds; 0 when nothing is kept
    BitGrid drawn{0, 0};
    FillingRun fill;
};

CircleResult RecursiveCircles::Draw(Canvas& canvas, const CircleParams& params)
{
    const double ratio = params.RadiusRatio;
    const double count = params.InscribedCount;
    const Colour black = PaletteColour(0);
    canvas.Clear();
    canvas.SetScale(-220, 220, 220, -220);
    const PixelGrid& grid = canvas.Grid();
    const CirclePlan plan = PlanCircles(params, grid);
    const auto drawCircle = [&](double x, double y, double radius) { canvas.DrawCircle(x, y, radius, black); };
    const auto plot = [&](int column, int row) { canvas.PlotPoint(grid.XAt(column), grid.YAt(row), black); };
    const CircleJudge canShow(grid, ratio);
    const auto judge = [&](int, double x, double y, double radius) { return canShow(x, y, radius); };

    // The filling beyond ±1 leaves what it found for the settling, tried last.
    FilledPixels kept;
    switch (plan.strategy) {
    case CircleStrategy::OuterCircle: {
        CircleResult run = Walk(ratio, count, 0, drawCircle);
        run.levelsDrawn = plan.levels;
        return run;
    }
    case CircleStrategy::WalkEvery:
        return Walk(ratio, count, plan.levels, drawCircle, judge);
    case CircleStrategy::WalkAndStamp:
    case CircleStrategy::Ring: {
        const int first = plan.depth;
        const std::vector<double> radii = Radii(ratio, plan.levels);
        std::vector<StampedLevel> stamped =
            *StampedLevels(grid, ratio, count, radii, first == 1 ? 0 : first, plan.levels);
        const double reach = ratio > 1 ? 1 : (-ratio + 1) / (-ratio - 1);
        const double margin = std::ceil(reach * std::fabs(radii[static_cast<std::size_t>(first)]) * plan.unit) + 2;
        CircleStamps stamps(grid, static_cast<int>(margin));
        CircleResult run;
        if (first == 1) {
            // The outer circle's children may be too many to walk (a ring of a billion): their
            // centres come from its offsets directly.
            run = Walk(ratio, count, 0, drawCircle);
            run.levelsDrawn = plan.levels;
            for (const auto& [dx, dy] : stamped.front().childOffsets)
                stamps.AddCentre(grid.ToColumn(0) + dx, grid.ToRow(0) + dy);
            stamped.erase(stamped.begin());
        } else {
            run = Walk(ratio, count, plan.levels, drawCircle, [&](int k, double x, double y, double radius) {
                const CircleVerdict verdict = canShow(x, y, radius);
                if (verdict != CircleVerdict::Walk || k < first)
                    return verdict;
                stamps.AddCentre(grid.ToColumn(x), grid.ToRow(y));
                return CircleVerdict::Settled;
            });
        }
        stamps.Stamp(stamped, plot);
        return run;
    }
    case CircleStrategy::DistinctCentres: {
        const std::vector<double> radii = Radii(ratio, plan.levels);
        const double width = grid.Width();
        const double height = grid.Height();
        const std::vector<CircleLevel> levels = SweepLevels(ratio, radii, plan.unit);
        // Circles that grow level by level and cross the area only here and there are found one by
        // one, each by its path, in a fraction of the bounds; failing that, they are looked for again
        // with the whole bounds once nothing else has drawn the figure.
        if (const std::optional<CircleResult> run = DrawReached(canvas, params, plan, ReachingFirstPerPixel))
            return *run;
        // Where no subtree is bounded within the area's reach the sweep settles nothing, and ends
        // only by filling the area: the search for the circles that fill it goes first. So it does
        // between 0 and 1, where it finds the circles that fill the area beyond the outer circle
        // (nothing inks the pixels inside it) in a fraction of the sweep's time, and its picture
        // is the figure's own, pixel for pixel. So it does, too, where the children are too many for
        // the sweep to place one by one: it samples their arc, within a pixel of the walk's picture,
        // where the search by path draws the walk's own circles (2 / 1e9 / 99 leaves 47 pixels of the
        // outer disc open that the search inks, as it does at 1e6).
        const bool sweepSettles = levels.front().footprint < 4.0 * (width + height);
        const bool fillFirst = !sweepSettles || (ratio > 0 && ratio < 1) || plan.children > DistinctChildren;
        if (fillFirst)
            if (const std::optional<CircleResult> run = DrawFilled(canvas, params, plan, FillingWorkPerPixel, 0, &kept))
                return *run;
        // Between −1 and 0 the sweep draws a figure only by filling the area, and the searches do
        // that within a fraction of its time and memory (a level of the sweep may hold tens of
        // millions of centres, a gigabyte): it comes last there.
        if (!(ratio > -1 && ratio < 0))
            if (const std::optional<CircleResult> run = DrawSwept(canvas, params, plan, DistinctBudget))
                return *run;
        if (!fillFirst)
            if (const std::optional<CircleResult> run = DrawFilled(canvas, params, plan, FillingWorkPerPixel, 0, &kept))
                return *run;
        break;
    }
    case CircleStrategy::NoWholePicture:
        break;
    }
    if (plan.strategy == CircleStrategy::DistinctCentres) {
        if (const std::optional<CircleResult> run = DrawReached(canvas, params, plan, FillingWorkPerPixel))
            return *run;
        // Between −1 and 0 the circles grow without bound and cross the area everywhere: given the
        // time, the search finds the ones that fill it, and the circles that can reach the pixels it
        // leaves open settle them, looked at with ten times the bounds (−0.0001 / 30000 / 99 leaves
        // a few dozen about the origin, sixteen of which no circle inks: some 200,000 circles can
        // reach them, where six million can reach the area). Both go before the sweep, which
        // settles nothing there.
        if (ratio > -1 && ratio < 0)
            if (const std::optional<CircleResult> run =
                    DrawFilled(canvas, params, plan, LastFillingPerPixel, LastReachingPerPixel))
                return *run;
        if (const std::optional<CircleResult> run = DrawSwept(canvas, params, plan, LastDistinctBudget))
            return *run;
        // Beyond ±1, failing all that, each pixel the search leaves open is settled on its own.
        if (std::fabs(ratio) > 1)
            if (const std::optional<CircleResult> run =
                    DrawFilled(canvas, params, plan, FillingWorkPerPixel, FillingWorkPerPixel, &kept))
                return *run;
    }
    CircleResult run = Walk(ratio, count, plan.depth, drawCircle, judge);
    run.whole = false;
    run.reason = plan.reason;
    return run;
}

std::optional<CircleResult> RecursiveCircles::DrawSwept(Canvas& canvas, const CircleParams& params,
                                                        const CirclePlan& plan, const DistinctCirclesBudget& budget)
{
    const double ratio = params.RadiusRatio;
    const PixelGrid& grid = canvas.Grid();
    const CircleJudge canShow(grid, ratio);
    const std::vector<double> radii = Radii(ratio, plan.levels);
    const std::vector<double> reach = SubtreeReach(ratio, radii);
    const std::vector<CircleLevel> levels = SweepLevels(ratio, radii, plan.unit);
    const double width = grid.Width();
    const double height = grid.Height();
    const auto keep = [&](int level, double x, double y) {
        const double radius = radii[static_cast<std::size_t>(level)];
        if (canShow(x, y, radius) != CircleVerdict::Walk)
            return false;
        // A subtree whose outlines all lie off the area draws nothing.
        const double tree = reach[static_cast<std::size_t>(level)] * plan.unit + 1;
        const double c = grid.ToColumn(x);
        const double r = grid.ToRow(y);
        return !(c + tree < -0.5 || c - tree > width - 0.5 || r + tree < -0.5 || r - tree > height - 0.5);
    };
    const Colour black = PaletteColour(0);
    const auto plot = [&](int column, int row) { canvas.PlotPoint(grid.XAt(column), grid.YAt(row), black); };
    SweepDirections directions(params.InscribedCount, levels, plan.unit);
    const DistinctCirclesRun sweep = DrawDistinctCircles(grid, levels, std::ref(directions), keep, plot, budget);
    if (!sweep.complete)
        return std::nullopt;
    return CircleResult{sweep.circles, plan.levels, true, {}};
}

FilledPixels RecursiveCircles::FillPixels(const PixelGrid& grid, const CircleParams& params, const CirclePlan& plan,
                                          double workPerPixel)
{
    const double ratio = params.RadiusRatio;
    const double count = params.InscribedCount;
    const CircleJudge canShow(grid, ratio);
    const auto judge = [&](int, double x, double y, double radius) { return canShow(x, y, radius); };
    // The pixels of the walk to plan.depth, then the deeper circles that ink what it leaves open.
    BitGrid drawn(grid.Width(), grid.Height());
    Walk(
        ratio, count, plan.depth,
        [&](double x, double y, double radius) {
            ForEachCirclePixel(grid.ToColumn(x), grid.ToRow(y), std::fabs(radius * grid.UnitX()), grid.Width(),
                               grid.Height(), [&](int column, int row) { drawn.Set(column, row); });
        },
        judge);
    int deepest = plan.levels;
    if (ratio > 0 && ratio < 1) {
        // No circle inks a pixel between the outer circle's samples: the search takes those as
        // drawn, and the picture leaves them open. Circles up to EnclosingRadiusLimit pixels across
        // carry a rounding error of a few millionths of a pixel; the search goes no deeper, so that
        // only that much is allowed for. (Deeper circles, whose arithmetic the judge trusts to a
        // twentieth of a pixel, could ink a closed pixel only where one touches the outer circle on
        // a line whose sample lies that close to halfway between two pixels: the picture is then
        // within a pixel of the walk's, as the sweep's is.)
        const std::vector<double> radii = Radii(ratio, plan.levels);
        while (deepest > plan.depth &&
               std::fabs(radii[static_cast<std::size_t>(deepest)]) * plan.unit > EnclosingRadiusLimit)
            --deepest;
        // Where not even level 1 can be walked (ratios within a few millionths of 0, with millions of
        // children), it is searched however large its circles: each centre is one offset from the
        // origin, and the slack below grows with them.
        if (deepest == 0 && plan.levels >= 1)
            deepest = 1;
        const double largest = std::fabs(radii[static_cast<std::size_t>(deepest)]) * plan.unit;
        const double slack =
            64.0 * (deepest + 2) * std::numeric_limits<double>::epsilon() * (largest + grid.Width() + grid.Height());
        CloseWhatNoCircleBelowInks(grid, true, slack, 200 * plan.unit, drawn);
        // Every circle lies within 2r − 200 of the origin, r the radius of the deepest level (one
        // child repeated on every level reaches that far): where all of them are within the
        // search's reach, nothing inks a pixel beyond that circle's samples either.
        if (deepest == plan.levels)
            CloseWhatNoCircleBelowInks(grid, false, slack, 200 * plan.unit, drawn, 2 * std::fabs(radii.back()) - 200);
    } else if (ratio < 0 && ratio > -1 && plan.levels >= 2) {
        // The circles of level 1 lie outside the outer circle, touching it; deeper ones, far larger,
        // may enclose it. Where rounding places no circle below level 1 (ratios within a few
        // millionths of 0), nothing inks a pixel between the outer circle's samples either.
        // A level-2 circle's centre lies at least its offset less level 1's from the origin.
        const std::vector<double> radii = Radii(ratio, 2);
        const double nearest = std::fabs(radii[2] * (ratio - 1)) - std::fabs(radii[1] * (ratio - 1));
        if (BeyondRounding(nearest + std::fabs(radii[2]), plan.unit)) {
            const double slack = 64.0 * 4 * std::numeric_limits<double>::epsilon() *
                (std::fabs(radii[1]) * plan.unit + grid.Width() + grid.Height());
            CloseWhatNoCircleBelowInks(grid, true, slack, 200 * plan.unit, drawn);
        }
    } else if (ratio > 1 || ratio < -1) {
        const std::vector<double> radii = Radii(ratio, plan.levels);
        const double smallest = std::fabs(radii.back()) * plan.unit;
        const double slack = 64.0 * (plan.levels + 2) * std::numeric_limits<double>::epsilon() *
            (200 * plan.unit + grid.Width() + grid.Height());
        if (ratio > 1) {
            // No circle inks a pixel beyond the outer circle's samples, and the smallest circles'
            // centre pixels lie within its disc, and within the polygon of the children's directions.
            CentrePolygon polygon;
            if (CircleChildren(count) <= PolygonChildren) {
                polygon.corners = ChildDirections(count);
                for (std::size_t k = 1; k < radii.size(); ++k)
                    polygon.scale += radii[k] * (ratio - 1);
            }
            CloseWhatNoCircleBelowInks(grid, false, slack, smallest, drawn, 200, &polygon);
            // Near 1 the circles barely shrink, and the centres keep within 200 − r of the origin, r
            // the deepest level's radius: every outline lies outside the circle of radius 2r − 200.
            if (2 * radii.back() - 200 > 0)
                CloseWhatNoCircleBelowInks(grid, true, slack, smallest, drawn, 2 * radii.back() - 200);
        }
        // Beyond 2, and below −1 where the offsets alternate in sign, the first level's offset is
        // longer than all the deeper ones together: a level-k circle's centre lies at least L1 − L2 −
        // … − Lk from the origin, Li the offsets' lengths, and its outline at least its radius less
        // than that, beyond the circle about the origin of the least such distance.
        double inner = std::numeric_limits<double>::infinity();
        double centreDistance = std::fabs(radii[1] * (ratio - 1));
        for (std::size_t k = 1; k < radii.size(); ++k) {
            if (k > 1)
                centreDistance -= std::fabs(radii[k] * (ratio - 1));
            inner = std::min(inner, centreDistance - std::fabs(radii[k]));
        }
        // The least such distance is the first offset less all the others, 200 (q − 2) / q at ratio q
        // beyond 2 (every level's circles touch that circle) and 200 (p + 1)(p − 2) / (p (p − 1)) at
        // ratio −p (approached level by level): the sum above rounds to within a few units of the
        // last digit of it, either way, which would leave open a square whose corner lies on it
        // (2.5 / 1e6 / 99, whose hole of 40 units has squares with corners at (24, 32) from the
        // origin).
        const double p = std::fabs(ratio);
        const double least = ratio > 2 ? 200 * (ratio - 2) / ratio
            : ratio < -2               ? 200 * (p + 1) * (p - 2) / (p * (p - 1))
                                       : 0.0;
        inner = std::max(inner, least);
        if (inner > 0)
            CloseWhatNoCircleBelowInks(grid, true, slack, smallest, drawn, inner);
        // Below −1 the circles lie outside their parents, and reach no farther from the origin than
        // every offset added up and the radius, 200 (p + 1) / (p − 1) at ratio −p as the levels go on:
        // beyond −3 that leaves the corners of the area open.
        if (ratio < -1)
            CloseWhatNoCircleBelowInks(grid, false, slack, smallest, drawn, 200 * (p + 1) / (p - 1));
    }
    const double area = static_cast<double>(grid.Width()) * grid.Height();
    const auto shows = [&](double x, double y, double radius) { return canShow(x, y, radius) == CircleVerdict::Walk; };
    FillingRun fill = FillOpenPixels(grid, ratio, count, plan.depth, deepest, drawn, shows, workPerPixel * area);
    return {workPerPixel, std::move(drawn), std::move(fill)};
}

std::optional<CircleResult> RecursiveCircles::DrawFilled(Canvas& canvas, const CircleParams& params,
                                                         const CirclePlan& plan, double workPerPixel,
                                                         double settlePerPixel, FilledPixels* kept)
{
    const double ratio = params.RadiusRatio;
    const double count = params.InscribedCount;
    const PixelGrid& grid = canvas.Grid();
    const CircleJudge canShow(grid, ratio);
    const auto judge = [&](int, double x, double y, double radius) { return canShow(x, y, radius); };
    const auto shows = [&](double x, double y, double radius) { return canShow(x, y, radius) == CircleVerdict::Walk; };
    const double area = static_cast<double>(grid.Width()) * grid.Height();
    // A filling with the same bounds as one done before in this drawing finds the same: it is taken
    // as it was left.
    FilledPixels filled =
        kept && kept->workPerPixel == workPerPixel ? std::move(*kept) : FillPixels(grid, params, plan, workPerPixel);
    if (kept)
        kept->workPerPixel = 0;
    BitGrid& drawn = filled.drawn;
    FillingRun& fill = filled.fill;
    if (!fill.full) {
        // The pixels left open may be ones no circle inks (−0.001 / 2000 / 99 leaves eighty about the
        // origin): between −1 and 0 the circles that can reach the box about them, found by their
        // paths, settle them; beyond ±1 each is looked for below the circles whose subtrees can reach
        // it (−2.2 / 300 / 99 leaves twelve at the edge of the hole about the origin).
        if (settlePerPixel <= 0) {
            if (kept)
                *kept = std::move(filled);
            return std::nullopt;
        }
        ReachingRun reached = std::fabs(ratio) > 1
            ? SettleOpenPixels(grid, ratio, count, plan.depth, plan.levels, shows, settlePerPixel * area, drawn)
            : FindReachingCircles(grid, ratio, count, plan.depth, plan.levels, shows, settlePerPixel * area, &drawn);
        if (!reached.complete)
            return std::nullopt;
        fill.circles.insert(fill.circles.end(), std::make_move_iterator(reached.circles.begin()),
                            std::make_move_iterator(reached.circles.end()));
    }
    // Every pixel is drawn, or settled: nothing further down can add one. The same circles go to the
    // canvas.
    const Colour black = PaletteColour(0);
    CircleResult run = Walk(
        ratio, count, plan.depth, [&](double x, double y, double radius) { canvas.DrawCircle(x, y, radius, black); },
        judge);
    for (const PathCircle& circle : fill.circles)
        canvas.DrawCircle(circle.x, circle.y, circle.radius, black);
    run.circlesPlaced += static_cast<std::int64_t>(fill.circles.size());
    run.levelsDrawn = plan.levels;
    return run;
}

std::optional<CircleResult> RecursiveCircles::DrawReached(Canvas& canvas, const CircleParams& params,
                                                          const CirclePlan& plan, double workPerPixel)
{
    const double ratio = params.RadiusRatio;
    const PixelGrid& grid = canvas.Grid();
    const CircleJudge canShow(grid, ratio);
    const double area = static_cast<double>(grid.Width()) * grid.Height();
    const ReachingRun reached = FindReachingCircles(
        grid, ratio, params.InscribedCount, plan.depth, plan.levels,
        [&](double x, double y, double radius) { return canShow(x, y, radius) == CircleVerdict::Walk; },
        workPerPixel * area);
    if (!reached.complete)
        return std::nullopt;
    // The walk to plan.depth and every deeper circle that can ink a pixel: the whole figure.
    const Colour black = PaletteColour(0);
    CircleResult run = Walk(
        ratio, params.InscribedCount, plan.depth,
        [&](double x, double y, double radius) { canvas.DrawCircle(x, y, radius, black); },
        [&](int, double x, double y, double radius) { return canShow(x, y, radius); });
    for (const PathCircle& circle : reached.circles)
        canvas.DrawCircle(circle.x, circle.y, circle.radius, black);
    run.circlesPlaced += static_cast<std::int64_t>(reached.circles.size());
    run.levelsDrawn = plan.levels;
    return run;
}

CircleResult Draw(Canvas& canvas, const CircleParams& params) { return RecursiveCircles().Draw(canvas, params); }

} // namespace morvanes
