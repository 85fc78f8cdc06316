/*
 * Draws circles around a tree of centres, level by level, and hands each pixel of the visible grid
 * to `plot` once. Centres are kept at a sub-pixel precision of Fine steps per pixel, as Fine·Fine
 * bit planes, one per sub-pixel position. A region that is the grid plus `margin` pixels on every
 * side holds them. AddCentre seeds the first level and Stamp then consumes it: each level's
 * circles are ORed into one picture, its newly drawn pixels are reported, and its centres are
 * moved by the level's child offsets to give the next level's centres.
 */
#include "core/subdivision/CircleStamps.h"

#include "core/raster/BitGrid.h"
#include "core/raster/CirclePixels.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace morvanes {

namespace {

constexpr int Fine = CircleStamps::Fine;

// Rounds towards minus infinity for positive b, unlike `/`: FloorDiv(-1, Fine) gives -1 while -1 /
// Fine gives 0. Negative shifts therefore land in the pixel to the left or above.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

// Plane (a, b), at index b·F + a, holds the pixels whose fine point (a, b) is in the set: the point
// at fine coordinates (F·x + a, F·y + b) of the region.
struct CircleStamps::Planes {
    std::vector<BitGrid> planes;

    // Every plane has the whole region's size, so memory grows with Fine·Fine times the region,
    // whatever the number of centres.
    Planes(int rows, int columns) : planes(Fine * Fine, BitGrid(columns, rows)) { }

    void Insert(std::int64_t fineX, std::int64_t fineY)
    {
        const auto x = static_cast<int>(FloorDiv(fineX, Fine));
        const auto y = static_cast<int>(FloorDiv(fineY, Fine));
        // The remainders fineX − x·Fine and fineY − y·Fine lie in [0, Fine) and choose the plane;
        // the quotient chooses the bit.
        planes[static_cast<std::size_t>((fineY - std::int64_t{y} * Fine) * Fine + (fineX - std::int64_t{x} * Fine))]
            .Set(x, y);
    }
    std::uint64_t Count() const
    {
        std::uint64_t count = 0;
        for (const BitGrid& plane : planes)
            count += plane.Count();
        return count;
    }
    // this |= source moved by (dx, dy) fine steps.
    void OrShifted(const Planes& source, std::int64_t dx, std::int64_t dy)
    {
        for (int b = 0; b < Fine; ++b)
            for (int a = 0; a < Fine; ++a) {
                const BitGrid& from = source.planes[static_cast<std::size_t>(b * Fine + a)];
                // A shift of the plane at sub-position a by dx fine steps moves its bits by
                // FloorDiv(a + dx, Fine) whole pixels. It also changes their sub-position to the
                // remainder, so each source plane goes to exactly one target plane.
                const std::int64_t toA = a + dx;
                const std::int64_t toB = b + dy;
                const std::int64_t pixelX = FloorDiv(toA, Fine);
                const std::int64_t pixelY = FloorDiv(toB, Fine);
                // A shift larger than the plane's extent would move every bit out of it, so that
                // source plane is skipped.
                if (std::abs(pixelX) > from.Words() * 64 || std::abs(pixelY) > from.Height())
                    continue;
                planes[static_cast<std::size_t>((toB - pixelY * Fine) * Fine + (toA - pixelX * Fine))].OrShifted(
                    from, static_cast<int>(pixelX), static_cast<int>(pixelY));
            }
    }
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        for (int b = 0; b < Fine; ++b)
            for (int a = 0; a < Fine; ++a)
                planes[static_cast<std::size_t>(b * Fine + a)].ForEach(
                    [&](int x, int y) { visit(std::int64_t{x} * Fine + a, std::int64_t{y} * Fine + b); });
    }
};

CircleStamps::CircleStamps(const PixelGrid& grid, int margin) : grid_(grid), margin_(std::max(0, margin)) { }

CircleStamps::~CircleStamps() = default;

