#pragma once
// Where the grid points of a plane picture lie and which pixels they land on, worked out once
// before a render starts so that the workers only evaluate points and write pixels.
//
// The window's own picture keeps the scan's grid (ScanPlaneGrid): the columns are the values the
// scan's counting loop gives re, from RealMin by RealStep while not past RealMax, and the rows the
// values it gives im, from ImagMin by ImagStep; the inner loop restarts from ImagMin for every column,
// so every column has the same rows. A grid point (re, im) lands where the scan's PlotPoint(re, −im)
// puts it on a surface scaled to (RealMin, −ImagMax)–(RealMax, −ImagMin): its pixel column depends on
// re alone and its row on im alone, through the same PixelGrid, including what clips away.
//
// A picture of another size (SizedPlaneGrid) has one grid point per pixel: column i at
// RealMin + i · (RealMax − RealMin) / W, row j at ImagMax − j · (ImagMax − ImagMin) / H.

#include "core/plane/PlaneRange.h"

#include <vector>

namespace morvanes {

// The side of a plane window's square picture, drawn with the scan's own grid.
constexpr int PlanePictureSide = 405;

struct PlaneGrid {
    int width = 0; // the picture's size in pixels
    int height = 0;
    // The grid columns in scan order, and for each the pixel column it lands in (−1: off the picture).
    std::vector<double> re;
    std::vector<int> column;
    // The grid rows in scan order, and for each the pixel row it lands in (−1: off the picture).
    std::vector<double> im;
    std::vector<int> row;
};

// The scan's grid of `range` on a picture of width × height pixels. A range that IsScannable rejects
// has no grid points.
PlaneGrid ScanPlaneGrid(const PlaneRange& range, int width, int height);

// One grid point per pixel of a width × height picture. A range with a bound that is not finite, or
// whose step on either axis is zero, has no grid points.
PlaneGrid SizedPlaneGrid(const PlaneRange& range, int width, int height);

// The scan's grid for the window's own picture size, the sized grid for any other.
PlaneGrid PlaneGridFor(const PlaneRange& range, int width, int height);

// Whether every pixel column and every pixel row of the grid's picture has a grid point of its own.
bool CoversEveryPixel(const PlaneGrid& grid);

} // namespace morvanes
