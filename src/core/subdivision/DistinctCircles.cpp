#include "core/subdivision/DistinctCircles.h"

#include "core/raster/BitGrid.h"
#include "core/raster/CirclePixels.h"
#include "core/subdivision/FigurePi.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace morvanes {

namespace {

// Centres are told apart on a grid of Fine × Fine cells a pixel; outlines are stamped from Stamp ×
// Stamp positions of the centre within its pixel.
constexpr int Fine = DistinctCentreCells;
constexpr int Stamp = 4;
// The most distance checks against the open pixels' hull a level may take.
constexpr double HullChecks = 2e7;
// How far inside a circle the disc that holds the open pixels must lie, in pixels, for the circle
// to be settled by it: every outline below the circle lies outside it and inks no pixel farther in
// than a point of the outline rounded to its nearest pixel along a row or a column (under 0.75),
// with a quarter of a pixel for the arithmetic. Such a circle passes the corner-by-corner test too.
constexpr double HullDiscMargin = 1.0;
// The most open pixels a level is tried against instead of drawn.
constexpr std::size_t MostCandidates = 4096;
// Beyond this many pixels from the area a centre's cell is not worth telling apart: only circles
// the judge would pass over (beyond what double precision places to a pixel) get that far.
constexpr double FarthestCell = 1e15;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// An open-addressing set of fine cells.
class CellSet {
public:
    void Clear(std::size_t expected)
    {
        std::size_t capacity = 64;
        while (capacity < 2 * expected)
            capacity *= 2;
        slots_.assign(capacity, Empty());
        size_ = 0;
    }
    // True when the cell was not in the set yet.
    bool Insert(std::int64_t x, std::int64_t y)
    {
        if (2 * (size_ + 1) > slots_.size())
            Grow();
        return Place(x, y);
    }

private:
    static std::pair<std::int64_t, std::int64_t> Empty() { return {std::numeric_limits<std::int64_t>::min(), 0}; }
    bool Place(std::int64_t x, std::int64_t y)
    {
        const std::size_t mask = slots_.size() - 1;
        std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
            static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == Empty()) {
                slots_[i] = {x, y};
                ++size_;
                return true;
            }
            if (slots_[i].first == x && slots_[i].second == y)
                return false;
        }
    }
    void Grow()
    {
        std::vector<std::pair<std::int64_t, std::int64_t>> old(slots_.size() * 2, Empty());
        old.swap(slots_);
        size_ = 0;
        for (const auto& slot : old)
            if (slot != Empty())
                Place(slot.first, slot.second);
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> slots_ =
        std::vector<std::pair<std::int64_t, std::int64_t>>(64, Empty());
    std::size_t size_ = 0;
};

// The pixels of an outline of `radius` centred on position (a, b) of pixel (0, 0), as offsets.
std::vector<std::pair<int, int>> Stencil(double radius, int a, int b)
{
    const int reach = static_cast<int>(std::ceil(radius)) + 2;
    const int size = 2 * reach + 1;
    std::vector<std::pair<int, int>> pixels;
    ForEachCirclePixel(reach + (a + 0.5) / Stamp - 0.5, reach + (b + 0.5) / Stamp - 0.5, radius, size, size,
                       [&](int column, int row) { pixels.emplace_back(column - reach, row - reach); });
    std::sort(pixels.begin(), pixels.end());
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    return pixels;
}

struct PixelCentre {
    double column, row;
};

double EachCost(double centres, double radius, const PixelGrid& grid)
{
    return centres * (2.9 * std::min(radius, 1.5 * std::max(grid.Width(), grid.Height())) + 4);
}

double StampCost(double radius, double columns, double rows)
{
    return Stamp * Stamp * (8 * radius + 4) * (rows + 1) * (std::ceil(columns / 64) + 1);
}

// What DrawLevel costs, in pixel and word operations, by the way it takes.
double LevelDrawCost(const std::vector<PixelCentre>& centres, double radius, const PixelGrid& grid)
{
    if (!std::isfinite(radius))
        return 0;
    if (radius < 0.5)
        return static_cast<double>(centres.size());
    double lowC = std::numeric_limits<double>::infinity(), highC = -lowC, lowR = lowC, highR = -lowC;
    double near = 0;
    for (const PixelCentre& c : centres) {
        if (c.column + radius < -1 || c.column - radius > grid.Width() || c.row + radius < -1 ||
            c.row - radius > grid.Height())
            continue;
        ++near;
        lowC = std::min(lowC, c.column);
        highC = std::max(highC, c.column);
        lowR = std::min(lowR, c.row);
        highR = std::max(highR, c.row);
    }
    if (near == 0)
        return static_cast<double>(centres.size());
    const double each = EachCost(near, radius, grid);
    if (radius > 2.0 * std::max(grid.Width(), grid.Height()))
        return each;
    return std::min(each, StampCost(radius, highC - lowC + 2, highR - lowR + 2));
}

