// The grids of plane pictures: the scan's counting loops, or one point per pixel, mapped to pixels
// through the same PixelGrid as the scan's surface.

#include "core/render/PlaneGrid.h"

#include "core/plane/CountingLoop.h"
#include "core/raster/PixelGrid.h"

#include <algorithm>
#include <cmath>

namespace morvanes {

namespace {

// (to − from) / count, taken in halves when the difference overflows (as GridStep does).
double SpanStep(double from, double to, int count)
{
    const double step = (to - from) / count;
    if (std::isinf(step) && std::isfinite(from) && std::isfinite(to))
        return to / count - from / count;
    return step;
}

} // namespace

PlaneGrid ScanPlaneGrid(const PlaneRange& range, int width, int height)
{
    PlaneGrid grid;
    grid.width = std::max(width, 0);
    grid.height = std::max(height, 0);
    if (!IsScannable(range))
        return grid;
    const PlaneSteps steps = StepsOf(range);
    CountingLoop(range.RealMin, range.RealMax, steps.RealStep, [&](double re) { grid.re.push_back(re); });
    CountingLoop(range.ImagMin, range.ImagMax, steps.ImagStep, [&](double im) { grid.im.push_back(im); });

    // The surface the scan plots on: scaled to (RealMin, −ImagMax)–(RealMax, −ImagMin), the point at
    // (re, −im). A position is on the area when its column and its row both are, so each axis is
    // settled on its own (against a position known to be on the area on the other axis).
    PixelGrid pixels(grid.width, grid.height);
    pixels.SetScale(range.RealMin, -range.ImagMax, range.RealMax, -range.ImagMin);
    const bool drawable = pixels.Valid() && grid.width > 0 && grid.height > 0;
    grid.column.reserve(grid.re.size());
    for (double re : grid.re) {
        const double c = pixels.ToColumn(re);
        grid.column.push_back(drawable && pixels.OnArea(c, 0.0) ? PixelGrid::PixelOf(c) : -1);
    }
    grid.row.reserve(grid.im.size());
    for (double im : grid.im) {
        const double r = pixels.ToRow(-im);
        grid.row.push_back(drawable && pixels.OnArea(0.0, r) ? PixelGrid::PixelOf(r) : -1);
    }
    return grid;
}

PlaneGrid SizedPlaneGrid(const PlaneRange& range, int width, int height)
{
    PlaneGrid grid;
    grid.width = std::max(width, 0);
    grid.height = std::max(height, 0);
    if (!IsFinite(range) || grid.width == 0 || grid.height == 0)
        return grid;
    const double realStep = SpanStep(range.RealMin, range.RealMax, grid.width);
    const double imagStep = SpanStep(range.ImagMin, range.ImagMax, grid.height);
    if (realStep == 0.0 || imagStep == 0.0 || !std::isfinite(realStep) || !std::isfinite(imagStep))
        return grid;
    for (int i = 0; i < grid.width; ++i) {
        grid.re.push_back(range.RealMin + i * realStep);
        grid.column.push_back(i);
    }
    for (int j = 0; j < grid.height; ++j) {
        grid.im.push_back(range.ImagMax - j * imagStep);
        grid.row.push_back(j);
    }
    return grid;
}

PlaneGrid PlaneGridFor(const PlaneRange& range, int width, int height)
{
    if (width == PlanePictureSide && height == PlanePictureSide)
        return ScanPlaneGrid(range, width, height);
    return SizedPlaneGrid(range, width, height);
}

bool CoversEveryPixel(const PlaneGrid& grid)
{
    const auto covers = [](const std::vector<int>& pixels, int size) {
        std::vector<bool> seen(static_cast<std::size_t>(std::max(size, 0)));
        for (int pixel : pixels)
            if (pixel >= 0 && pixel < size)
                seen[static_cast<std::size_t>(pixel)] = true;
        return std::all_of(seen.begin(), seen.end(), [](bool s) { return s; });
    };
    return covers(grid.column, grid.width) && covers(grid.row, grid.height);
}

} // namespace morvanes
