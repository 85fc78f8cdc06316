#include "core/subdivision/FillingCircles.h"

#include "core/raster/CirclePixels.h"
#include "core/subdivision/FigurePi.h"
#include "core/subdivision/RecursiveCircles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace morvanes {

namespace {

// The most partial paths one aim at one pixel on one level may take.
constexpr std::int64_t AimNodes = 2000;
// A pixel no level reaches within AimNodes is aimed at again with 4 and 16 times as many.
constexpr std::int64_t AimWidening = 16;
// A pixel lies this far (in pixels) at most from an outline that inks it: the raster rounds a
// point of the outline to its nearest pixel along a row or a column.
constexpr double InkReach = 0.75;
// Circles whose radii stay within this factor of one another over the levels searched are of
// nearly one size.
constexpr double OneSize = 4;
// The last pairs of levels Balance chooses by the distance from the pixel alone.
constexpr int RadialPairs = 12;
// The angles Balance tries around a pixel.
constexpr int BalanceAttempts = 24;
// Where a circle under a pixel cannot reach a pixel's centre, its centre is aimed at these points of
// the pixel's square: fractions of the way from its corner nearest the origin, and from the one
// farthest from it, to its centre.
constexpr double SquareAims[] = {0.02, 0.1, 0.3, 0.6};

class Search {
public:
    Search(const PixelGrid& grid, double ratio, double count, int firstLevel, int levels, BitGrid& drawn,
           const std::function<bool(double, double, double)>& canShow, double budget)
        : grid_(grid), ratio_(ratio), first_(firstLevel), levels_(levels), drawn_(drawn), canShow_(canShow),
          budget_(budget), unit_(std::fabs(grid.UnitX())), path_(static_cast<std::size_t>(levels) + 1, 0),
          placedPath_(path_.size(), 0), placedX_(path_.size(), 0), placedY_(path_.size(), 0)
    {
        children_ = static_cast<ChildNumber>(CircleChildren(count));
        angleStep_ = (FigurePi * 2) / count;
        // The children's directions, angles and radii as the walk computes them; beyond
        // TabulatedChildren the directions are computed when needed.
        dense_ = children_ > TabulatedChildren;
        for (ChildNumber m = 1; m <= children_ && !dense_; ++m) {
            const double angle = Angle(m);
            cosines_.push_back(std::cos(angle));
            sines_.push_back(std::sin(angle));
        }
        radii_.push_back(200);
        steps_.push_back(0);
        reach_.push_back(0);
        for (int k = 1; k <= levels; ++k) {
            radii_.push_back(radii_.back() / ratio);
            steps_.push_back(radii_.back() * (ratio - 1));
            reach_.push_back(reach_.back() + std::fabs(steps_.back()));
            sums_.push_back(sums_.back() + steps_.back());
            backSums_.push_back(k == 1 ? steps_.back() : backSums_.back() + (Against(k) ? -1 : 1) * steps_.back());
            outSums_.push_back(k == 1 ? steps_.back() : outSums_.back() + (Against(k) ? 1 : -1) * steps_.back());
        }
        turnsBack_ = ratio > 2 || ratio < -1;
        open_ = static_cast<std::int64_t>(grid.Width()) * grid.Height() - static_cast<std::int64_t>(drawn.Count());
        // Between 0 and 1 every circle encloses its parent, so a circle the judge passes has
        // ancestors it passes as well (see FillOpenPixels): only the deepest one is judged. Within
        // EnclosingRadiusLimit pixels a centre's rounding stays far below a pixel, so a circle judged
        // so against an ancestor that was not lies off the area and inks nothing.
        judgeDeepestOnly_ = ratio > 0 && ratio < 1 && std::fabs(radii_.back()) * unit_ <= EnclosingRadiusLimit;
        // With a whole number of children the figure is its own mirror image across the x axis, and
        // its own image turned by a quarter of a turn where the children divide by four, by half a
        // turn where they divide by two: so is the area, which is square about the origin.
        symmetric_ = count == std::floor(count) && children_ == count;
        if (symmetric_)
            turn_ = std::fmod(children_, 4) == 0 ? children_ / 4
                : std::fmod(children_, 2) == 0   ? children_ / 2
                                                 : children_;
    }

    FillingRun Run()
    {
        // Circles of nearly one size are steered to first, growing ones aimed at; the other way
        // follows for what is left.
        double smallest = std::numeric_limits<double>::infinity();
        double largest = 0;
        for (int k = first_ + 1; k <= levels_; ++k)
            if (canShow_(0, 0, radii_[At(k)])) {
                smallest = std::min(smallest, std::fabs(radii_[At(k)]));
                largest = std::max(largest, std::fabs(radii_[At(k)]));
            }
        const bool oneSize = largest <= OneSize * smallest;
        // Hundreds of children or more, or circles inside their parents (beyond 1, where the pixels
        // left open lie around the outer circle and the built circles reach them): circles are
        // built first, and only what that leaves is looked for child by child.
        const bool buildFirst = children_ > FillingChildren || ratio_ > 1;
        // After each way of looking, the images of the circles it kept ink what they can.
        bool imaged = false;
        const auto image = [&] {
            if (symmetric_ && open_ > 0 && InkImages())
                imaged = true;
        };
        const auto search = [&] {
            if (buildFirst && open_ > 0) {
                Construct();
                image();
            }
            if (dense_)
                return;
            if (open_ > 0) {
                oneSize ? Steer() : Aim();
                image();
            }
            if (open_ > 0) {
                oneSize ? Aim() : Steer();
                image();
            }
            // Either stops at the first pixel it cannot ink; built circles may ink that one and the
            // rest.
            if (open_ > 0 && !buildFirst) {
                Construct();
                image();
            }
        };
        // The searches go on from what the images inked, while they ink any.
        do {
            imaged = false;
            search();
        } while (imaged && open_ > 0 && work_ <= budget_);
        run_.full = open_ == 0;
        return std::move(run_);
    }

private:
    // The paths the search builds: one child on every level; turning back (see ConstructFor); or,
    // below −1, where the offsets alternate in sign, outward: on levels 2 to k − 1 whichever of the
    // first child and the child opposite it sets the level's offset along the first, which places the
    // parent anywhere on the outermost circle its level reaches.
    enum class PathKind { OneChild, TurningBack, Outward };

    std::size_t At(int k) const { return static_cast<std::size_t>(k); }

    // The centre of the circle at the end of path_[1..k], by the walk's arithmetic; false when the
    // judge passes over it or one of the circles above it. The levels the path shares with the last
    // one placed are taken as they were placed (and judged, unless only the deepest is judged).
    bool Centre(int k, double& x, double& y)
    {
        work_ += k;
        int i = 1;
        const int shared = std::min(k, placed_);
        while (i <= shared && placedPath_[At(i)] == path_[At(i)])
            ++i;
        x = placedX_[At(i - 1)];
        y = placedY_[At(i - 1)];
        if (i > k)
            return !judgeDeepestOnly_ || canShow_(x, y, radii_[At(k)]);
        for (; i <= k; ++i) {
            const double radius = radii_[At(i - 1)] / ratio_;
            const ChildNumber m = path_[At(i)];
            x = (radius * (ratio_ - 1)) * Cosine(m) + x;
            y = (radius * (ratio_ - 1)) * Sine(m) + y;
            if ((i == k || !judgeDeepestOnly_) && !canShow_(x, y, radius)) {
                placed_ = i - 1;
                return false;
            }
            placedPath_[At(i)] = m;
            placedX_[At(i)] = x;
            placedY_[At(i)] = y;
        }
        placed_ = k;
        return true;
    }

    // The direction of child m (from 1), as the walk computes it.
    double Angle(ChildNumber m) const { return m == 1 ? 0.0 : angleStep_ * (m - 1); }
    double Cosine(ChildNumber m) const
    {
        return dense_ ? std::cos(Angle(m)) : cosines_[static_cast<std::size_t>(m - 1)];
    }
    double Sine(ChildNumber m) const { return dense_ ? std::sin(Angle(m)) : sines_[static_cast<std::size_t>(m - 1)]; }

