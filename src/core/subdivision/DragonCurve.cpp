#include "core/subdivision/DragonCurve.h"

#include <array>
#include <cmath>
#include <complex>

namespace morvanes {

namespace {

// Where a segment's subtree reaches, in the segment's frame (the segment from 0 to 1): its support
// h(k) = the furthest the subtree gets in the direction k·45°, for k = 0 … 7.
//
// Every child is its parent's frame turned by ±45° and shrunk by 1/√2, and which way a segment
// folds depends only on its position among its siblings (first children fold left, second
// children and the initial segment right), so there are two shapes, and
//     right = first child's map (left) ∪ second child's map (right),
//     left  = first child's map (left) ∪ second child's map (right), with LeftFold's maps.
// A map z ↦ a + s·e^{iφ}·z with φ a multiple of 45° takes support to support exactly:
// h'(k) = Re(a·e^{−ik·45°}) + s·h(k − φ/45°). Iterating from the bare segment climbs to the
// subtree's own support, 1/√2 closer each round. Folding right, the subtree spans [−1/6, 4/3] along
// the segment and [−2/3, 1/3] across it (folding left: [−1/3, 7/6] and [−1/3, 2/3]), against
// ±1.21 about the midpoint that a circle around any choice of folds would need.
struct FoldShapes {
    std::array<double, 8> right{};
    std::array<double, 8> left{};
};

FoldShapes FindFoldShapes()
{
    const double eighth = std::atan(1.0); // 45°
    struct ChildMap {
        std::complex<double> base;
        double scale;
        int turn; // in eighths of a turn
        bool rightShape;
    };
    const auto mapsOf = [&](const DragonGenerator& fold) {
        std::array<ChildMap, 2> maps{};
        for (int m = 1; m <= 2; ++m) {
            const std::complex<double> from(fold.CoefRe[m], fold.CoefIm[m]);
            const std::complex<double> to(fold.CoefRe[m + 1], fold.CoefIm[m + 1]);
            const std::complex<double> b = to - from;
            maps[static_cast<std::size_t>(m - 1)] = {from, std::abs(b),
                                                     static_cast<int>(std::lround(std::arg(b) / eighth)),
                                                     m == 2}; // the first child folds left, the second right
        }
        return maps;
    };
    const auto rightMaps = mapsOf(RightFold);
    const auto leftMaps = mapsOf(LeftFold);
    FoldShapes shapes;
    for (int k = 0; k < 8; ++k)
        shapes.right[static_cast<std::size_t>(k)] = shapes.left[static_cast<std::size_t>(k)] =
            std::max(0.0, std::cos(k * eighth));
    const auto image = [&](const std::array<ChildMap, 2>& maps, int k) {
        double furthest = -1e300;
        for (const ChildMap& map : maps) {
            const std::array<double, 8>& shape = map.rightShape ? shapes.right : shapes.left;
            const double offset = (map.base * std::polar(1.0, -k * eighth)).real();
            furthest =
                std::max(furthest, offset + map.scale * shape[static_cast<std::size_t>(((k - map.turn) % 8 + 8) % 8)]);
        }
        return furthest;
    };
    for (int round = 0; round < 400; ++round) {
        FoldShapes next;
        for (int k = 0; k < 8; ++k) {
            next.right[static_cast<std::size_t>(k)] = image(rightMaps, k);
            next.left[static_cast<std::size_t>(k)] = image(leftMaps, k);
        }
        shapes = next;
    }
    // A hair of slack for the rounds left and the rounding of the walk's own arithmetic.
    for (int k = 0; k < 8; ++k) {
        shapes.right[static_cast<std::size_t>(k)] += 1e-9;
        shapes.left[static_cast<std::size_t>(k)] += 1e-9;
    }
    return shapes;
}

const FoldShapes& Shapes()
{
    static const FoldShapes shapes = FindFoldShapes();
    return shapes;
}

} // namespace

PixelBox DragonReachInPixels(const PixelGrid& grid, int position, double startX, double startY, double endX,
                             double endY)
{
    const std::array<double, 8>& shape = position % 2 == 0 ? Shapes().right : Shapes().left;
    const double dx = endX - startX;
    const double dy = endY - startY;
    const double length = std::sqrt(dx * dx + dy * dy);
    // The segment's direction in eighths of a turn: every segment runs along an axis or a diagonal.
    constexpr double Tan22 = 0.41421356237309503; // tan 22.5°
    int turn = 0;
    if (std::fabs(dy) < Tan22 * std::fabs(dx))
        turn = dx > 0 ? 0 : 4;
    else if (std::fabs(dx) < Tan22 * std::fabs(dy))
        turn = dy > 0 ? 2 : 6;
    else
        turn = dx > 0 ? (dy > 0 ? 1 : 7) : (dy > 0 ? 3 : 5);
    const auto support = [&](int direction) {
        return length * shape[static_cast<std::size_t>(((direction - turn) % 8 + 8) % 8)];
    };
    const double c0 = grid.ToColumn(startX - support(4));
    const double c1 = grid.ToColumn(startX + support(0));
    const double r0 = grid.ToRow(startY - support(6));
    const double r1 = grid.ToRow(startY + support(2));
    return {std::min(c0, c1), std::max(c0, c1), std::min(r0, r1), std::max(r0, r1)};
}

int DragonWalkLevel(double level)
{
    if (!(level > 0)) // negative, zero and NaN
        return 0;
    if (level >= DragonMaxLevel)
        return DragonMaxLevel;
    return static_cast<int>(std::floor(level));
}

// The drawing through the abstract canvas, compiled once for every caller that holds a Canvas&.
template FigureResult DragonCurve::Draw<Canvas>(Canvas& canvas, const DragonParams& params);

} // namespace morvanes
