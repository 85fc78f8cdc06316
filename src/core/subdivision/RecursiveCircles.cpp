// How "start" draws the circle figure: which circles are walked one by one, which are passed over
// because they cannot show, and which levels are stamped in bulk (see RecursiveCircles.h).

#include "core/subdivision/RecursiveCircles.h"

#include "core/subdivision/CircleStamps.h"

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

// Decides for each placed circle whether it can show at all. Every verdict but Walk is exact: the
// circles it passes over draw no pixel of the area, and neither does anything inside them.
class CircleJudge {
public:
    CircleJudge(const PixelGrid* grid, double radiusRatio) : grid_(grid), ratio_(radiusRatio)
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
        if (!grid_ || !grid_->Valid())
            return CircleVerdict::Walk;
        const double unit = std::fabs(grid_->UnitX());
        // Rounding: each centre and radius carries an error of a few units in the last place of the
        // largest value it was computed from. Beyond a few hundredths of a pixel the outline's
        // place is not known; nothing inside such a circle is either (ratios between −1 and 1 only
        // ever grow the circles and their distances).
        constexpr double Epsilon = std::numeric_limits<double>::epsilon();
        if ((std::fabs(x) + std::fabs(y) + std::fabs(radius)) * 16 * Epsilon * unit > 0.05)
            return CircleVerdict::Settled;
        const double c = grid_->ToColumn(x);
        const double r = grid_->ToRow(y);
        const double pixels = std::fabs(radius) * unit;
        const double width = grid_->Width();
        const double height = grid_->Height();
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
    const PixelGrid* grid_;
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

CircleRun RecursiveCircles::Draw(Canvas& canvas, double radiusRatio, double inscribedCount, double level)
{
    const Colour black = PaletteColour(0);
    canvas.Clear();
    canvas.SetScale(-220, 220, 220, -220);
    const auto drawCircle = [&](double x, double y, double radius) { canvas.DrawCircle(x, y, radius, black); };
    const int last = CircleWalkLevel(radiusRatio, inscribedCount, level);
    const PixelGrid* grid = canvas.Grid();
    const double unit = grid && grid->Valid() ? std::fabs(grid->UnitX()) : 385.0 / 440;
    const double children = CircleChildren(inscribedCount);
    const std::vector<double> radii = Radii(radiusRatio, last);

    // Ratio 1: every child has its parent's centre and radius.
    if (radiusRatio == 1) {
        CircleRun run = Walk(radiusRatio, inscribedCount, 0, drawCircle);
        run.levelsDrawn = last;
        return run;
    }

    const CircleJudge canShow(grid, radiusRatio);
    const auto judge = [&](int, double x, double y, double radius) { return canShow(x, y, radius); };
    if (WalkWork(children, radii, unit, last) <= WalkWorkBudget)
        return Walk(radiusRatio, inscribedCount, last, drawCircle, judge);

    if (grid && grid->Valid() && std::fabs(radiusRatio) > 1) {
        // Walk the levels of up to StampedWalkBudget circles, then stamp the rest, from level 1 at
        // least: the outer circle is drawn as it is.
        int first = 1;
        while (first < last && CirclesUpTo(children, first) <= StampedWalkBudget &&
               CirclesUpTo(children, first + 1) <= StampedPlacementBudget)
            ++first;
        const auto levels = StampedLevels(*grid, radiusRatio, inscribedCount, radii, first == 1 ? 0 : first, last);
        const double reach = radiusRatio > 1 ? 1 : (-radiusRatio + 1) / (-radiusRatio - 1);
        const double margin = std::ceil(reach * std::fabs(radii[static_cast<std::size_t>(first)]) * unit) + 2;
        if (levels && margin <= 2.0 * std::max(grid->Width(), grid->Height())) {
            CircleStamps stamps(*grid, static_cast<int>(margin));
            std::vector<StampedLevel> stamped = *levels;
            // From level 1 the outer circle's children may be too many to walk (a ring of a
            // billion): their centres come from its offsets directly.
            std::vector<std::pair<double, double>> outerOffsets;
            if (first == 1) {
                outerOffsets = std::move(stamped.front().childOffsets);
                stamped.erase(stamped.begin());
            }
            const double atFirst = std::min(std::pow(children, first), 1e15);
            if (stamps.EstimatedWork(stamped, static_cast<std::uint64_t>(atFirst)) <= StampWorkBudget) {
                CircleRun run;
                if (first == 1) {
                    run = Walk(radiusRatio, inscribedCount, 0, drawCircle);
                    run.levelsDrawn = last;
                    for (const auto& [dx, dy] : outerOffsets)
                        stamps.AddCentre(grid->ToColumn(0) + dx, grid->ToRow(0) + dy);
                } else {
                    run = Walk(radiusRatio, inscribedCount, last, drawCircle, [&](int k, double x, double y, double radius) {
                        const CircleVerdict verdict = canShow(x, y, radius);
                        if (verdict != CircleVerdict::Walk || k < first)
                            return verdict;
                        stamps.AddCentre(grid->ToColumn(x), grid->ToRow(y));
                        return CircleVerdict::Settled;
                    });
                }
                stamps.Stamp(stamped, [&](int column, int row) { canvas.PlotPoint(grid->XAt(column), grid->YAt(row), black); });
                return run;
            }
        }
    }

    if (grid && grid->Valid() && std::fabs(radiusRatio) < 1) {
        // Growing circles: most of the tree encloses the area or lies beyond what double precision
        // places, and the judge passes over it. Walk it as long as the work stays within bounds. A
        // circle passed over costs its placement, about what a circle under a pixel costs: the
        // siblings of a circle passed over are still placed one by one, and there may be 1e300.
        double work = 0;
        bool exceeded = false;
        CircleRun run = Walk(radiusRatio, inscribedCount, last, drawCircle, [&](int, double x, double y, double radius) {
            const CircleVerdict verdict = canShow(x, y, radius);
            work += CircleCost(verdict == CircleVerdict::Walk ? std::fabs(radius) * unit : 0);
            if (work > WalkWorkBudget) {
                exceeded = true;
                return CircleVerdict::Stop;
            }
            return verdict;
        });
        if (!exceeded)
            return run;
        canvas.Clear();
    }

    // The safety net: every branch down to the deepest level whose whole tree fits the bounds.
    int depth = 0;
    while (depth < last && WalkWork(children, radii, unit, depth + 1) <= WalkWorkBudget)
        ++depth;
    CircleRun run = Walk(radiusRatio, inscribedCount, depth, drawCircle, judge);
    run.whole = false;
    return run;
}

} // namespace morvanes