    // The child numbers (from 1) whose directions lie nearest to `angle`.
    std::array<ChildNumber, 3> NearestChildren(double angle) const
    {
        const double turn = FigurePi * 2;
        const double t = std::fmod(std::fmod(angle, turn) + turn, turn) / angleStep_;
        const auto children = static_cast<double>(children_);
        const auto wrap = [&](double j) {
            return static_cast<ChildNumber>(std::clamp(j < 0               ? j + children
                                                           : j >= children ? j - children
                                                                           : j,
                                                       0.0, children - 1)) +
                1;
        };
        const double nearest = std::floor(t + 0.5);
        return {wrap(nearest), wrap(nearest - 1), wrap(nearest + 1)};
    }

    // Every open pixel in turn, by ConstructAt; with no other way to follow, stops at the first it
    // cannot ink.
    void Construct()
    {
        for (int row = 0; row < grid_.Height(); ++row)
            for (int column = 0; column < grid_.Width(); ++column)
                if (!drawn_.Test(column, row) && !ConstructAt(column, row) && (dense_ || work_ > budget_))
                    return;
    }

    // Builds circles for pixel (column, row), on the shallowest levels first. A level-k circle whose
    // path takes one child on levels 1 to k − 1 has its parent on the circle about the origin of
    // radius S, those levels' offsets added up; its own offset, of length L, then reaches a point at
    // its radius R from the pixel wherever the parent lies between |R − L| and R + L from it. The
    // parent is placed there, as near R as it goes (at either crossing of the two circles), and the
    // last child is solved for from the crossing of the circle of radius L about the parent with the
    // circle of radius R about the pixel; each direction is rounded to its nearest children.
    // A circle under a pixel also marks the pixel its centre rounds to: where the circle cannot reach
    // the pixel's centre (a pixel whose square only reaches into the disc the centres can reach, just
    // beyond the outer circle's outline), its centre is aimed at points of the square instead.
    bool ConstructAt(int column, int row)
    {
        // Points of the pixel's square, from its corner nearest the origin (or farthest from it, for
        // centres that keep outside a circle about the origin) towards the pixel's centre.
        std::array<std::pair<double, double>, 2 * std::size(SquareAims)> square;
        std::size_t n = 0;
        for (const double away : {-0.5, 0.5}) {
            const double cornerC = column + (column < grid_.ToColumn(0) ? -away : away);
            const double cornerR = row + (row < grid_.ToRow(0) ? -away : away);
            for (const double f : SquareAims)
                square[n++] = {grid_.XAt(cornerC + f * (column - cornerC)), grid_.YAt(cornerR + f * (row - cornerR))};
        }
        // Paths that take one child throughout, then those that turn back.
        const auto construct = [&](int k, double px, double py, double aim) {
            return ConstructFor(k, px, py, aim, column, row, PathKind::OneChild) ||
                (k > 2 && turnsBack_ && ConstructFor(k, px, py, aim, column, row, PathKind::TurningBack)) ||
                (k > 2 && ratio_ < -1 && ConstructFor(k, px, py, aim, column, row, PathKind::Outward));
        };
        for (int k = std::max(first_ + 1, 1); k <= levels_; ++k) {
            if (work_ > budget_)
                return false;
            const double radius = std::fabs(radii_[At(k)]);
            if (construct(k, grid_.XAt(column), grid_.YAt(row), radius))
                return true;
            if (radius * unit_ >= 1)
                for (const auto& [x, y] : CrossAims(column, row, k))
                    if (construct(k, x, y, radius))
                        return true;
            if (radius * unit_ < 1) {
                for (const auto& [px, py] : square)
                    if (construct(k, px, py, 0))
                        return true;
                if (const std::optional<std::pair<double, double>> aim = SliverAim(column, row, k))
                    if (construct(k, aim->first, aim->second, 0))
                        return true;
            }
        }
        return (ratio_ > 1 && ConstructOnSide(column, row)) ||
            (turnsBack_ && ConstructSteered(column, row, PathKind::TurningBack)) ||
            (ratio_ < -1 && ConstructSteered(column, row, PathKind::Outward)) || ConstructOnAxes(column, row);
    }

    // Circles so large that rounding leaves their place unknown are passed over by the judge, which
    // takes the centre's coordinates as they are: of a level's circles it keeps those whose centres
    // lie near the axes (−5e-6 / 2e6 / 99, whose level-2 circles, some 8e12 units across, keep within
    // a hundredth of a radian of them). Paths that take the child nearest an axis on levels 1 to
    // k − 1 put the parent there, and the last child is solved for as ConstructFor does.
    bool ConstructOnAxes(int column, int row)
    {
        const double px = grid_.XAt(column), py = grid_.YAt(row);
        for (int k = std::max(first_ + 1, 2); k <= levels_; ++k)
            for (const double axis : {0.0, 0.5, 1.0, 1.5}) {
                if (work_ > budget_)
                    return false;
                const ChildNumber m = NearestChildren(axis * FigurePi + (sums_[At(k - 1)] < 0 ? FigurePi : 0.0))[0];
                for (int i = 1; i < k; ++i)
                    path_[At(i)] = m;
                const double radius = std::fabs(radii_[At(k)]);
                double cx = 0, cy = 0;
                if (Centre(k - 1, cx, cy) && TryLastChild(k, cx, cy, px, py, radius, column, row))
                    return true;
                // Or the last child on the axis, where the window about it is narrower than the
                // turn the last child takes from its parent (−4.99e-6 / 2e6 / 99): the parent, S·u,
                // is solved for from |S·u − q| = R, q the pixel less the last offset.
                const ChildNumber last = NearestChildren(axis * FigurePi)[0];
                const double qx = px - steps_[At(k)] * Cosine(last), qy = py - steps_[At(k)] * Sine(last);
                const double q = std::hypot(qx, qy);
                const double along = sums_[At(k - 1)];
                if (!(q > 0) || along == 0)
                    continue;
                // u·q = (S² + |q|² − R²) / (2S), with |q|² − R² formed as a product, both enormous.
                const double cosine =
                    std::clamp((along * along + (q - radius) * (q + radius)) / (2 * along * q), -1.0, 1.0);
                const double base = std::atan2(qy, qx);
                for (const double side : {1.0, -1.0})
                    for (const ChildNumber parent : NearestChildren(base + side * std::acos(cosine))) {
                        for (int i = 1; i < k; ++i)
                            path_[At(i)] = parent;
                        path_[At(k)] = last;
                        work_ += k;
                        if (InkAt(k, column, row))
                            return true;
                    }
            }
        return false;
    }

    // A circle a pixel across or more inks a pixel only where a sample on the pixel's row or column
    // falls within it, on the cross through its middle. Where the outlines of paths taking one child
    // throughout reach no farther from the origin than S + R (level k's offsets added up, and its
    // radius) and only ends of the cross lie within that, the outline is aimed at the point of each
    // such arm halfway between its end and the reach (0.999231 / 256507 / 99: eight pixels whose arms
    // reach two millionths of a unit inside it). Both arms are tried: an outline is sampled on rows
    // or on columns, by its steepness there.
    std::vector<std::pair<double, double>> CrossAims(int column, int row, int k) const
    {
        const double reach = std::fabs(sums_[At(k)]) + std::fabs(radii_[At(k)]);
        const double middleX = grid_.XAt(column), middleY = grid_.YAt(row);
        std::vector<std::pair<double, double>> aims;
        if (!(std::hypot(middleX, middleY) > reach))
            return aims;
        for (const auto& [x, y] : {std::pair{grid_.XAt(column - 0.5), middleY},
                                   {grid_.XAt(column + 0.5), middleY},
                                   {middleX, grid_.YAt(row - 0.5)},
                                   {middleX, grid_.YAt(row + 0.5)}})
            if (const std::optional<HalfwayPoint> aim = HalfwayToReach(x, y, middleX, middleY, reach))
                aims.emplace_back(aim->x, aim->y);
        return aims;
    }

    // The point of the way from (x, y) to (toX, toY), moving away from the origin, that lies halfway
    // between (x, y)'s distance from the origin and `reach`, and the share of the way it takes; none
    // where (x, y) lies at or beyond the reach, or the way does not lead outward.
    struct HalfwayPoint {
        double x, y, share;
    };
    static std::optional<HalfwayPoint> HalfwayToReach(double x, double y, double toX, double toY, double reach)
    {
        const double from = std::hypot(x, y);
        const double vx = toX - x, vy = toY - y;
        const double outward = (vx * x + vy * y) / from;
        if (!(from > 0 && from < reach && outward > 0))
            return std::nullopt;
        const double f = (reach - from) / (2 * outward);
        return HalfwayPoint{x + f * vx, y + f * vy, f};
    }

