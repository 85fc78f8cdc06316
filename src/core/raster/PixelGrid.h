#pragma once
// PixelGrid: how the user coordinates of a drawing area map to its pixels. SetScale names the user
// points of the top-left and bottom-right corners; a user point then lies at the continuous pixel
// coordinates column = (x − x1) · W / (x2 − x1), row = (y − y1) · H / (y2 − y1), and pixel i covers
// [i − 0.5, i + 0.5): a position rounds by truncating c + 0.5, and that sum is itself rounded, so a
// coordinate less than one unit in the last place below a boundary (0.49999999999999994) goes to
// the pixel above it. The difference from the corner is taken first, so a view whose corners agree
// in all but their last few digits still maps every point to its own pixel.
//
// The raster draws through it, and figures that settle whole parts of a drawing at once (a subtree
// that falls inside one pixel, say) read it to know which pixels those parts would have touched.

#include <cmath>
#include <limits>

namespace morvanes {

class PixelGrid {
public:
    PixelGrid(int width, int height)
        : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height), limitColumn_(width_), limitRow_(height_)
    { }

    int Width() const { return width_; }
    int Height() const { return height_; }

    // False after a SetScale whose corners coincide on an axis (or are not finite): nothing maps to
    // the area until the next valid SetScale.
    bool Valid() const { return valid_; }
    void SetScale(double x1, double y1, double x2, double y2)
    {
        const double unitX = Unit(width_, x1, x2);
        const double unitY = Unit(height_, y1, y2);
        // Equal corners give an infinite unit, corners that are not finite a NaN or zero one.
        valid_ = std::isfinite(unitX) && std::isfinite(unitY) && unitX != 0.0 && unitY != 0.0 && std::isfinite(x1) &&
            std::isfinite(y1);
        limitColumn_ = valid_ ? width_ : -1.0;
        limitRow_ = valid_ ? height_ : -1.0;
        if (!valid_)
            return;
        originX_ = x1;
        originY_ = y1;
        unitX_ = unitX;
        unitY_ = unitY;
    }

    // Continuous pixel coordinates of a user point.
    double ToColumn(double x) const { return Map(x, originX_, unitX_); }
    double ToRow(double y) const { return Map(y, originY_, unitY_); }
    // Pixels per user unit along each axis; negative where the axis runs the other way.
    double UnitX() const { return unitX_; }
    double UnitY() const { return unitY_; }
    // The user coordinates of a continuous pixel position (the inverse of ToColumn and ToRow).
    double XAt(double column) const { return Unmap(column, originX_, unitX_); }
    double YAt(double row) const { return Unmap(row, originY_, unitY_); }

    // Whether a continuous pixel position lies on the area (rounds to one of its pixels). Under an
    // invalid scale nothing does; NaN never does.
    bool OnArea(double column, double row) const
    {
        const double c = column + 0.5;
        const double r = row + 0.5;
        return c >= 0.0 && c < limitColumn_ && r >= 0.0 && r < limitRow_;
    }
    // The pixel a continuous position on the area rounds to.
    static int PixelOf(double position) { return static_cast<int>(position + 0.5); }

private:
    // W / (x2 − x1); corners of opposite sign near the ends of the double range overflow the span,
    // which is then taken in halves.
    static double Unit(int size, double from, double to)
    {
        const double span = to - from;
        if (std::isfinite(span))
            return size / span;
        return (size * 0.5) / (to * 0.5 - from * 0.5);
    }
    // (v − origin) · unit. A difference that overflows (corners near both ends of the double range)
    // is taken in halves instead; NaN stays NaN.
    static double Map(double v, double origin, double unit)
    {
        const double difference = v - origin;
        if (std::fabs(difference) <= std::numeric_limits<double>::max()) [[likely]]
            return difference * unit;
        return (v * 0.5 - origin * 0.5) * (unit * 2.0);
    }

    // origin + position / unit, the offset taken in halves where it overflows.
    static double Unmap(double position, double origin, double unit)
    {
        const double offset = position / unit;
        if (std::isfinite(offset)) [[likely]]
            return origin + offset;
        return (origin * 0.5 + position / (unit * 2.0)) * 2.0;
    }

    int width_;
    int height_;
    double originX_ = 0.0;
    double originY_ = 0.0;
    double unitX_ = 1.0;
    double unitY_ = 1.0;
    bool valid_ = true;
    // A shifted coordinate lies on the area when 0 <= s < limit (the size, or -1 under an invalid
    // scale).
    double limitColumn_;
    double limitRow_;
};

} // namespace morvanes
