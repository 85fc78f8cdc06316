/*
 * Draws the Koch curve of a given level in black on a cleared canvas.
 */
#include "subdivision/KochCurve.h"

namespace morvanes {

void KochCurve::Draw(Canvas& canvas, int level)
{
    const Colour black = PaletteColour(0);
    canvas.Clear();
    canvas.SetScale(120, 400, 520, 0);
    Walk(
        level, [&](double x, double y) { canvas.PlotPoint(ToSingle(x), ToSingle(y), black); },
        [&](double x1, double y1, double x2, double y2) {
            // Each segment is drawn from both of its ends, so the segments need not join end to
            // end.
            canvas.DrawLine(ToSingle(x1), ToSingle(y1), ToSingle(x2), ToSingle(y2), black);
        });
}

} // namespace morvanes