    // Where the pixel's square reaches into the disc that the centres of paths taking one child
    // throughout fill, of radius S (level k's offsets added up), by less than its nearest corner's
    // share of the aims at the square, the point of the way from that corner to the pixel's centre
    // that lies halfway between the corner and the disc's edge (1.08204 / 4e8 / 99: squares whose
    // corners lie a five-thousandth of a pixel inside it, just beyond the outer circle).
    std::optional<std::pair<double, double>> SliverAim(int column, int row, int k) const
    {
        const double cornerC = column + (column < grid_.ToColumn(0) ? 0.5 : -0.5);
        const double cornerR = row + (row < grid_.ToRow(0) ? 0.5 : -0.5);
        const std::optional<HalfwayPoint> aim = HalfwayToReach(
            grid_.XAt(cornerC), grid_.YAt(cornerR), grid_.XAt(column), grid_.YAt(row), std::fabs(sums_[At(k)]));
        if (!aim || !(aim->share < SquareAims[0]))
            return std::nullopt;
        return std::pair{aim->x, aim->y};
    }

    // Below −1 and beyond 2 the centres of paths that turn back come nearest the origin in the
    // children's directions alone, and between two of them only by steering: each level after the
    // first takes its turning-back child or one of its neighbours, whichever brings the centre, with
    // the rest of the path turning back as it would, nearest to the ray from the origin through a
    // point of the pixel's square (its corners and centre). Where the pixel's square only just
    // reaches past the innermost circle the centres keep outside of, the ray through its farthest
    // corner passes through the sliver in between, and the deepest circles land in it. Below −1 the
    // paths whose offsets all point outward come farthest from it, likewise: beyond −3 they end short
    // of the corners of the area, where a square may only just reach in.
    bool ConstructSteered(int column, int row, PathKind kind)
    {
        const int k = levels_;
        if (k < 2 || std::fabs(radii_[At(k)]) * unit_ >= 1)
            return false;
        const auto child = [&](ChildNumber m, double shift) {
            const auto children = static_cast<double>(children_);
            return static_cast<ChildNumber>(std::fmod(m - 1 + shift + children, children)) + 1;
        };
        const std::vector<double>& along = Along(kind);
        const double reach = along[At(k)];
        for (const auto& [dc, dr] : {std::pair{0.5, 0.5}, {0.5, -0.5}, {-0.5, 0.5}, {-0.5, -0.5}, {0.0, 0.0}}) {
            if (work_ > budget_)
                return false;
            const double ray = std::atan2(grid_.YAt(row + dr), grid_.XAt(column + dc));
            const double tx = std::fabs(reach) * std::cos(ray);
            const double ty = std::fabs(reach) * std::sin(ray);
            for (const ChildNumber first : NearestChildren(ray + (reach < 0 ? FigurePi : 0.0))) {
                const ChildNumber back = NearestChildren(Angle(first) + FigurePi)[0];
                const double ux = Cosine(first), uy = Sine(first);
                path_[At(1)] = first;
                double x = steps_[At(1)] * ux, y = steps_[At(1)] * uy;
                for (int i = 2; i <= k; ++i) {
                    // The rest of the path, as it would go.
                    const double rest = reach - along[At(i)];
                    const ChildNumber base = Opposite(kind, i) ? back : first;
                    double best = std::numeric_limits<double>::infinity();
                    for (const double shift : {0.0, -1.0, 1.0, -2.0, 2.0}) {
                        const ChildNumber m = child(base, shift);
                        const double nx = x + steps_[At(i)] * Cosine(m) + rest * ux;
                        const double ny = y + steps_[At(i)] * Sine(m) + rest * uy;
                        const double miss = std::hypot(nx - tx, ny - ty);
                        if (miss < best) {
                            best = miss;
                            path_[At(i)] = m;
                        }
                    }
                    x += steps_[At(i)] * Cosine(path_[At(i)]);
                    y += steps_[At(i)] * Sine(path_[At(i)]);
                }
                work_ += 6.0 * k;
                if (InkAt(k, column, row))
                    return true;
            }
        }
        return false;
    }

    // Beyond 1 the centres of level k lie in the polygon whose corners are the children's directions
    // scaled by S, the offsets of levels 1 to k added up; up to 2 every offset is at most all the
    // deeper ones together, so that paths taking one of two neighbouring children on each level put
    // centres all along the side between them: one that takes the first child while the offsets it
    // has taken so far stay within a share s of S lies within the last offset of the point a share s
    // along the side (beyond 2, within the gaps the longer offsets leave, a fraction of the side).
    // For a circle under a pixel, where the circles' centres pass the pixel's square on a side of
    // some level, such a centre is placed in it.
    bool ConstructOnSide(int column, int row)
    {
        if (children_ < 3)
            return false;
        // The sides nearest the directions of the pixel's centre and of its square's corners.
        std::vector<std::pair<ChildNumber, ChildNumber>> sides;
        for (const auto& [dc, dr] : {std::pair{0.0, 0.0}, {-0.5, -0.5}, {-0.5, 0.5}, {0.5, -0.5}, {0.5, 0.5}}) {
            const std::array<ChildNumber, 3> near =
                NearestChildren(std::atan2(grid_.YAt(row + dr), grid_.XAt(column + dc)));
            for (const auto& side : {std::pair{near[1], near[0]}, std::pair{near[0], near[2]}})
                if (std::find(sides.begin(), sides.end(), side) == sides.end())
                    sides.push_back(side);
        }
        const double left = std::min(grid_.XAt(column - 0.5), grid_.XAt(column + 0.5));
        const double right = std::max(grid_.XAt(column - 0.5), grid_.XAt(column + 0.5));
        const double bottom = std::min(grid_.YAt(row - 0.5), grid_.YAt(row + 0.5));
        const double top = std::max(grid_.YAt(row - 0.5), grid_.YAt(row + 0.5));
        for (int k = levels_; k > first_ && std::fabs(radii_[At(k)]) * unit_ < 1; --k) {
            if (work_ > budget_)
                return false;
            const double scale = sums_[At(k)];
            for (const auto& [p, q] : sides) {
                // The side from S·u(p) to S·u(q), clipped to the square: s from 1 (at p) to 0 (at q).
                const double px = scale * Cosine(p), py = scale * Sine(p);
                const double qx = scale * Cosine(q), qy = scale * Sine(q);
                double low = 0, high = 1;
                const auto clip = [&](double from, double to, double least, double most) {
                    // from + t·(to − from) within [least, most], t the share of the way from q to p.
                    const double d = to - from;
                    if (d == 0)
                        return from >= least && from <= most;
                    const double a = (least - from) / d;
                    const double b = (most - from) / d;
                    low = std::max(low, std::min(a, b));
                    high = std::min(high, std::max(a, b));
                    return low <= high;
                };
                if (!clip(qx, px, left, right) || !clip(qy, py, bottom, top))
                    continue;
                const double share = (low + high) / 2;
                double taken = 0;
                for (int i = 1; i <= k; ++i) {
                    const bool first = taken + steps_[At(i)] <= share * scale;
                    path_[At(i)] = first ? p : q;
                    taken += first ? steps_[At(i)] : 0.0;
                }
                work_ += k;
                if (InkAt(k, column, row))
                    return true;
            }
        }
        return false;
    }

    // Whether a path that turns back takes the child opposite its first on level i: where that
    // level's offset has the first level's sign.
    bool Against(int i) const { return (steps_[At(i)] > 0) == (steps_[At(1)] > 0); }

    // Whether a path of `kind` takes the child opposite its first on level i (from 2).
    bool Opposite(PathKind kind, int i) const
    {
        return (kind == PathKind::TurningBack && Against(i)) || (kind == PathKind::Outward && !Against(i));
    }

    // The offsets of a path of `kind`, levels 1 to k added up along its first child's direction.
    const std::vector<double>& Along(PathKind kind) const
    {
        return kind == PathKind::TurningBack ? backSums_ : kind == PathKind::Outward ? outSums_ : sums_;
    }

