#pragma once
// The drawing interface of every figure. Figures compute in double precision and hand their
// coordinates over in single precision, as the surface takes them. The Qt widget (DrawingSurface),
// the bare Raster and the tests' recording canvas all implement it, so figure code never sees Qt.

#include "core/raster/Palette.h"

#include <algorithm>
#include <limits>

namespace morvanes {

class Canvas {
public:
    virtual ~Canvas() = default;

    // From now on user point (x1, y1) is the top-left corner of the client area and (x2, y2) its
    // bottom-right corner. Either axis may run either way.
    virtual void SetScale(float x1, float y1, float x2, float y2) = 0;
    // Paints the client area in the background colour; the current point becomes (0, 0).
    virtual void Clear() = 0;
    // Every drawing operation below moves the current point to the point it names last
    // (the centre, for a circle).
    virtual void PlotPoint(float x, float y, Colour colour) = 0;
    virtual void DrawLine(float x1, float y1, float x2, float y2, Colour colour) = 0;
    virtual void DrawLineTo(float x, float y, Colour colour) = 0;
    // The outline of a whole circle; the radius is measured in units of the x axis.
    virtual void DrawCircle(float cx, float cy, float r, Colour colour) = 0;
};

// Hands a double-precision value over in single precision. Values beyond the float range saturate to
// the largest finite float of their sign instead of becoming infinite; NaN stays NaN (the surface
// rejects it).
constexpr float ToSingle(double value)
{
    // Written as max then min (not as branches) so it compiles to two instructions: figures hand
    // over millions of coordinates. Both keep a NaN as it is.
    constexpr double Max = std::numeric_limits<float>::max();
    const double low = value < -Max ? -Max : value;
    return static_cast<float>(low > Max ? Max : low);
}

} // namespace morvanes
