// The non-template part of the plane scan: preparing the canvas before the grid is walked.

#include "core/plane/ScanPlane.h"

#include <cmath>

namespace morvanes {

void PreparePlaneCanvas(const PlaneRange& range, Canvas& canvas)
{
    canvas.Clear();
    if (!std::isfinite(range.RealMin) || !std::isfinite(range.RealMax) || !std::isfinite(range.ImagMin) ||
        !std::isfinite(range.ImagMax))
        return;
    canvas.SetScale(range.RealMin, -range.ImagMax, range.RealMax, -range.ImagMin);
}

} // namespace morvanes