    // ConstructAt's level-k circles whose outlines pass `aim` from the point (px, py), or whose centres
    // lie on it for an aim of 0, tried against pixel (column, row). Turning back, the path takes one
    // child on level 1 and on levels 2 to k − 1 whichever of it and the child opposite it sets the
    // level's offset against the first: beyond 2, where the first offset outweighs all the others,
    // that places the parent anywhere on the innermost circle its level reaches, and below −1, where
    // the offsets alternate in sign, ever nearer the origin.
    bool ConstructFor(int k, double px, double py, double aim, int column, int row, PathKind kind)
    {
        const double d = std::hypot(px, py);
        const double towardsPixel = std::atan2(py, px);
        const double offset = std::fabs(steps_[At(k)]);
        const double along = Along(kind)[At(k - 1)];
        const double spread = std::fabs(along);
        const double low = std::max(std::fabs(aim - offset), std::fabs(d - spread));
        const double high = std::min(aim + offset, d + spread);
        // A pixel up to one beyond the farthest reach may still be inked by rounding.
        if (!(low <= high + 1 / unit_))
            return false;
        const double apart = std::clamp(aim, std::min(low, high), high);
        // The angle at the origin between the pixel and the parent's centre.
        const double turn = spread > 0 && d > 0
            ? std::acos(std::clamp((d * d + spread * spread - apart * apart) / (2 * d * spread), -1.0, 1.0))
            : 0.0;
        for (const double side : {1.0, -1.0}) {
            // Offsets that add up to less than nothing point away from their child's direction.
            const double parentAngle = towardsPixel + side * turn;
            for (const ChildNumber m : NearestChildren(parentAngle + (along < 0 ? FigurePi : 0.0))) {
                const ChildNumber back = kind != PathKind::OneChild ? NearestChildren(Angle(m) + FigurePi)[0] : m;
                path_[At(1)] = m;
                for (int i = 2; i < k; ++i)
                    path_[At(i)] = Opposite(kind, i) ? back : m;
                double cx = 0, cy = 0;
                if (k > 1 && !Centre(k - 1, cx, cy))
                    continue;
                if (TryLastChild(k, cx, cy, px, py, aim, column, row))
                    return true;
                if (k == 1)
                    break;
            }
            if (turn == 0)
                break;
        }
        return false;
    }

    // Tries the level-k children of the circle centred at (cx, cy) whose outlines pass nearest to
    // `aim` from the point (px, py); draws the first that inks pixel (column, row).
    bool TryLastChild(int k, double cx, double cy, double px, double py, double aim, int column, int row)
    {
        const double qx = px - cx;
        const double qy = py - cy;
        const double q = std::hypot(qx, qy);
        const double step = steps_[At(k)];
        if (!(q > 0))
            return false;
        // |q − step·u|² = aim² for the child's direction u: q·u = (q² + step² − aim²) / (2 step).
        const double along = std::clamp((q * q + step * step - aim * aim) / (2 * step * q), -1.0, 1.0);
        const double base = std::atan2(qy, qx);
        const double spread = std::acos(along);
        for (const double side : {1.0, -1.0}) {
            for (const ChildNumber m : NearestChildren(base + side * spread)) {
                path_[At(k)] = m;
                if (InkAt(k, column, row))
                    return true;
            }
            if (spread == 0)
                break;
        }
        return false;
    }

    // Draws the circle at the end of path_[1..k] and keeps it when it inks pixel (column, row), which
    // is open, and the judge lets it and the circles above it through.
    bool InkAt(int k, int column, int row)
    {
        double x = 0, y = 0;
        if (!Centre(k, x, y) ||
            !CircleInksPixel(grid_.ToColumn(x), grid_.ToRow(y), std::fabs(radii_[At(k)] * grid_.UnitX()), grid_.Width(),
                             grid_.Height(), column, row))
            return false;
        Ink(k, x, y);
        return true;
    }

    // The images of the circles kept since the last call, under the figure's symmetries, that ink a
    // pixel still open, drawn and kept; whether any was. Mirrored across the x axis, child m's
    // direction is child n − m + 2's (of n); turned by t children's angle, it is child m + t's (from 1,
    // round the circle). An image's path takes those children on every level, and the walk's
    // arithmetic places it, rounding and all: a pixel no search reaches may be the image of one a
    // search did.
    bool InkImages()
    {
        const std::int64_t before = open_;
        const std::size_t kept = run_.circles.size();
        for (; imaged_ < kept && open_ > 0 && work_ <= budget_; ++imaged_) {
            const int k = static_cast<int>(run_.circles[imaged_].path.size());
            for (const bool mirrored : {false, true})
                for (ChildNumber turn = mirrored ? 0 : turn_; turn < children_; turn += turn_) {
                    for (int i = 1; i <= k; ++i) {
                        ChildNumber m = run_.circles[imaged_].path[At(i - 1)];
                        if (mirrored && m != 1)
                            m = children_ + 2 - m;
                        path_[At(i)] = std::fmod(m - 1 + turn, children_) + 1;
                    }
                    double x = 0, y = 0;
                    if (!Centre(k, x, y))
                        continue;
                    bool inks = false;
                    work_ += static_cast<double>(ForEachCirclePixel(
                        grid_.ToColumn(x), grid_.ToRow(y), std::fabs(radii_[At(k)] * grid_.UnitX()), grid_.Width(),
                        grid_.Height(), [&](int c, int r) { inks = inks || !drawn_.Test(c, r); }));
                    if (inks)
                        Ink(k, x, y);
                }
        }
        return open_ < before;
    }

    // Draws the circle at the end of path_[1..k], centred at (x, y), which inks an open pixel,
    // and keeps it.
    void Ink(int k, double x, double y)
    {
        const double column = grid_.ToColumn(x);
        const double row = grid_.ToRow(y);
        const double radius = std::fabs(radii_[At(k)] * grid_.UnitX());
        std::int64_t fresh = 0;
        work_ += 20 +
            2.0 *
                static_cast<double>(ForEachCirclePixel(column, row, radius, grid_.Width(), grid_.Height(),
                                                       [&](int c, int r) { fresh += drawn_.TestAndSet(c, r); }));
        open_ -= fresh;
        run_.circles.push_back(
            {std::vector<ChildNumber>(path_.begin() + 1, path_.begin() + k + 1), x, y, radii_[At(k)]});
    }