void CircleStamps::AddCentre(double column, double row)
{
    // Fine coordinates of the region: fine cell i of an axis covers pixel positions
    // [i / F − 0.5 − margin, (i + 1) / F − 0.5 − margin), so F cells make up each pixel.
    const double fineX = std::floor((column + 0.5 + margin_) * Fine);
    const double fineY = std::floor((row + 0.5 + margin_) * Fine);
    // Centres outside the region, or with a NaN coordinate (every comparison then fails), are
    // dropped without a word.
    const double limitX = (grid_.Width() + 2.0 * margin_) * Fine;
    const double limitY = (grid_.Height() + 2.0 * margin_) * Fine;
    if (!(fineX >= 0 && fineX < limitX && fineY >= 0 && fineY < limitY))
        return;
    // The planes are made only once a centre falls in the region, so a stamp with no centres
    // allocates nothing until Stamp.
    if (!firstCentres_)
        firstCentres_ = std::make_unique<Planes>(grid_.Height() + 2 * margin_, grid_.Width() + 2 * margin_);
    firstCentres_->Insert(static_cast<std::int64_t>(fineX), static_cast<std::int64_t>(fineY));
}

namespace {

// The child offsets of a level on the fine grid, without repeats.
std::vector<std::pair<std::int64_t, std::int64_t>> FineOffsets(const StampedLevel& level)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> offsets;
    offsets.reserve(level.childOffsets.size());
    for (const auto& [dx, dy] : level.childOffsets)
        offsets.emplace_back(std::llround(dx * Fine), std::llround(dy * Fine));
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    return offsets;
}

// The pixels of a circle of `radius` centred on fine point (a, b) of pixel (0, 0), as offsets from
// that pixel.
std::vector<std::pair<int, int>> Stencil(double radius, int a, int b)
{
    const int reach = static_cast<int>(std::ceil(radius)) + 2;
    const int size = 2 * reach + 1;
    std::vector<std::pair<int, int>> pixels;
    // The stencil box is 2·reach + 1 pixels wide, with the fine point's pixel at (reach, reach).
    // The centre uses the same (i + 0.5) / Fine − 0.5 mapping as Stamp, so shifting a plane by
    // these offsets draws the same pixels as drawing each centre's circle.
    ForEachCirclePixel(reach + (a + 0.5) / Fine - 0.5, reach + (b + 0.5) / Fine - 0.5, radius, size, size,
                       [&](int column, int row) { pixels.emplace_back(column - reach, row - reach); });
    std::sort(pixels.begin(), pixels.end());
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    return pixels;
}

// A rough pixel count per circle; a circle smaller than half a pixel counts as the one pixel its
// centre is in.
double RingPixels(double radius) { return radius < 0.5 ? 1.0 : 8 * radius + 4; }

} // namespace

std::uint64_t CircleStamps::EstimatedWork(const std::vector<StampedLevel>& levels,
                                          std::uint64_t firstLevelCentres) const
{
    const double rows = grid_.Height() + 2.0 * margin_;
    const double words = std::ceil((grid_.Width() + 2.0 * margin_) / 64);
    const double planeWords = rows * words;
    const double room = rows * (grid_.Width() + 2.0 * margin_) * Fine * Fine;
    double centres = static_cast<double>(firstLevelCentres);
    double work = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double ring = RingPixels(levels[i].radius);
        // Each level costs the cheaper of drawing every centre's circle and shifting every plane
        // once per stencil pixel. The same min is taken for moving centres to the next level.
        work += std::min(centres * ring, Fine * Fine * ring * planeWords);
        if (i + 1 == levels.size())
            break;
        const auto offsets = static_cast<double>(FineOffsets(levels[i]).size());
        work += std::min(centres * offsets, offsets * Fine * Fine * planeWords);
        // Centres are capped at the number of fine points in the region, since duplicates share
        // one bit.
        centres = std::min(centres * offsets, room);
        if (work > 1e18)
            break;
    }
    // The cap keeps the double within what the uint64_t cast can hold.
    return static_cast<std::uint64_t>(std::min(work, 1e18));
}

