#pragma once
// The deep levels of the circle figure, level by level on bitmaps instead of circle by circle.
//
// Every circle of one level has the same radius, and its children lie at the same offsets from it,
// so the figure below a level is fixed by where that level's centres are. A level of a figure such
// as 1.5 / 6 / 20 has 6^20 circles but only as many distinct places as the picture has room for.
// So the centres of a level are kept as a set of points on a grid F times finer than the pixels,
// as F × F planes of pixel bitmaps (plane (a, b) holds the pixels whose fine point (a, b) is a
// centre). The next level's centres are the union of the set moved by each child offset (a few
// shifted ORs of whole rows), and the level's circles are the union of one circle outline moved to
// every centre: for each plane, the outline of a circle centred on that plane's fine point, as the
// raster draws it, ORed in at every offset of its pixels. Where a set is sparse (the first levels of
// a billion-circle ring) its points are enumerated instead, whichever costs less.
//
// The cost grows with the picture's area and the levels' circle sizes, not with the number of
// circles. A centre is off by at most half a fine step where it enters the set, and every level
// whose offsets are rounded to the fine grid adds at most half a fine step more; with F = 8 and the
// ten or so levels whose offsets exceed a sixteenth of a pixel, the circles land within a pixel of
// where the full walk draws them. Once a level's offsets all round to nothing and its circles are
// single pixels, no deeper level can add a pixel, and the stamping stops.

#include "core/raster/PixelGrid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace morvanes {

// One level below the first stamped one: the radius of its circles and the offsets of each
// circle's children, both in continuous pixel units.
struct StampedLevel {
    double radius = 0;
    std::vector<std::pair<double, double>> childOffsets;
};

class CircleStamps {
public:
    static constexpr int Fine = 8;

    // Centres are kept over the area widened by `margin` pixels on every side; centres beyond it
    // (whose circles and children cannot reach the area) are dropped.
    CircleStamps(const PixelGrid& grid, int margin);
    ~CircleStamps();
    CircleStamps(const CircleStamps&) = delete;
    CircleStamps& operator=(const CircleStamps&) = delete;

    // A centre of the first stamped level, in continuous pixel coordinates.
    void AddCentre(double column, double row);

    // Work (in word operations) that Stamp is expected to take at most, to decide whether to stamp.
    std::uint64_t EstimatedWork(const std::vector<StampedLevel>& levels, std::uint64_t firstLevelCentres) const;

    // Draws the circles of every level from the first stamped one down, calling plot(column, row)
    // once for every pixel of the area that becomes part of the picture, level by level.
    void Stamp(const std::vector<StampedLevel>& levels, const std::function<void(int, int)>& plot);

private:
    struct Planes; // the F × F pixel bitmaps of one set of fine points
    const PixelGrid& grid_;
    int margin_;
    // The first stamped level's centres, kept as the set they make from the first one added: a
    // level of millions of circles lands on a few thousand fine points.
    std::unique_ptr<Planes> firstCentres_;
};

} // namespace morvanes