    // Every open pixel in turn, each aimed at on one level after another until a circle inks it,
    // with AimNodes partial paths a level and then with more; stops at a pixel no level reaches.
    void Aim()
    {
        std::vector<double> spent(static_cast<std::size_t>(levels_) + 1, 0);
        std::vector<double> found(static_cast<std::size_t>(levels_) + 1, 0);
        std::vector<int> order;
        for (int k = first_ + 1; k <= levels_; ++k)
            if (canShow_(0, 0, radii_[At(k)]))
                order.push_back(k);
        for (int row = 0; row < grid_.Height(); ++row)
            for (int column = 0; column < grid_.Width(); ++column) {
                if (drawn_.Test(column, row))
                    continue;
                // The levels that found circles for the fewest partial paths first.
                std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                    return (spent[At(a)] + AimNodes) / (found[At(a)] + 1) <
                        (spent[At(b)] + AimNodes) / (found[At(b)] + 1);
                });
                bool hit = false;
                for (std::int64_t nodes = AimNodes; !hit && nodes <= AimNodes * AimWidening; nodes *= 4)
                    for (const int k : order) {
                        const std::int64_t taken = AimAt(k, column, row, nodes);
                        spent[At(k)] += static_cast<double>(std::abs(taken));
                        if (work_ > budget_)
                            return;
                        if (taken > 0) {
                            found[At(k)] += 1;
                            hit = true;
                            break;
                        }
                    }
                if (!hit)
                    return;
            }
    }

    // Looks for a level-k circle that inks pixel (column, row) among at most `most` partial paths:
    // the partial paths taken, negative when none was found.
    std::int64_t AimAt(int k, int column, int row, std::int64_t most)
    {
        std::vector<Frame>& frames = frames_;
        frames.resize(static_cast<std::size_t>(levels_) + 1);
        const double px = grid_.XAt(column);
        const double py = grid_.YAt(row);
        const double radius = std::fabs(radii_[At(k)]);
        const double slack = InkReach / unit_;
        // The children of the level-i choice whose circles can still reach the pixel, nearest first
        // (by the difference of the squares of the distance and the radius).
        const auto expand = [&](int i) {
            Frame& f = frames[At(i)];
            const double within = reach_[At(i - 1)] + slack;
            const double low = std::max(0.0, radius - within);
            const double lowest = low * low;
            const double highest = (radius + within) * (radius + within);
            std::vector<std::pair<double, int>>& misses = misses_;
            misses.clear();
            for (int m = 0; m < children_; ++m) {
                const double dx = px - (f.x + steps_[At(i)] * cosines_[static_cast<std::size_t>(m)]);
                const double dy = py - (f.y + steps_[At(i)] * sines_[static_cast<std::size_t>(m)]);
                const double squared = dx * dx + dy * dy;
                if (squared < lowest || squared > highest)
                    continue;
                misses.emplace_back(std::fabs(squared - radius * radius), m);
            }
            std::sort(misses.begin(), misses.end());
            work_ += static_cast<double>(misses.size()) * std::log2(static_cast<double>(misses.size()) + 2);
            f.order.resize(misses.size());
            for (std::size_t j = 0; j < misses.size(); ++j)
                f.order[j] = misses[j].second;
            const int count = static_cast<int>(misses.size());
            f.count = count;
            f.next = 0;
            work_ += children_;
        };
        std::int64_t nodes = 0;
        int i = k;
        frames[At(i)].x = 0;
        frames[At(i)].y = 0;
        expand(i);
        while (nodes < most && work_ <= budget_) {
            Frame& f = frames[At(i)];
            if (f.next >= f.count) {
                if (++i > k)
                    break;
                continue;
            }
            const int m = f.order[static_cast<std::size_t>(f.next++)];
            path_[At(i)] = m + 1;
            ++nodes;
            if (i > 1) {
                frames[At(i - 1)].x = f.x + steps_[At(i)] * cosines_[static_cast<std::size_t>(m)];
                frames[At(i - 1)].y = f.y + steps_[At(i)] * sines_[static_cast<std::size_t>(m)];
                expand(--i);
                continue;
            }
            if (InkAt(k, column, row))
                return nodes;
        }
        return -std::max<std::int64_t>(nodes, 1);
    }

    // Aims at pixel (column, row) with the circles of the deepest even level k of a figure whose
    // circles keep nearly one size: levels i and k + 1 − i take the same child, so that their
    // offsets (of opposite signs) all but cancel and leave their small difference in that child's
    // direction. Those differences, largest first, are chosen one by one to steer the centre to a
    // point at the circle's radius from the pixel: at each of a few angles around it in turn.
    bool Balance(int column, int row)
    {
        int k = levels_ - levels_ % 2;
        while (k > first_ && !canShow_(0, 0, radii_[At(k)]))
            k -= 2;
        if (k <= first_ || k < 2)
            return false;
        const double px = grid_.XAt(column);
        const double py = grid_.YAt(row);
        const double radius = std::fabs(radii_[At(k)]);
        const double toOrigin = std::atan2(-py, -px);
        for (int attempt = 0; attempt < BalanceAttempts; ++attempt) {
            // The angles alternate about the one towards the outer circle's centre.
            const double angle = toOrigin + (attempt % 2 == 0 ? 1 : -1) * ((attempt + 1) / 2) * 0.25;
            double restX = px + radius * std::cos(angle);
            double restY = py + radius * std::sin(angle);
            for (int t = 0; t < k / 2; ++t) {
                const int i = k - t;
                const int j = t + 1;
                const double length = steps_[At(i)] + steps_[At(j)];
                // The last pairs only mind the distance from the pixel: any point of the circle
                // around it will do.
                const bool radial = t >= k / 2 - RadialPairs;
                int best = 0;
                double nearest = std::numeric_limits<double>::infinity();
                for (int m = 0; m < children_; ++m) {
                    const double dx = restX - length * cosines_[static_cast<std::size_t>(m)];
                    const double dy = restY - length * sines_[static_cast<std::size_t>(m)];
                    const double miss = radial
                        ? std::fabs(std::hypot(dx - radius * std::cos(angle), dy - radius * std::sin(angle)) - radius)
                        : dx * dx + dy * dy;
                    if (miss < nearest) {
                        nearest = miss;
                        best = m;
                    }
                }
                restX -= length * cosines_[static_cast<std::size_t>(best)];
                restY -= length * sines_[static_cast<std::size_t>(best)];
                path_[At(i)] = best + 1;
                path_[At(j)] = best + 1;
            }
            work_ += static_cast<double>(k) * children_;
            if (InkAt(k, column, row))
                return true;
            if (work_ > budget_)
                return false;
        }
        return false;
    }

    // Every pixel still open in turn, by Balance; stops at the first it cannot ink.
    void Steer()
    {
        for (int row = 0; row < grid_.Height(); ++row)
            for (int column = 0; column < grid_.Width(); ++column)
                if (!drawn_.Test(column, row) && !Balance(column, row))
                    return;
    }

    const PixelGrid& grid_;
    double ratio_;
    int first_;
    int levels_;
    BitGrid& drawn_;
    const std::function<bool(double, double, double)>& canShow_;
    double budget_;
    double unit_;
    ChildNumber children_ = 1;
    double angleStep_ = 0;
    bool dense_ = false; // children too many for the tables below
    bool judgeDeepestOnly_ = false;
    bool symmetric_ = false; // the figure is its own mirror image across the x axis
    ChildNumber turn_ = 0;   // and its own image turned by this many children's angle
    std::size_t imaged_ = 0; // the kept circles whose images have been looked at
    std::vector<double> cosines_, sines_;
    std::vector<double> radii_;       // of each level, signed
    std::vector<double> steps_;       // each level's distance from its parent, signed
    std::vector<double> reach_;       // the most the offsets of levels 1 to k add up to
    std::vector<double> sums_{0};     // the offsets of levels 1 to k added up, one child throughout
    std::vector<double> backSums_{0}; // the same, for a path that turns back (see PathKind)
    std::vector<double> outSums_{0};  // the same, for a path that points outward
    bool turnsBack_ = false;          // paths that turn back reach pixels the others do not
    std::vector<ChildNumber> path_;   // the child numbers of the path being looked at, from level 1
    // The levels 1 to placed_ of the last centre computed: their children and centres.
    int placed_ = 0;
    std::vector<ChildNumber> placedPath_;
    std::vector<double> placedX_, placedY_;
    // One level of an aim: the offsets of the levels chosen so far, and the children left to try.
    struct Frame {
        double x = 0, y = 0;
        std::vector<int> order;
        int count = 0, next = 0;
    };
    std::vector<Frame> frames_;
    std::vector<std::pair<double, int>> misses_;
    std::int64_t open_ = 0;
    double work_ = 0;
    FillingRun run_;
};

// The directions of children 1 to `children` of a figure of `count`, as the walk computes them.
struct Directions {
    std::vector<double> angles, cosines, sines;
};

Directions DirectionsOf(double count, int children)
{
    Directions d;
    const double angleStep = (FigurePi * 2) / count;
    for (int m = 1; m <= children; ++m) {
        d.angles.push_back(m == 1 ? 0.0 : angleStep * (m - 1));
        d.cosines.push_back(std::cos(d.angles.back()));
        d.sines.push_back(std::sin(d.angles.back()));
    }
    return d;
}

// Levels 0 to `levels`: the radius of their circles and each one's offset from its parent's centre,
// as the walk computes them, and the lengths of the offsets of levels 1 to k added up.
struct LevelSizes {
    std::vector<double> radii{200}, steps{0}, reach{0};
};

LevelSizes SizesOf(double ratio, int levels)
{
    LevelSizes sizes;
    for (int k = 1; k <= levels; ++k) {
        sizes.radii.push_back(sizes.radii.back() / ratio);
        sizes.steps.push_back(sizes.radii.back() * (ratio - 1));
        sizes.reach.push_back(sizes.reach.back() + std::fabs(sizes.steps.back()));
    }
    return sizes;
}

// The depth-first search of FindReachingCircles.
class Reach {
public:
    Reach(const PixelGrid& grid, double ratio, double count, const std::function<bool(double, double, double)>& canShow,
          double budget, BitGrid* drawn)
        : grid_(grid), ratio_(ratio), canShow_(canShow), budget_(budget), unit_(std::fabs(grid.UnitX())), drawn_(drawn)
    {
        children_ = static_cast<int>(CircleChildren(count));
        angleStep_ = (FigurePi * 2) / count;
        Directions directions = DirectionsOf(count, children_);
        cosines_ = std::move(directions.cosines);
        sines_ = std::move(directions.sines);
        if (drawn) {
            for (int row = 0; row < grid.Height(); ++row)
                for (int column = 0; column < grid.Width(); ++column)
                    if (!drawn->Test(column, row))
                        open_.emplace_back(column, row);
            Box();
        } else {
            SetBox(0, grid.Width() - 1, 0, grid.Height() - 1);
        }
    }

