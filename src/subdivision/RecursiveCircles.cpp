#include "subdivision/RecursiveCircles.h"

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

CircleRun RecursiveCircles::Draw(Canvas& canvas, double radiusRatio, double inscribedCount, double level)
{
    const Colour black = PaletteColour(0);
    canvas.Clear();
    canvas.SetScale(-220, 220, 220, -220);
    return Walk(radiusRatio, inscribedCount, level, [&](double x, double y, double radius) {
        canvas.DrawCircle(ToSingle(x), ToSingle(y), ToSingle(radius), black);
    });
}

} // namespace morvanes
