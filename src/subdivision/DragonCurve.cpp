/*
 * Turns a typed level into one that can be walked, and draws the dragon curve in black as one
 * connected path on a cleared canvas.
 */
#include "subdivision/DragonCurve.h"

#include <cmath>

namespace morvanes {

int DragonWalkLevel(double level)
{
    if (!(level > 0)) // negative, zero and NaN
        return 0;
    if (level >= DragonMaxLevel)
        return DragonMaxLevel;
    // Only the whole part counts: a level of 5.9 walks level 5.
    return static_cast<int>(std::floor(level));
}

void DragonCurve::Draw(Canvas& canvas, int level)
{
    const Colour black = PaletteColour(0);
    canvas.Clear();
    canvas.SetScale(40, 400, 440, 0);
    Walk(
        level, [&](double x, double y) { canvas.PlotPoint(ToSingle(x), ToSingle(y), black); },
        [&](double, double, double x2, double y2) { canvas.DrawLineTo(ToSingle(x2), ToSingle(y2), black); });
}

} // namespace morvanes
