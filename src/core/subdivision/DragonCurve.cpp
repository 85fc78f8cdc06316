#include "core/subdivision/DragonCurve.h"

#include <cmath>

namespace morvanes {

int DragonWalkLevel(double level)
{
    if (!(level > 0)) // negative, zero and NaN
        return 0;
    if (level >= DragonMaxLevel)
        return DragonMaxLevel;
    return static_cast<int>(std::floor(level));
}

// The drawing through the abstract canvas, compiled once for every caller that holds a Canvas&.
template void DragonCurve::Draw<Canvas>(Canvas& canvas, int level);

} // namespace morvanes
