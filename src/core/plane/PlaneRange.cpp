// Grid steps of a plane range. Typed range values are always finite, but their difference may not
// be, and a step that underflows or a pair of equal bounds gives zero; both cases are settled here so
// that the scan loops only ever see finite, non-zero steps.

#include "core/plane/PlaneRange.h"

#include <cmath>

namespace morvanes {

double GridStep(double from, double to)
{
    const double step = (to - from) / GridSteps;
    if (std::isinf(step) && std::isfinite(from) && std::isfinite(to))
        return to / GridSteps - from / GridSteps;
    return step;
}

PlaneSteps StepsOf(const PlaneRange& range)
{
    return {GridStep(range.RealMin, range.RealMax), GridStep(range.ImagMin, range.ImagMax)};
}

bool IsFinite(const PlaneRange& range)
{
    return std::isfinite(range.RealMin) && std::isfinite(range.RealMax) && std::isfinite(range.ImagMin) &&
        std::isfinite(range.ImagMax);
}

bool IsScannable(const PlaneRange& range)
{
    if (!IsFinite(range))
        return false;
    const PlaneSteps steps = StepsOf(range);
    return steps.RealStep != 0.0 && steps.ImagStep != 0.0;
}

} // namespace morvanes
