#include "core/subdivision/RecursiveCircles.h"

namespace morvanes {

int CircleWalkLevel(double radiusRatio, double inscribedCount, double level)
{
    // A zero divides by zero, an infinite or NaN value leaves nothing finite to draw.
    if (!std::isfinite(radiusRatio) || radiusRatio == 0 || !std::isfinite(inscribedCount) || inscribedCount == 0)
        return 0;
    if (!(level >= 1)) // below 1, and NaN
        return 0;
    if (level >= CircleMaxLevel)
        return CircleMaxLevel;
    return static_cast<int>(std::floor(level));
}

// The drawing through the abstract canvas, compiled once for every caller that holds a Canvas&.
template CircleRun RecursiveCircles::Draw<Canvas>(Canvas& canvas, double radiusRatio, double inscribedCount,
                                                  double level);

} // namespace morvanes