void CircleStamps::Stamp(const std::vector<StampedLevel>& levels, const std::function<void(int, int)>& plot)
{
    const int rows = grid_.Height() + 2 * margin_;
    const int columns = grid_.Width() + 2 * margin_;
    const int words = (columns + 63) / 64;
    const double planeWords = static_cast<double>(rows) * words;

    // The first level's planes are taken over, so a second Stamp starts with no centres unless
    // AddCentre is called again.
    Planes centres = firstCentres_ ? std::move(*firstCentres_) : Planes(rows, columns);
    firstCentres_.reset();
    BitGrid picture(rows, columns); // every pixel of the region drawn so far
    BitGrid plotted(rows, columns); // the pixels already handed to plot

    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double radius = levels[i].radius;
        const std::uint64_t count = centres.Count();
        // With no centres left, no deeper level can draw anything.
        if (count == 0)
            return;
        // The circles of this level.
        if (radius < 0.5) {
            // A circle under half a pixel is just its centre's pixel, so OR-ing the planes is
            // enough.
            for (const BitGrid& plane : centres.planes)
                picture.Or(plane);
        } else if (static_cast<double>(count) * RingPixels(radius) <
                   Fine * Fine * RingPixels(radius) * planeWords / 8) {
            centres.ForEach([&](std::int64_t fineX, std::int64_t fineY) {
                ForEachCirclePixel((static_cast<double>(fineX) + 0.5) / Fine - 0.5,
                                   (static_cast<double>(fineY) + 0.5) / Fine - 0.5, radius, columns, rows,
                                   [&](int column, int row) { picture.Set(column, row); });
            });
        } else {
            for (int b = 0; b < Fine; ++b)
                for (int a = 0; a < Fine; ++a) {
                    const BitGrid& plane = centres.planes[static_cast<std::size_t>(b * Fine + a)];
                    if (plane.Empty())
                        continue;
                    for (const auto& [dx, dy] : Stencil(radius, a, b))
                        picture.OrShifted(plane, dx, dy);
                }
        }
        // Hand over the pixels of the area that are new.
        for (int row = margin_; row < margin_ + grid_.Height(); ++row) {
            const std::uint64_t* drawn = picture.Row(row);
            std::uint64_t* handed = plotted.Row(row);
            for (int w = 0; w < words; ++w) {
                // Each bit drawn but not yet handed is visited once, lowest column first; margin
                // pixels are marked handed but never reported.
                for (std::uint64_t fresh = drawn[w] & ~handed[w]; fresh != 0; fresh &= fresh - 1) {
                    const int column = w * 64 + std::countr_zero(fresh);
                    if (column >= margin_ && column < margin_ + grid_.Width())
                        plot(column - margin_, row - margin_);
                }
                handed[w] |= drawn[w];
            }
        }
        if (i + 1 == levels.size())
            return;
        // The centres of the next level.
        const auto offsets = FineOffsets(levels[i]);
        const bool still = offsets.size() == 1 && offsets.front() == std::pair<std::int64_t, std::int64_t>{0, 0};
        // With a single zero offset and two sub-pixel levels, the centres and pixels never change
        // again, so the remaining levels are skipped.
        if (still && radius < 0.5 && levels[i + 1].radius < 0.5)
            return; // every deeper level draws these same pixels again
        Planes next(rows, columns);
        // The same choice as for drawing: insert each child point one at a time when the centres
        // are few, else shift whole planes once per offset.
        if (static_cast<double>(count) * offsets.size() < offsets.size() * Fine * Fine * planeWords / 8) {
            const std::int64_t limitX = std::int64_t{columns} * Fine;
            const std::int64_t limitY = std::int64_t{rows} * Fine;
            centres.ForEach([&](std::int64_t x, std::int64_t y) {
                for (const auto& [dx, dy] : offsets)
                    if (x + dx >= 0 && x + dx < limitX && y + dy >= 0 && y + dy < limitY)
                        next.Insert(x + dx, y + dy);
            });
        } else {
            for (const auto& [dx, dy] : offsets)
                next.OrShifted(centres, dx, dy);
        }
        centres = std::move(next);
    }
}

} // namespace morvanes
