#pragma once
// The pixels a drawing left on a bare raster, as a set, and how two such sets compare when a
// picture need only agree with another to within a pixel on its edges.

#include "core/raster/Raster.h"

#include <set>
#include <utility>

namespace morvanes::testing {

using PixelSet = std::set<std::pair<int, int>>;

// Every pixel (column, row) that differs from the raster's background.
inline PixelSet InkPixels(const Raster& raster)
{
    PixelSet pixels;
    for (int y = 0; y < raster.Height(); ++y)
        for (int x = 0; x < raster.Width(); ++x)
            if (raster.Pixel(x, y) != raster.Background())
                pixels.insert({x, y});
    return pixels;
}

// How many pixels of `a` have no pixel of `b` within one pixel (their 8-neighbourhood or themselves).
inline int FartherThanOnePixel(const PixelSet& a, const PixelSet& b)
{
    int count = 0;
    for (const auto& [x, y] : a) {
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
            for (int dx = -1; dx <= 1 && !near; ++dx)
                near = b.contains({x + dx, y + dy});
        count += !near;
    }
    return count;
}

} // namespace morvanes::testing