// Inks those of `candidates` (pixels not drawn yet) that an outline of the circles `near`, all of
// `radius` pixels, inks as DrawLevel draws it (each on its own, or stamped: the stencil of the
// centre's position within its pixel, moved to that pixel), when that costs less than `drawing`;
// false, having done nothing, otherwise. The centres are sorted into square cells, and a pixel is
// tried against the circles of the cells that the ring within InkSpread of its distance from them
// crosses: an outline inks no pixel farther than that from it.
bool TryCandidates(const std::vector<PixelCentre>& near, double radius, bool eachOnItsOwn, const PixelGrid& grid,
                   const std::vector<std::pair<int, int>>& candidates, BitGrid& picture, double drawing)
{
    // Under 0.75 pixel from the outline to the pixel its point rounds to, and under 0.18 pixel from
    // a centre to the position in its pixel its stencil is drawn from; the rest for the arithmetic.
    constexpr double InkSpread = 1.5;
    double lowC = std::numeric_limits<double>::infinity(), highC = -lowC, lowR = lowC, highR = -lowC;
    for (const PixelCentre& c : near) {
        lowC = std::min(lowC, c.column);
        highC = std::max(highC, c.column);
        lowR = std::min(lowR, c.row);
        highR = std::max(highR, c.row);
    }
    const double extent = std::max(highC - lowC, highR - lowR) + 1;
    const double side = std::max(1.0, extent / 1024);
    const auto cellsC = static_cast<int>(std::floor((highC - lowC) / side)) + 1;
    const auto cellsR = static_cast<int>(std::floor((highR - lowR) / side)) + 1;
    // The ring crosses about 2π(radius + spread) / side cells of every row band twice over, never
    // more than there are.
    const double ringCells =
        std::min(static_cast<double>(cellsC) * cellsR,
                 2 * FigurePi * (radius + 2 * side) * 2 * (InkSpread + side) / (side * side) + 4.0 * cellsR);
    const double cost = static_cast<double>(near.size()) * 2 + static_cast<double>(candidates.size()) * ringCells * 2;
    if (!(cost < drawing))
        return false;
    // The circles by cell, as a counting sort.
    std::vector<int> start(static_cast<std::size_t>(cellsC) * static_cast<std::size_t>(cellsR) + 1, 0);
    const auto cellOf = [&](const PixelCentre& c) {
        const auto column = std::min(cellsC - 1, static_cast<int>((c.column - lowC) / side));
        const auto row = std::min(cellsR - 1, static_cast<int>((c.row - lowR) / side));
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(cellsC) + static_cast<std::size_t>(column);
    };
    for (const PixelCentre& c : near)
        ++start[cellOf(c) + 1];
    for (std::size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<int> order(near.size());
    {
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < near.size(); ++i)
            order[static_cast<std::size_t>(fill[cellOf(near[i])]++)] = static_cast<int>(i);
    }
    const int width = grid.Width();
    const int height = grid.Height();
    const int reach = static_cast<int>(std::ceil(radius)) + 2;
    const int size = 2 * reach + 1;
    const auto inks = [&](const PixelCentre& c, int column, int row) {
        if (eachOnItsOwn)
            return CircleInksPixel(c.column, c.row, radius, width, height, column, row);
        const auto fineC = static_cast<std::int64_t>(std::floor((c.column + 0.5) * Stamp));
        const auto fineR = static_cast<std::int64_t>(std::floor((c.row + 0.5) * Stamp));
        const std::int64_t pixelC = FloorDiv(fineC, Stamp);
        const std::int64_t pixelR = FloorDiv(fineR, Stamp);
        const std::int64_t atC = column - pixelC + reach;
        const std::int64_t atR = row - pixelR + reach;
        if (atC < 0 || atC >= size || atR < 0 || atR >= size)
            return false;
        return CircleInksPixel(reach + (static_cast<double>(fineC - pixelC * Stamp) + 0.5) / Stamp - 0.5,
                               reach + (static_cast<double>(fineR - pixelR * Stamp) + 0.5) / Stamp - 0.5, radius, size,
                               size, static_cast<int>(atC), static_cast<int>(atR));
    };
    const double inner = std::max(0.0, radius - InkSpread);
    const double outer = radius + InkSpread;
    for (const auto& [column, row] : candidates) {
        if (picture.Test(column, row))
            continue;
        bool inked = false;
        // Each band of cells: the centres within `outer` of the pixel and not within `inner`.
        for (int cr = 0; cr < cellsR && !inked; ++cr) {
            const double top = lowR + cr * side - row;
            const double bottom = top + side;
            const double dyNear = top > 0 ? top : (bottom < 0 ? -bottom : 0.0);
            const double dyFar = std::max(std::fabs(top), std::fabs(bottom));
            if (dyNear > outer)
                continue;
            const double across = std::sqrt(outer * outer - dyNear * dyNear);
            const double hole = dyFar < inner ? std::sqrt(inner * inner - dyFar * dyFar) : 0.0;
            // The columns |dx| in [hole, across] on either side of the pixel, widened by a cell.
            for (const double sign : {-1.0, 1.0}) {
                const double from = sign < 0 ? column - across : column + hole;
                const double to = sign < 0 ? column - hole : column + across;
                // Clamped before the conversion: the ring of a huge outline reaches far beyond the cells.
                const auto cellAt = [&](double c) {
                    return static_cast<int>(std::clamp(std::floor((c - lowC) / side), -2.0, cellsC + 1.0));
                };
                const int first = std::max(0, cellAt(from) - 1);
                const int last = std::min(cellsC - 1, cellAt(to) + 1);
                for (int cc = first; cc <= last && !inked; ++cc) {
                    const std::size_t cell =
                        static_cast<std::size_t>(cr) * static_cast<std::size_t>(cellsC) + static_cast<std::size_t>(cc);
                    for (int i = start[cell]; i < start[cell + 1]; ++i)
                        if (inks(near[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])], column, row)) {
                            inked = true;
                            break;
                        }
                }
            }
        }
        if (inked)
            picture.Set(column, row);
    }
    return true;
}