    ReachingRun Run(int firstLevel, int levels)
    {
        LevelSizes sizes = SizesOf(ratio_, levels);
        radii_ = std::move(sizes.radii);
        steps_ = std::move(sizes.steps);
        reach_ = std::move(sizes.reach);
        path_.assign(static_cast<std::size_t>(levels) + 1, 0);
        for (int k = firstLevel + 1; k <= levels; ++k) {
            // A circle whose radius alone is beyond the judge's rounding cut is never drawn.
            if (!canShow_(0, 0, radii_[At(k)]))
                continue;
            if (!Level(k))
                return std::move(run_);
            if (drawn_ && open_.empty())
                break;
        }
        run_.complete = true;
        return std::move(run_);
    }

private:
    std::size_t At(int k) const { return static_cast<std::size_t>(k); }

    // The box of the pixel centres looked at, in user units, from columns and rows.
    void SetBox(int firstColumn, int lastColumn, int firstRow, int lastRow)
    {
        const double x0 = grid_.XAt(firstColumn);
        const double x1 = grid_.XAt(lastColumn);
        const double y0 = grid_.YAt(firstRow);
        const double y1 = grid_.YAt(lastRow);
        left_ = std::min(x0, x1);
        right_ = std::max(x0, x1);
        bottom_ = std::min(y0, y1);
        top_ = std::max(y0, y1);
    }

    // The box about the pixels still open.
    void Box()
    {
        int firstColumn = grid_.Width(), lastColumn = -1, firstRow = grid_.Height(), lastRow = -1;
        for (const auto& [column, row] : open_) {
            firstColumn = std::min(firstColumn, column);
            lastColumn = std::max(lastColumn, column);
            firstRow = std::min(firstRow, row);
            lastRow = std::max(lastRow, row);
        }
        SetBox(firstColumn, lastColumn, firstRow, lastRow);
    }

    // Whether the outline of a circle of `radius` centred within `spread` of (x, y) can come within
    // `slack` of a pixel centre of the area.
    bool CanReach(double x, double y, double radius, double spread, double slack) const
    {
        const double outX = std::max({0.0, left_ - x, x - right_});
        const double outY = std::max({0.0, bottom_ - y, y - top_});
        const double farX = std::max(std::fabs(x - left_), std::fabs(x - right_));
        const double farY = std::max(std::fabs(y - bottom_), std::fabs(y - top_));
        return std::hypot(outX, outY) - spread <= radius + slack && std::hypot(farX, farY) + spread >= radius - slack;
    }

    // Up to four ranges of children (from 0, first to last inclusive, in order, apart).
    struct Candidates {
        std::array<std::pair<int, int>, 4> ranges{};
        int count = 0;
    };

    // The children of level i whose offset from (x, y) may place a level-k circle of `radius` within
    // reach of the area (see CanReach), the deeper levels' offsets within reach_[i − 1]: every child
    // CanReach passes, and a few beside. The circle's centre must lie within W = the area's half
    // diagonal and the spread and the slack of the circle of `radius` about the area's middle, which
    // bounds the cosine of the angle between the child's direction and the direction from (x, y) to
    // the middle; the cosine is widened by its rounding and each end of the angles by a child.
    Candidates CandidatesAt(int i, double x, double y, double radius, double slack) const
    {
        Candidates all;
        all.ranges[0] = {0, children_ - 1};
        all.count = 1;
        const double step = steps_[At(i)];
        const double vx = x - (left_ + right_) / 2;
        const double vy = y - (bottom_ + top_) / 2;
        const double d = std::hypot(vx, vy);
        const double s = std::fabs(step);
        const double w = std::hypot(right_ - left_, top_ - bottom_) / 2 + reach_[At(i - 1)] + slack;
        if (!(d > 0) || !(s > 0) || !std::isfinite(d * s) || children_ < 8)
            return all;
        // |v + step u|² = d² + s² + 2 step d cos(u, v), within [low², high²].
        const double high = radius + w;
        const double low = std::max(0.0, radius - w);
        const double scale = 2 * s * d;
        const double at = ((high - d) * (high + d) - s * s) / scale;
        const double bt = ((low - d) * (low + d) - s * s) / scale;
        const double error =
            16 * std::numeric_limits<double>::epsilon() * (high * high + d * d + s * s) / scale + 1e-12;
        // For a positive step the cosine lies between bt and at; for a negative one, its negative does.
        double least = step > 0 ? bt : -at;
        double most = step > 0 ? at : -bt;
        least -= error;
        most += error;
        if (least > 1 || most < -1)
            return {};
        // The child's direction lies between near and far either side of v's.
        const double near = most >= 1 ? 0.0 : std::acos(most);
        const double far = least <= -1 ? std::numbers::pi : std::acos(least);
        const double from = std::atan2(vy, vx);
        const double turn = 2 * std::numbers::pi;
        // Each interval, shifted by −1, 0 and 1 turn, gives at most three spans.
        std::array<std::pair<int, int>, 6> spans{};
        std::size_t n = 0;
        const auto add = [&](double a, double b) {
            // Children j with j · angleStep_ within [a, b] (mod a turn), a child to spare each end.
            for (const double shift : {-turn, 0.0, turn}) {
                const double lo = std::ceil((a + shift) / angleStep_) - 1;
                const double hi = std::floor((b + shift) / angleStep_) + 1;
                const double first = std::max(lo, 0.0);
                const double last = std::min(hi, static_cast<double>(children_ - 1));
                if (first <= last)
                    spans[n++] = {static_cast<int>(first), static_cast<int>(last)};
            }
        };
        add(from + near, from + far);
        add(from - far, from - near);
        for (std::size_t j = 1; j < n; ++j) // in order, by insertion: six at most
            for (std::size_t h = j; h > 0 && spans[h] < spans[h - 1]; --h)
                std::swap(spans[h], spans[h - 1]);
        Candidates c;
        for (std::size_t j = 0; j < n; ++j) {
            const auto [first, last] = spans[j];
            if (c.count > 0 && first <= c.ranges[At(c.count - 1)].second + 1) {
                c.ranges[At(c.count - 1)].second = std::max(c.ranges[At(c.count - 1)].second, last);
                continue;
            }
            if (c.count == static_cast<int>(c.ranges.size()))
                return all;
            c.ranges[At(c.count++)] = {first, last};
        }
        return c;
    }

    // Every level-k circle within reach of the area; false when the work runs out.
    bool Level(int k)
    {
        const double radius = std::fabs(radii_[At(k)]);
        // The outline comes within a pixel and a half of every pixel it inks; the offsets summed here
        // from the deepest up round differently from the walk's sum by a few units in the last place
        // of each partial sum.
        const double slack =
            1.5 / unit_ + 4.0 * (k + 2) * std::numeric_limits<double>::epsilon() * (reach_[At(k)] + radius);
        struct Frame {
            double x = 0, y = 0;   // the offsets of the levels above, from k down
            Candidates candidates; // the children (from 0) that may reach the area
            int range = 0, next = 0;
        };
        std::vector<Frame> frames(static_cast<std::size_t>(k) + 2);
        const auto start = [&](int level, double x, double y) {
            Frame& f = frames[At(level)];
            f.x = x;
            f.y = y;
            f.candidates = CandidatesAt(level, x, y, radius, slack);
            f.range = 0;
            f.next = f.candidates.count > 0 ? f.candidates.ranges[0].first : 0;
            work_ += 1;
        };
        int i = k;
        start(i, 0, 0);
        while (i <= k) {
            Frame& f = frames[At(i)];
            if (f.range < f.candidates.count && f.next > f.candidates.ranges[At(f.range)].second) {
                ++f.range;
                if (f.range < f.candidates.count)
                    f.next = f.candidates.ranges[At(f.range)].first;
            }
            if (f.range >= f.candidates.count) {
                ++i;
                continue;
            }
            const int m = f.next++;
            work_ += 1;
            const double x = f.x + steps_[At(i)] * cosines_[static_cast<std::size_t>(m)];
            const double y = f.y + steps_[At(i)] * sines_[static_cast<std::size_t>(m)];
            if (!CanReach(x, y, radius, reach_[At(i - 1)], slack))
                continue;
            path_[At(i)] = m + 1;
            if (i > 1) {
                --i;
                start(i, x, y);
                continue;
            }
            Keep(k);
            if (work_ > budget_)
                return false;
            if (drawn_ && open_.empty())
                return true;
        }
        return work_ <= budget_;
    }

