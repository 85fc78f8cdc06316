#pragma once
// The drawing interface of every figure. Figures compute in double precision and hand their
// coordinates over as they are; the surface maps them to pixels in double precision too, so a view
// a millionth of a unit wide draws as finely as the whole plane. The Qt widget (DrawingSurface), the
// bare Raster and the tests' recording canvas all implement it, so figure code never sees Qt.

#include "core/raster/Palette.h"
#include "core/raster/PixelGrid.h"

namespace morvanes {

class Canvas {
public:
    virtual ~Canvas() = default;

    // From now on user point (x1, y1) is the top-left corner of the client area and (x2, y2) its
    // bottom-right corner. Either axis may run either way.
    virtual void SetScale(double x1, double y1, double x2, double y2) = 0;
    // Paints the client area in the background colour; the current point becomes (0, 0).
    virtual void Clear() = 0;
    // Every drawing operation below moves the current point to the point it names last
    // (the centre, for a circle).
    virtual void PlotPoint(double x, double y, Colour colour) = 0;
    virtual void DrawLine(double x1, double y1, double x2, double y2, Colour colour) = 0;
    virtual void DrawLineTo(double x, double y, Colour colour) = 0;
    // The outline of a whole circle; the radius is measured in units of the x axis.
    virtual void DrawCircle(double cx, double cy, double r, Colour colour) = 0;

    // The pixels this canvas draws on, with the scale last set. Every canvas has them (one that only
    // records keeps the grid of the picture it stands for), so a figure takes the same path on any
    // canvas: it reads the grid to settle parts of a drawing whose pixels are known without drawing
    // them one by one.
    virtual const PixelGrid& Grid() const = 0;
};

} // namespace morvanes