// The outlines of one level, all of `radius` pixels, on `picture`; `near` is room to work in, kept
// from level to level. `candidates`, where given, are the only pixels the level can ink that are
// not drawn yet: where they are few, each is tried against the circles, outline by outline as the
// level would be drawn (each on its own or stamped), instead of drawing every outline whole.
void DrawLevel(const std::vector<PixelCentre>& centres, double radius, const PixelGrid& grid, BitGrid& picture,
               std::vector<PixelCentre>& near, const std::vector<std::pair<int, int>>* candidates)
{
    const int width = grid.Width();
    const int height = grid.Height();
    if (radius < 0.5) {
        for (const PixelCentre& c : centres)
            if (grid.OnArea(c.column, c.row))
                picture.Set(PixelGrid::PixelOf(c.column), PixelGrid::PixelOf(c.row));
        return;
    }
    // The centres that can put a pixel on the area, and their bounding box.
    double lowC = std::numeric_limits<double>::infinity(), highC = -lowC, lowR = lowC, highR = -lowC;
    near.clear();
    for (const PixelCentre& c : centres) {
        if (c.column + radius < -1 || c.column - radius > width || c.row + radius < -1 || c.row - radius > height)
            continue;
        near.push_back(c);
        lowC = std::min(lowC, c.column);
        highC = std::max(highC, c.column);
        lowR = std::min(lowR, c.row);
        highR = std::max(highR, c.row);
    }
    if (near.empty())
        return;
    const double each = EachCost(static_cast<double>(near.size()), radius, grid);
    const double stamp = StampCost(radius, highC - lowC + 2, highR - lowR + 2);
    const bool eachOnItsOwn = each <= stamp || radius > 2.0 * std::max(width, height);
    if (candidates != nullptr &&
        TryCandidates(near, radius, eachOnItsOwn, grid, *candidates, picture, std::min(each, stamp)))
        return;
    if (eachOnItsOwn) {
        for (const PixelCentre& c : near)
            ForEachCirclePixel(c.column, c.row, radius, width, height,
                               [&](int column, int row) { picture.Set(column, row); });
        return;
    }
    // Stamping: the centres by their position within their pixel, on bitmaps over the box.
    const auto firstColumn = static_cast<std::int64_t>(std::floor(lowC + 0.5));
    const auto firstRow = static_cast<std::int64_t>(std::floor(lowR + 0.5));
    const int columns = static_cast<int>(std::floor(highC + 0.5) - static_cast<double>(firstColumn)) + 1;
    const int rows = static_cast<int>(std::floor(highR + 0.5) - static_cast<double>(firstRow)) + 1;
    std::vector<BitGrid> planes(Stamp * Stamp, BitGrid(columns, rows));
    for (const PixelCentre& c : near) {
        const auto fineC = static_cast<std::int64_t>(std::floor((c.column + 0.5) * Stamp));
        const auto fineR = static_cast<std::int64_t>(std::floor((c.row + 0.5) * Stamp));
        const std::int64_t pixelC = FloorDiv(fineC, Stamp);
        const std::int64_t pixelR = FloorDiv(fineR, Stamp);
        const auto column = static_cast<int>(std::clamp<std::int64_t>(pixelC - firstColumn, 0, columns - 1));
        const auto row = static_cast<int>(std::clamp<std::int64_t>(pixelR - firstRow, 0, rows - 1));
        planes[static_cast<std::size_t>((fineR - pixelR * Stamp) * Stamp + (fineC - pixelC * Stamp))].Set(column, row);
    }
    for (int b = 0; b < Stamp; ++b)
        for (int a = 0; a < Stamp; ++a) {
            const BitGrid& plane = planes[static_cast<std::size_t>(b * Stamp + a)];
            if (plane.Empty())
                continue;
            for (const auto& [dx, dy] : Stencil(radius, a, b))
                for (int row = 0; row < rows; ++row) {
                    const std::int64_t target = firstRow + row + dy;
                    if (target < 0 || target >= height)
                        continue;
                    picture.OrRowShifted(static_cast<int>(target), plane.Row(row), plane.Words(),
                                         static_cast<int>(firstColumn + dx));
                }
        }
}