    // The circle at the end of path_[1..k], by the walk's arithmetic, kept when the judge lets it and
    // every circle above it through.
    void Keep(int k)
    {
        double x = 0;
        double y = 0;
        work_ += k;
        for (int i = 1; i <= k; ++i) {
            const double radius = radii_[At(i - 1)] / ratio_;
            const auto m = static_cast<std::size_t>(path_[At(i)] - 1);
            x = (radius * (ratio_ - 1)) * cosines_[m] + x;
            y = (radius * (ratio_ - 1)) * sines_[m] + y;
            if (!canShow_(x, y, radius))
                return;
        }
        if (drawn_ && !Settles(x, y, std::fabs(radii_[At(k)] * grid_.UnitX())))
            return;
        // Drawing it looks at some of the area's rows and columns.
        work_ += 20 + std::min(2.0 * (grid_.Width() + grid_.Height()), 3 * std::fabs(radii_[At(k)]) * unit_);
        run_.circles.push_back(
            {std::vector<ChildNumber>(path_.begin() + 1, path_.begin() + k + 1), x, y, radii_[At(k)]});
    }

    // Whether the circle centred at (x, y), of `radius` pixels, inks a pixel still open; if so, the
    // pixels it inks are drawn, and the box shrinks to those left open. An outline comes within
    // three quarters of a pixel of every pixel it inks: only the open pixels within a pixel and a half
    // of it are looked at closely.
    bool Settles(double x, double y, double radius)
    {
        const double column = grid_.ToColumn(x);
        const double row = grid_.ToRow(y);
        work_ += static_cast<double>(open_.size());
        const auto inks = [&](const std::pair<int, int>& pixel) {
            return std::fabs(std::hypot(pixel.first - column, pixel.second - row) - radius) <= 1.5 &&
                CircleInksPixel(column, row, radius, grid_.Width(), grid_.Height(), pixel.first, pixel.second);
        };
        if (std::none_of(open_.begin(), open_.end(), inks))
            return false;
        ForEachCirclePixel(column, row, radius, grid_.Width(), grid_.Height(),
                           [&](int c, int r) { drawn_->Set(c, r); });
        std::erase_if(open_, [&](const std::pair<int, int>& pixel) { return drawn_->Test(pixel.first, pixel.second); });
        if (!open_.empty())
            Box();
        return true;
    }

    const PixelGrid& grid_;
    double ratio_;
    const std::function<bool(double, double, double)>& canShow_;
    double budget_;
    double unit_;
    int children_ = 1;
    double angleStep_ = 0;
    BitGrid* drawn_ = nullptr;
    std::vector<std::pair<int, int>> open_; // given drawn_, the pixels still open
    double left_ = 0, right_ = 0, bottom_ = 0, top_ = 0;
    std::vector<double> cosines_, sines_;
    std::vector<double> radii_, steps_, reach_; // as in Search
    std::vector<ChildNumber> path_;
    double work_ = 0;
    ReachingRun run_;
};

// The search of SettleOpenPixels.
class Settle {
public:
    Settle(const PixelGrid& grid, double ratio, double count, int firstLevel, int levels,
           const std::function<bool(double, double, double)>& canShow, double budget, BitGrid& drawn)
        : grid_(grid), first_(firstLevel), levels_(levels), canShow_(canShow), budget_(budget), drawn_(drawn),
          path_(static_cast<std::size_t>(levels) + 1, 0)
    {
        children_ = static_cast<int>(CircleChildren(count));
        angleStep_ = (FigurePi * 2) / count;
        Directions directions = DirectionsOf(count, children_);
        angles_ = std::move(directions.angles);
        cosines_ = std::move(directions.cosines);
        sines_ = std::move(directions.sines);
        // The widest gap between two neighbouring directions, round the turn.
        double gap = 2 * std::numbers::pi - angles_.back();
        for (std::size_t j = 1; j < angles_.size(); ++j)
            gap = std::max(gap, angles_[j] - angles_[j - 1]);
        const double least = std::cos(std::min(gap / 2, std::numbers::pi));
        LevelSizes sizes = SizesOf(ratio, levels);
        const double offsets = sizes.reach.back();
        radii_ = std::move(sizes.radii);
        steps_ = std::move(sizes.steps);
        // Below level i: the offsets of either sign added up, and what a circle's radius can add to
        // its centre's reach beyond the offsets below it (see Reaches).
        const auto size = static_cast<std::size_t>(levels) + 1;
        forward_.assign(size, 0);
        backward_.assign(size, 0);
        beyond_.assign(size, 0);
        std::vector<double> tail(size, 0);
        for (int k = levels - 1; k >= 0; --k) {
            const double step = steps_[At(k + 1)];
            forward_[At(k)] = forward_[At(k + 1)] + std::max(step, 0.0);
            backward_[At(k)] = backward_[At(k + 1)] + std::max(-step, 0.0);
            tail[At(k)] = tail[At(k + 1)] + std::fabs(step);
            beyond_[At(k)] = std::max(beyond_[At(k + 1)], std::fabs(radii_[At(k + 1)]) - least * tail[At(k + 1)]);
        }
        slack_ = 64.0 * (levels + 2) * std::numeric_limits<double>::epsilon() * (200 + offsets);
        // Circles a pixel across or more ink a pixel only where a sample of their outline, taken on the
        // pixel's row or its column, falls within it: on the cross through its middle. The circles
        // shrink level by level, so the last level tells.
        crossOnly_ = std::fabs(radii_.back() * grid.UnitX()) >= 1;
    }

    ReachingRun Run()
    {
        for (int row = 0; row < grid_.Height(); ++row)
            for (int column = 0; column < grid_.Width(); ++column)
                if (!drawn_.Test(column, row) && !SettlePixel(column, row))
                    return std::move(run_);
        run_.complete = true;
        return std::move(run_);
    }

private:
    struct Frame {
        double x = 0, y = 0; // the centre of the level's circle, by the walk's arithmetic
        int next = 0;        // the next child (from 0) to try below it
    };

    std::size_t At(int k) const { return static_cast<std::size_t>(k); }

    // The angle between `angle` and the nearest child's direction.
    double FromNearest(double angle) const
    {
        const double turn = 2 * std::numbers::pi;
        const double t = std::fmod(std::fmod(angle, turn) + turn, turn);
        const auto distance = [&](std::size_t j) {
            const double d = std::fabs(t - angles_[j]);
            return std::min(d, turn - d);
        };
        const auto last = angles_.size() - 1;
        const auto near =
            static_cast<std::size_t>(std::clamp(std::floor(t / angleStep_), 0.0, static_cast<double>(last)));
        return std::min({distance(near), distance(std::min(near + 1, last)), distance(0), distance(last)});
    }

    // Whether a circle below the level-i circle centred at (x, y) may have its outline or its centre
    // in the region whose corners are corners_ (a convex polygon): a point below it lies at
    // (x, y) plus one offset of each level below, plus a radius. In a direction e, each offset
    // reaches at most its length times the cosine of the angle between e (or −e, for offsets of the
    // other sign) and the nearest child's direction, so the subtree lies within a polygon about
    // (x, y); the region must reach into it in the direction of each of its corners and its middle.
    bool Reaches(int i, double x, double y)
    {
        const auto within = [&](double ex, double ey) {
            const double length = std::hypot(ex, ey);
            if (!(length > 0))
                return true;
            ex /= length;
            ey /= length;
            const double angle = std::atan2(ey, ex);
            const double reach = std::cos(FromNearest(angle)) * forward_[At(i)] +
                std::cos(FromNearest(angle + std::numbers::pi)) * backward_[At(i)] + beyond_[At(i)];
            double nearest = std::numeric_limits<double>::infinity();
            for (const auto& [qx, qy] : corners_)
                nearest = std::min(nearest, (qx - x) * ex + (qy - y) * ey);
            return nearest <= reach + slack_;
        };
        work_ += 4.0 * static_cast<double>(corners_.size() + 1);
        if (!within(middleX_ - x, middleY_ - y))
            return false;
        return std::all_of(corners_.begin(), corners_.end(),
                           [&](const std::pair<double, double>& q) { return within(q.first - x, q.second - y); });
    }

