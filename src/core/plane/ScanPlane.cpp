// The non-template part of the plane scan: preparing the canvas before the grid is walked.

#include "core/plane/ScanPlane.h"

namespace morvanes {

void PreparePlaneCanvas(const PlaneRange& range, Canvas& canvas)
{
    canvas.Clear();
    if (!IsFinite(range))
        return;
    canvas.SetScale(range.RealMin, -range.ImagMax, range.RealMax, -range.ImagMin);
}

} // namespace morvanes