// The columns and rows that hold the area's open pixels (first beyond last when none is open).
struct OpenBox {
    int firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
};

OpenBox OpenPixelsBox(const BitGrid& picture)
{
    OpenBox box{picture.Width(), -1, picture.Height(), -1};
    const int words = picture.Words();
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint64_t* bits = picture.Row(y);
        for (int w = 0; w < words; ++w) {
            const int width = std::min(64, picture.Width() - 64 * w);
            const std::uint64_t full = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
            const std::uint64_t open = ~bits[w] & full;
            if (open == 0)
                continue;
            box.firstRow = std::min(box.firstRow, y);
            box.lastRow = y;
            box.firstColumn = std::min(box.firstColumn, 64 * w + std::countr_zero(open));
            box.lastColumn = std::max(box.lastColumn, 64 * w + 63 - std::countl_zero(open));
        }
    }
    return box;
}

// Whether every pixel of the area whose centre lies within `footprint` of (column, row) is drawn;
// `box` holds every open pixel.
bool Covered(const BitGrid& picture, const OpenBox& box, double column, double row, double footprint)
{
    if (!(footprint < 4.0 * (picture.Width() + picture.Height())))
        return false; // nothing bounds the subtree: only a full area covers it, which ends the sweep
    // The pixel at the centre first: the inside of a ring is where a footprint is most often open.
    if (PixelGrid(picture.Width(), picture.Height()).OnArea(column, row) &&
        !picture.Test(PixelGrid::PixelOf(column), PixelGrid::PixelOf(row)))
        return false;
    // Only the open pixels' box needs looking at, and none of it where it lies beyond the footprint.
    const double outX = std::max({0.0, box.firstColumn - column, column - box.lastColumn});
    const double outY = std::max({0.0, box.firstRow - row, row - box.lastRow});
    if (outX * outX + outY * outY > footprint * footprint)
        return true;
    const int firstRow = std::max(box.firstRow, static_cast<int>(std::ceil(row - footprint)));
    const int lastRow = std::min(box.lastRow, static_cast<int>(std::floor(row + footprint)));
    for (int y = firstRow; y <= lastRow; ++y) {
        const double dy = y - row;
        const double half = std::sqrt(std::max(0.0, footprint * footprint - dy * dy));
        const int first = std::max(box.firstColumn, static_cast<int>(std::ceil(column - half)));
        const int last = std::min(box.lastColumn, static_cast<int>(std::floor(column + half)));
        const std::uint64_t* bits = picture.Row(y);
        for (int x = first; x <= last;) {
            const int bit = x % 64;
            const int span = std::min(64 - bit, last - x + 1);
            const std::uint64_t mask = (span == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << span) - 1)) << bit;
            if ((bits[x / 64] & mask) != mask)
                return false;
            x += span;
        }
    }
    return true;
}

// One axis of the squared Euclidean distance transform: d[q] = min over p of (q − p)² + f[p], by
// the lower envelope of the parabolas rooted at every p.
void DistanceAlong(const std::vector<double>& f, std::vector<double>& d, std::vector<int>& v, std::vector<double>& z)
{
    const int n = static_cast<int>(f.size());
    constexpr double Far = 1e300;
    int k = 0;
    v[0] = 0;
    z[0] = -Far;
    z[1] = Far;
    const auto meet = [&](int q, int p) {
        return ((f[static_cast<std::size_t>(q)] + double(q) * q) - (f[static_cast<std::size_t>(p)] + double(p) * p)) /
            (2.0 * q - 2.0 * p);
    };
    for (int q = 1; q < n; ++q) {
        double s = meet(q, v[static_cast<std::size_t>(k)]);
        while (s <= z[static_cast<std::size_t>(k)]) {
            --k;
            s = meet(q, v[static_cast<std::size_t>(k)]);
        }
        ++k;
        v[static_cast<std::size_t>(k)] = q;
        z[static_cast<std::size_t>(k)] = s;
        z[static_cast<std::size_t>(k) + 1] = Far;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[static_cast<std::size_t>(k) + 1] < q)
            ++k;
        const int p = v[static_cast<std::size_t>(k)];
        d[static_cast<std::size_t>(q)] = double(q - p) * (q - p) + f[static_cast<std::size_t>(p)];
    }
}

