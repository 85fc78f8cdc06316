#pragma once
// Raster: the pixels of one drawing area, with its user coordinate system and current point.
//
// Figures hand over double-precision user coordinates; the raster maps them to continuous pixel
// coordinates, column = (x − x1) · W / (x2 − x1), and rounds to the nearest pixel (pixel i covers
// [i − 0.5, i + 0.5)) by truncating c + 0.5; that sum is itself rounded, so a coordinate less than
// one unit in the last place below a boundary (0.49999999999999994) goes to the pixel above it. The
// difference from the corner is taken first, so a view whose corners agree in all but their last
// few digits still maps every point to its own pixel. Everything is clipped before any pixel loop
// starts, so an operation costs no more than its visible part: a line is cut to the area first, a
// circle visits only the rows and columns of the area, and NaN, infinities or coordinates of 1e300
// are rejected or cut without ever looping over their invisible extent.
//
// Pixels are written straight into a 0xFFRRGGBB buffer (the layout of QImage::Format_RGB32), so
// the Qt widget can show the buffer without a copy.

#include "core/raster/Canvas.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace morvanes {

class Raster final : public Canvas {
public:
    Raster(int width, int height, Colour background);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Colour Background() const { return background_; }
    Colour Pixel(int x, int y) const;
    // Row-major pixels, Width() per row.
    const Colour* Data() const { return pixels_.data(); }

    double CurrentX() const { return currentX_; }
    double CurrentY() const { return currentY_; }
    // False after a SetScale whose corners coincide on an axis (or are not finite): nothing is
    // drawn until the next valid SetScale.
    bool ScaleValid() const { return scaleValid_; }

    // The continuous pixel coordinates of a user point: pixel i covers [i − 0.5, i + 0.5).
    double ToColumn(double x) const { return Map(x, originX_, unitX_); }
    double ToRow(double y) const { return Map(y, originY_, unitY_); }

    // A monotonic count of the rows and columns that lines and circles have visited: what their
    // cost is bounded by.
    std::uint64_t Work() const { return work_; }

    void SetScale(double x1, double y1, double x2, double y2) override;
    void Clear() override;
    // Inline: a complex-plane scan or the automaton plots a pixel every nanosecond or two, so the
    // path carries no bookkeeping beyond the current point.
    void PlotPoint(double x, double y, Colour colour) override
    {
        currentX_ = x;
        currentY_ = y;
        const double c = ToColumn(x) + 0.5;
        const double r = ToRow(y) + 0.5;
        if (OnArea(c, r))
            Set(static_cast<int>(c), static_cast<int>(r), colour);
    }

    // Inline for lines within the area that span at most one pixel each way, which is what the
    // deepest levels of the Koch and dragon curves draw by the million: such a line is its two end
    // pixels. Anything else goes on to the clipping and stepping of Line(), which rounds its ends
    // the same way.
    void DrawLine(double x1, double y1, double x2, double y2, Colour colour) override
    {
        currentX_ = x2;
        currentY_ = y2;
        const double c0 = ToColumn(x1);
        const double r0 = ToRow(y1);
        const double c1 = ToColumn(x2);
        const double r1 = ToRow(y2);
        if (OnArea(c0 + 0.5, r0 + 0.5) && OnArea(c1 + 0.5, r1 + 0.5)) {
            const int x0 = static_cast<int>(c0 + 0.5);
            const int y0 = static_cast<int>(r0 + 0.5);
            const int xEnd = static_cast<int>(c1 + 0.5);
            const int yEnd = static_cast<int>(r1 + 0.5);
            if (static_cast<unsigned>(xEnd - x0 + 1) <= 2u && static_cast<unsigned>(yEnd - y0 + 1) <= 2u) {
                Set(x0, y0, colour);
                Set(xEnd, yEnd, colour);
                return;
            }
        }
        if (scaleValid_)
            Line(c0, r0, c1, r1, colour);
    }
    void DrawLineTo(double x, double y, Colour colour) override { DrawLine(currentX_, currentY_, x, y, colour); }
    void DrawCircle(double cx, double cy, double r, Colour colour) override;

private:
    // (v − origin) · unit. A difference that overflows (corners near both ends of the double range)
    // is taken in halves instead; NaN stays NaN.
    static double Map(double v, double origin, double unit)
    {
        const double difference = v - origin;
        if (std::fabs(difference) <= std::numeric_limits<double>::max()) [[likely]]
            return difference * unit;
        return (v * 0.5 - origin * 0.5) * (unit * 2.0);
    }
    // Whether a shifted coordinate pair (continuous + 0.5) lies on the area: 0 <= s < limit. Under
    // an invalid scale the limits are negative, so nothing passes; NaN never passes.
    bool OnArea(double shiftedColumn, double shiftedRow) const
    {
        return shiftedColumn >= 0.0 && shiftedColumn < limitColumn_ && shiftedRow >= 0.0 && shiftedRow < limitRow_;
    }
    void Line(double c0, double r0, double c1, double r1, Colour colour);
    void Set(int column, int row, Colour colour)
    {
        pixels_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(column)] = colour;
    }
    int width_;
    int height_;
    Colour background_;
    std::vector<Colour> pixels_;

    // Continuous pixel coordinate = (user − origin) · unit.
    double originX_ = 0.0;
    double originY_ = 0.0;
    double unitX_ = 1.0;
    double unitY_ = 1.0;
    bool scaleValid_ = true;
    // The area's size, or -1 under an invalid scale.
    double limitColumn_;
    double limitRow_;

    double currentX_ = 0.0;
    double currentY_ = 0.0;

    std::uint64_t work_ = 0;
};

} // namespace morvanes