    // How far the child directions reach in the direction of (ex, ey): the largest of their dot
    // products with it.
    double Support(double ex, double ey) const
    {
        const double length = std::hypot(ex, ey);
        return length > 0 ? length * std::cos(FromNearest(std::atan2(ey, ex))) : 0.0;
    }

    // Whether every outline below the level-i circle centred at (x, y) holds the pixel's cross
    // strictly inside it, so that none inks the pixel (circles a pixel across or more only). A level-j
    // centre below it lies at (x, y) + F·v + B·w, v in the polygon of the child directions and w in its
    // mirror, F and B the offsets of either sign from level i + 1 to j added up: its distance from a
    // point q, d = q − (x, y) away, is at most √(|d|² + 2F·s(−d) + 2B·s(d) + (F + B)²), s the
    // directions' reach. The farthest point of the cross from any centre is one of its four ends.
    bool Holds(int i, double x, double y)
    {
        if (!crossOnly_)
            return false;
        struct End {
            double squared, ahead, behind; // |d|², s(−d), s(d)
        };
        std::array<End, 4> ends{};
        for (std::size_t e = 0; e < 4; ++e) {
            const double dx = corners_[e].first - x;
            const double dy = corners_[e].second - y;
            ends[e] = {dx * dx + dy * dy, Support(-dx, -dy), Support(dx, dy)};
        }
        const auto inside = [&](int j) {
            const double forward = forward_[At(i)] - forward_[At(j)];
            const double backward = backward_[At(i)] - backward_[At(j)];
            const double radius = std::fabs(radii_[At(j)]) - slack_;
            if (!(radius > 0))
                return false;
            return std::all_of(ends.begin(), ends.end(), [&](const End& end) {
                const double farthest = end.squared + 2 * forward * end.ahead + 2 * backward * end.behind +
                    (forward + backward) * (forward + backward);
                return farthest < radius * radius;
            });
        };
        work_ += 16.0 + 4.0 * (levels_ - i);
        if (!inside(levels_))
            return false;
        for (int j = i + 1; j < levels_; ++j)
            if (!inside(j))
                return false;
        return true;
    }

    // Finds a circle below the walk that inks pixel (column, row), draws it and keeps it; or shows that
    // none does. False when the work runs out first.
    bool SettlePixel(int column, int row)
    {
        // The pixel's square (a sample of an outline, or a small circle's centre, inks the pixel only
        // within it), a millionth of a pixel wider.
        const double wide = 0.5 + 1e-6;
        if (crossOnly_)
            corners_ = {{grid_.XAt(column - wide), grid_.YAt(row)},
                        {grid_.XAt(column), grid_.YAt(row - wide)},
                        {grid_.XAt(column + wide), grid_.YAt(row)},
                        {grid_.XAt(column), grid_.YAt(row + wide)}};
        else
            corners_ = {{grid_.XAt(column - wide), grid_.YAt(row - wide)},
                        {grid_.XAt(column + wide), grid_.YAt(row - wide)},
                        {grid_.XAt(column + wide), grid_.YAt(row + wide)},
                        {grid_.XAt(column - wide), grid_.YAt(row + wide)}};
        middleX_ = grid_.XAt(column);
        middleY_ = grid_.YAt(row);
        std::vector<Frame>& frames = frames_;
        frames.assign(static_cast<std::size_t>(levels_) + 1, Frame{});
        int i = 0;
        while (i >= 0) {
            if (work_ > budget_)
                return false;
            Frame& parent = frames[At(i)];
            if (parent.next >= children_) {
                --i;
                continue;
            }
            const int m = parent.next++;
            const int k = i + 1;
            // The walk's arithmetic: the radius, then the offset, from the parent's row.
            const double radius = radii_[At(k)];
            const double x = steps_[At(k)] * cosines_[static_cast<std::size_t>(m)] + parent.x;
            const double y = steps_[At(k)] * sines_[static_cast<std::size_t>(m)] + parent.y;
            work_ += 1;
            if (!canShow_(x, y, radius))
                continue;
            path_[At(k)] = m + 1;
            if (k > first_ &&
                CircleInksPixel(grid_.ToColumn(x), grid_.ToRow(y), std::fabs(radius * grid_.UnitX()), grid_.Width(),
                                grid_.Height(), column, row)) {
                Ink(k, x, y, radius);
                return true;
            }
            if (k < levels_ && Reaches(k, x, y) && !Holds(k, x, y)) {
                frames[At(k)] = {x, y, 0};
                i = k;
            }
        }
        // No circle inks it.
        return true;
    }

    void Ink(int k, double x, double y, double radius)
    {
        work_ += 20 +
            2.0 *
                static_cast<double>(ForEachCirclePixel(grid_.ToColumn(x), grid_.ToRow(y),
                                                       std::fabs(radius * grid_.UnitX()), grid_.Width(), grid_.Height(),
                                                       [&](int c, int r) { drawn_.Set(c, r); }));
        run_.circles.push_back({std::vector<ChildNumber>(path_.begin() + 1, path_.begin() + k + 1), x, y, radius});
    }

    const PixelGrid& grid_;
    int first_;
    int levels_;
    const std::function<bool(double, double, double)>& canShow_;
    double budget_;
    BitGrid& drawn_;
    int children_ = 1;
    double angleStep_ = 0;
    std::vector<double> angles_, cosines_, sines_;
    std::vector<double> radii_, steps_;
    std::vector<double> forward_, backward_, beyond_;
    bool crossOnly_ = false;
    double slack_ = 0;
    std::vector<std::pair<double, double>> corners_;
    double middleX_ = 0, middleY_ = 0;
    std::vector<Frame> frames_;
    std::vector<ChildNumber> path_;
    double work_ = 0;
    ReachingRun run_;
};

} // namespace

ReachingRun FindReachingCircles(const PixelGrid& grid, double radiusRatio, double inscribedCount, int firstLevel,
                                int levels, const std::function<bool(double, double, double)>& canShow, double budget,
                                BitGrid* drawn)
{
    if (drawn && drawn->Count() == static_cast<std::uint64_t>(grid.Width()) * static_cast<std::uint64_t>(grid.Height()))
        return {true, {}};
    if (!grid.Valid() || grid.Width() == 0 || grid.Height() == 0 ||
        !(CircleChildren(inscribedCount) <= TabulatedChildren) || !(radiusRatio > -1 && radiusRatio < 0))
        return {levels <= firstLevel, {}};
    return Reach(grid, radiusRatio, inscribedCount, canShow, budget, drawn).Run(firstLevel, levels);
}

ReachingRun SettleOpenPixels(const PixelGrid& grid, double radiusRatio, double inscribedCount, int firstLevel,
                             int levels, const std::function<bool(double, double, double)>& canShow, double budget,
                             BitGrid& drawn)
{
    if (!grid.Valid() || grid.Width() == 0 || grid.Height() == 0 || !(std::fabs(radiusRatio) > 1) ||
        !std::isfinite(radiusRatio) || !(CircleChildren(inscribedCount) <= TabulatedChildren) || levels <= firstLevel)
        return {drawn.Count() == static_cast<std::uint64_t>(grid.Width()) * static_cast<std::uint64_t>(grid.Height()),
                {}};
    return Settle(grid, radiusRatio, inscribedCount, firstLevel, levels, canShow, budget, drawn).Run();
}

FillingRun FillOpenPixels(const PixelGrid& grid, double radiusRatio, double inscribedCount, int firstLevel, int levels,
                          BitGrid& drawn, const std::function<bool(double, double, double)>& canShow, double budget)
{
    if (!grid.Valid() || grid.Width() == 0 || grid.Height() == 0 || levels <= firstLevel ||
        !std::isfinite(CircleChildren(inscribedCount)) || !std::isfinite(radiusRatio) || radiusRatio == 0)
        return {drawn.Count() == static_cast<std::uint64_t>(grid.Width()) * static_cast<std::uint64_t>(grid.Height()),
                {}};
    return Search(grid, radiusRatio, inscribedCount, firstLevel, levels, drawn, canShow, budget).Run();
}

} // namespace morvanes