// For every pixel of the area, the squared distance to the nearest pixel of the area not drawn yet
// (beyond any distance on the area when there is none).
std::vector<double> OpenDistance(const BitGrid& picture)
{
    const int width = picture.Width();
    const int height = picture.Height();
    constexpr double None = 1e20;
    std::vector<double> squared(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const auto at = [&](int x, int y) -> double& {
        return squared[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    };
    const int longest = std::max(width, height);
    std::vector<double> f(static_cast<std::size_t>(longest)), d(static_cast<std::size_t>(longest)),
        z(static_cast<std::size_t>(longest) + 1);
    std::vector<int> v(static_cast<std::size_t>(longest));
    f.resize(static_cast<std::size_t>(height));
    d.resize(static_cast<std::size_t>(height));
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            f[static_cast<std::size_t>(y)] = picture.Test(x, y) ? None : 0.0;
        DistanceAlong(f, d, v, z);
        for (int y = 0; y < height; ++y)
            at(x, y) = d[static_cast<std::size_t>(y)];
    }
    f.resize(static_cast<std::size_t>(width));
    d.resize(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            f[static_cast<std::size_t>(x)] = at(x, y);
        DistanceAlong(f, d, v, z);
        for (int x = 0; x < width; ++x)
            at(x, y) = d[static_cast<std::size_t>(x)];
    }
    return squared;
}

// Covered, told from the distances where they decide it: the pixel nearest the centre lies within
// √½ of it, so an open pixel nearer to that pixel than the footprint less √½ lies within the
// footprint, and none nearer than the footprint plus √½ means none lies within it.
bool CoveredBy(const BitGrid& picture, const OpenBox& box, const std::vector<double>& open, double column, double row,
               double footprint)
{
    const PixelGrid area(picture.Width(), picture.Height());
    if (area.OnArea(column, row) && footprint < 4.0 * (picture.Width() + picture.Height())) {
        const double squared =
            open[static_cast<std::size_t>(PixelGrid::PixelOf(row)) * static_cast<std::size_t>(picture.Width()) +
                 static_cast<std::size_t>(PixelGrid::PixelOf(column))];
        constexpr double Half = 0.70710678118654757;
        const double near = footprint - Half;
        const double far = footprint + Half;
        if (near > 0 && squared <= near * near)
            return false;
        if (squared > far * far)
            return true;
    }
    return Covered(picture, box, column, row, footprint);
}

// The corners of the hull of the area's open pixels, their centres in pixel coordinates; none
// when every pixel is drawn.
std::vector<PixelCentre> OpenHull(const BitGrid& picture)
{
    // Monotone chain over the open pixels in column order, rows ascending within a column: only
    // the first and last open pixel of each column can be a corner.
    std::vector<PixelCentre> points;
    for (int x = 0; x < picture.Width(); ++x) {
        int first = -1, last = -1;
        for (int y = 0; y < picture.Height(); ++y)
            if (!picture.Test(x, y)) {
                if (first < 0)
                    first = y;
                last = y;
            }
        if (first >= 0) {
            points.push_back({double(x), double(first)});
            if (last != first)
                points.push_back({double(x), double(last)});
        }
    }
    if (points.size() < 3)
        return points;
    const auto cross = [](const PixelCentre& o, const PixelCentre& a, const PixelCentre& b) {
        return (a.column - o.column) * (b.row - o.row) - (a.row - o.row) * (b.column - o.column);
    };
    std::vector<PixelCentre> hull(2 * points.size());
    std::size_t n = 0;
    for (const PixelCentre& p : points) {
        while (n >= 2 && cross(hull[n - 2], hull[n - 1], p) <= 0)
            --n;
        hull[n++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = n + 1; i-- > 0;) {
        while (n >= lower && cross(hull[n - 2], hull[n - 1], points[i]) <= 0)
            --n;
        hull[n++] = points[i];
    }
    hull.resize(n - 1);
    return hull;
}

// Where every outline below the first circle lies outside it, the pixels a level below it can
// ink that are not drawn yet: every open pixel but those well inside the first circle, which no
// outline outside it comes near enough to ink (a point of an outline rounds to its nearest pixel
// along a row or a column, under 0.75 pixel away; a quarter of a pixel more for the arithmetic).
// None (draw the level whole) for the first level, where no outline is known to stay outside, and
// where they are more than MostCandidates.
const std::vector<std::pair<int, int>>* OpenBeyond(const BitGrid& picture, const std::vector<CircleLevel>& levels,
                                                   std::size_t level, const PixelGrid& grid,
                                                   std::vector<std::pair<int, int>>& open)
{
    open.clear();
    if (level == 0 || !levels.front().outside)
        return nullptr;
    const double inside = std::fabs(levels.front().radius * grid.UnitX()) - 1;
    const double originC = grid.ToColumn(0);
    const double originR = grid.ToRow(0);
    for (int row = 0; row < picture.Height(); ++row)
        for (int column = 0; column < picture.Width(); ++column)
            if (!picture.Test(column, row) &&
                !(inside > 0 &&
                  (column - originC) * (column - originC) + (row - originR) * (row - originR) < inside * inside)) {
                open.emplace_back(column, row);
                if (open.size() > MostCandidates)
                    return nullptr;
            }
    return &open;
}

// Whether no outline lying outside the circle centred at (centreC, centreR) of `radius` pixels can
// ink pixel (column, row): the pixel lies inside it, more than OutlineReach from its outline along
// the pixel's row and along its column. An outline inks a pixel only where a sample on the pixel's
// row or column rounds to it, within half a pixel; a stamped outline is drawn from a centre moved
// by under 0.18 pixel; the rest is for the arithmetic.
constexpr double OutlineReach = 0.75;
bool OutOfOutlineReach(int column, int row, double centreC, double centreR, double radius)
{
    const double dx = std::fabs(column - centreC);
    const double dy = std::fabs(row - centreR);
    if (!(dx < radius && dy < radius))
        return false;
    return dx + OutlineReach < std::sqrt((radius - dy) * (radius + dy)) &&
        dy + OutlineReach < std::sqrt((radius - dx) * (radius + dx));
}

// Where every outline below the first circle lies outside it, the open pixels such outlines can
// still ink (all but those OutOfOutlineReach of the first circle); none where they are more than
// MostCandidates.
const std::vector<std::pair<int, int>>* EdgeOpen(const BitGrid& picture, const std::vector<CircleLevel>& levels,
                                                 const PixelGrid& grid, std::vector<std::pair<int, int>>& open)
{
    open.clear();
    if (!levels.front().outside)
        return nullptr;
    const double radius = std::fabs(levels.front().radius * grid.UnitX());
    const double originC = grid.ToColumn(0);
    const double originR = grid.ToRow(0);
    // A pixel more than OutlineReach inside the circle along the radius is that far inside along its
    // row and its column too: the point of the outline on either is no nearer than the nearest one.
    const double deep = std::max(0.0, radius - OutlineReach - 0.01);
    for (int row = 0; row < picture.Height(); ++row)
        for (int column = 0; column < picture.Width(); ++column)
            if (!picture.Test(column, row) &&
                !((column - originC) * (column - originC) + (row - originR) * (row - originR) < deep * deep) &&
                !OutOfOutlineReach(column, row, originC, originR, radius)) {
                open.emplace_back(column, row);
                if (open.size() > MostCandidates)
                    return nullptr;
            }
    return &open;
}

} // namespace

DistinctCirclesRun DrawDistinctCircles(const PixelGrid& grid, const std::vector<CircleLevel>& levels,
                                       const DirectionsOf& directionsOf,
                                       const std::function<bool(int, double, double)>& keep,
                                       const std::function<void(int, int)>& plot, DistinctCirclesBudget budget)
{
    DistinctCirclesRun run;
    double spent = 0; // on drawing
    const int width = grid.Width();
    const int height = grid.Height();
    if (levels.empty() || width == 0 || height == 0 || !grid.Valid())
        return run;
    const std::uint64_t areaPixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    BitGrid picture(width, height);
    std::uint64_t drawn = 0;

    std::vector<std::pair<double, double>> centres{{0.0, 0.0}};
    std::vector<std::pair<double, double>> kept;
    std::vector<std::pair<double, double>> next;
    std::vector<PixelCentre> pixels;
    std::vector<PixelCentre> near; // DrawLevel's
    CellSet cells;
    std::vector<std::uint64_t> lattice;          // a bit a fine cell of the level's window
    std::vector<std::pair<int, int>> candidates; // OpenBeyond's
    std::vector<std::pair<int, int>> edges;      // EdgeOpen's
    // The circles left after settling, on the level above, once only pixels inside the first circle
    // are open.
    std::size_t keptBefore = std::numeric_limits<std::size_t>::max();
    bool edgeSettling = false; // circles are settled by the open pixels they hold out of their outlines' reach
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const CircleLevel& level = levels[k];
        kept.clear();
        pixels.clear();
        for (const auto& [x, y] : centres)
            if (keep(static_cast<int>(k), x, y)) {
                kept.emplace_back(x, y);
                pixels.push_back({grid.ToColumn(x), grid.ToRow(y)});
            }
        if (kept.empty())
            break;
        run.levels = static_cast<int>(k);
        run.circles += static_cast<std::int64_t>(kept.size());
        const double levelRadius = std::fabs(level.radius * grid.UnitX());
        const double levelCost = LevelDrawCost(pixels, levelRadius, grid);
        spent += levelCost;
        if (spent > budget.drawing) {
            run.complete = false;
            break;
        }
        if (std::isfinite(levelRadius))
            DrawLevel(pixels, levelRadius, grid, picture, near, OpenBeyond(picture, levels, k, grid, candidates));
        drawn = 0;
        for (const std::uint64_t word : picture.Bits())
            drawn += static_cast<std::uint64_t>(std::popcount(word));
        if (drawn == areaPixels || k + 1 == levels.size())
            break; // a full area: nothing deeper can add a pixel
        // The circles whose subtrees may still add a pixel.
        // An open pixel at the centre settles most of them at once; the distances to the open pixels
        // pay where many are left to tell.
        const auto centreOpen = [&](const PixelCentre& c) {
            return grid.OnArea(c.column, c.row) &&
                !picture.Test(PixelGrid::PixelOf(c.column), PixelGrid::PixelOf(c.row));
        };
        const auto undecided =
            std::count_if(pixels.begin(), pixels.end(), [&](const PixelCentre& c) { return !centreOpen(c); });
        const std::vector<double> distances = undecided > 512 ? OpenDistance(picture) : std::vector<double>{};
        const OpenBox openBox = OpenPixelsBox(picture);
        // Where every outline below a circle lies outside it, the open pixels' hull tells whether
        // any open pixel lies beyond the circle (half a pixel of rounding allowed): the farthest
        // point of a set from a centre is a corner of its hull.
        const double radius = std::fabs(level.radius * grid.UnitX());
        const std::vector<PixelCentre> openHull =
            level.outside && std::isfinite(radius) ? OpenHull(picture) : std::vector<PixelCentre>{};
        const bool hullPays =
            !openHull.empty() && static_cast<double>(openHull.size()) * static_cast<double>(kept.size()) <= HullChecks;
        const auto allOpenWithin = [&](const PixelCentre& c) {
            const double reach = (radius + 0.5) * (radius + 0.5);
            return std::all_of(openHull.begin(), openHull.end(), [&](const PixelCentre& p) {
                return (p.column - c.column) * (p.column - c.column) + (p.row - c.row) * (p.row - c.row) < reach;
            });
        };
        // The disc around the first circle's centre that holds every corner of the hull, and so
        // every open pixel: a circle that holds that disc (by the sum of the distances) holds them
        // all, however many circles there are to tell.
        const double originC = grid.ToColumn(0);
        const double originR = grid.ToRow(0);
        double hullReach = 0;
        for (const PixelCentre& p : openHull)
            hullReach = std::max(hullReach, std::hypot(p.column - originC, p.row - originR));
        const auto holdsOpenDisc = [&](const PixelCentre& c) {
            return !openHull.empty() &&
                std::hypot(c.column - originC, c.row - originR) + hullReach < radius - HullDiscMargin;
        };
        // The open pixels an outline outside the first circle may yet ink, where they are few: a
        // circle that holds each of them out of reach of every outline outside it is settled too.
        // Looked for only where they are asked about.
        const std::vector<std::pair<int, int>>* edgeOpen = nullptr;
        bool edgeLooked = false;
        const auto edgeOpenNow = [&] {
            if (!edgeLooked) {
                edgeLooked = true;
                if (k >= 1 && level.outside && std::isfinite(radius))
                    edgeOpen = EdgeOpen(picture, levels, grid, edges);
            }
            return edgeOpen;
        };
        const auto holdsEdgeOpen = [&](const PixelCentre& c) {
            const std::vector<std::pair<int, int>>* edge = edgeOpenNow();
            return edge != nullptr && std::all_of(edge->begin(), edge->end(), [&](const auto& p) {
                       return OutOfOutlineReach(p.first, p.second, c.column, c.row, radius);
                   });
        };
        const std::vector<std::pair<double, double>>& directions = directionsOf(static_cast<int>(k));
        std::size_t open = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const PixelCentre& c = pixels[i];
            const bool covered =
                (!centreOpen(c) &&
                 (distances.empty() ? Covered(picture, openBox, c.column, c.row, level.footprint)
                                    : CoveredBy(picture, openBox, distances, c.column, c.row, level.footprint))) ||
                (hullPays && allOpenWithin(c)) || holdsOpenDisc(c) || (edgeSettling && holdsEdgeOpen(c));
            if (!covered) {
                pixels[open] = pixels[i];
                kept[open++] = kept[i];
            }
        }
        kept.resize(open);
        pixels.resize(open);
        if (kept.empty())
            break;
        // Once every open pixel lies inside the first circle, which every circle below it encloses,
        // what is left are the circles that hug its outline, and where they grow in number from one
        // level to the next they do not die out: a budget that cannot draw the levels left at this
        // level's cost is not enough, and the sweep gives up now rather than when it runs out.
        const bool onlyInside = !openHull.empty() && hullReach < std::fabs(levels.front().radius * grid.UnitX());
        const double levelsLeft = static_cast<double>(levels.size() - 1 - k);
        if (onlyInside && kept.size() > keptBefore && spent + levelCost * levelsLeft > budget.drawing &&
            !edgeSettling && edgeOpenNow() != nullptr) {
            // Before giving up: the circles that hold every open pixel an outline outside the first
            // circle may yet ink out of reach of their own outlines are settled, on this level and
            // every level below.
            edgeSettling = true;
            std::size_t left = 0;
            for (std::size_t i = 0; i < kept.size(); ++i)
                if (!holdsEdgeOpen(pixels[i])) {
                    pixels[left] = pixels[i];
                    kept[left++] = kept[i];
                }
            kept.resize(left);
            pixels.resize(left);
            if (kept.empty())
                break;
        }
        const bool growing = onlyInside && kept.size() > keptBefore;
        keptBefore = onlyInside ? kept.size() : std::numeric_limits<std::size_t>::max();
        if (growing && spent + levelCost * levelsLeft > budget.drawing) {
            run.complete = false;
            break;
        }
        if (directions.empty()) {
            run.complete = false; // the children are too many to place, and too spread to sample
            break;
        }
        const double distance = level.childDistance;
        const double children = static_cast<double>(kept.size()) * static_cast<double>(directions.size());
        // The window every child falls in: the kept centres' box, widened by the children's
        // distance (and a pixel for the rounding).
        const double spread = std::fabs(distance) * std::max(std::fabs(grid.UnitX()), std::fabs(grid.UnitY())) + 1;
        double lowC = std::numeric_limits<double>::infinity(), highC = -lowC, lowR = lowC, highR = -lowC;
        for (const PixelCentre& c : pixels) {
            lowC = std::min(lowC, c.column);
            highC = std::max(highC, c.column);
            lowR = std::min(lowR, c.row);
            highR = std::max(highR, c.row);
        }
        const double firstCellC = std::floor((lowC - spread) * Fine);
        const double firstCellR = std::floor((lowR - spread) * Fine);
        const double cellsC = std::floor((highC + spread) * Fine) - firstCellC + 1;
        const double cellsR = std::floor((highR + spread) * Fine) - firstCellR + 1;
        const bool onLattice = std::isfinite(cellsC * cellsR) && cellsC * cellsR <= DistinctLatticeCells;
        if (static_cast<double>(run.placed) + children > budget.latticePlacements ||
            (!onLattice && static_cast<double>(run.placed - run.latticePlaced) + children > budget.placements)) {
            run.complete = false;
            break;
        }
        // The next level's distinct centres, each computed as the walk computes it.
        next.clear();
        const auto latticeColumns = onLattice ? static_cast<std::int64_t>(cellsC) : 0;
        const auto latticeRows = onLattice ? static_cast<std::int64_t>(cellsR) : 0;
        const auto latticeC = onLattice ? static_cast<std::int64_t>(firstCellC) : 0;
        const auto latticeR = onLattice ? static_cast<std::int64_t>(firstCellR) : 0;
        if (onLattice) {
            lattice.assign(static_cast<std::size_t>((latticeColumns * latticeRows + 63) / 64), 0);
            run.latticePlaced += static_cast<std::int64_t>(children);
        }
        cells.Clear(onLattice ? 64 : std::min<std::size_t>(kept.size() * directions.size(), std::size_t{1} << 16));
        for (const auto& [px, py] : kept)
            for (const auto& [cosine, sine] : directions) {
                ++run.placed;
                const double x = distance * cosine + px;
                const double y = distance * sine + py;
                const double column = grid.ToColumn(x);
                const double row = grid.ToRow(y);
                if (!(std::fabs(column) < FarthestCell && std::fabs(row) < FarthestCell))
                    continue; // not finite, or far beyond anything a circle kept can be
                const auto cellC = static_cast<std::int64_t>(std::floor(column * Fine));
                const auto cellR = static_cast<std::int64_t>(std::floor(row * Fine));
                const std::int64_t atC = cellC - latticeC;
                const std::int64_t atR = cellR - latticeR;
                if (atC >= 0 && atC < latticeColumns && atR >= 0 && atR < latticeRows) {
                    const auto bit = static_cast<std::uint64_t>(atR * latticeColumns + atC);
                    std::uint64_t& word = lattice[static_cast<std::size_t>(bit / 64)];
                    const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
                    if (word & mask)
                        continue;
                    word |= mask;
                    next.emplace_back(x, y);
                } else if (cells.Insert(cellC, cellR)) {
                    next.emplace_back(x, y);
                }
            }
        centres.swap(next);
    }
    // The picture goes to the caller only when it is the whole figure's.
    if (run.complete)
        for (int row = 0; row < height; ++row) {
            const std::uint64_t* line = picture.Row(row);
            for (int w = 0; w < picture.Words(); ++w)
                for (std::uint64_t word = line[w]; word != 0; word &= word - 1)
                    plot(w * 64 + std::countr_zero(word), row);
        }
    return run;
}

} // namespace morvanes
