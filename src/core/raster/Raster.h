#pragma once
// Raster: the pixels of one drawing area, with its user coordinate system and current point.
//
// Figures hand over single-precision user coordinates; the raster maps them to continuous pixel
// coordinates in double precision, column = (x − x1) · W / (x2 − x1), and rounds to the nearest
// pixel (pixel i covers [i − 0.5, i + 0.5)). Everything is clipped before any pixel loop starts,
// so an operation costs no more than its visible part: a line is cut to the area first, a circle
// visits only the rows and columns of the area, and NaN, infinities or coordinates of 1e38 are
// rejected or cut without ever looping over their invisible extent.
//
// Pixels are written straight into a 0xFFRRGGBB buffer (the layout of QImage::Format_RGB32), so
// the Qt widget can show the buffer without a copy.

#include "core/raster/Canvas.h"

#include <algorithm>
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

    float CurrentX() const { return currentX_; }
    float CurrentY() const { return currentY_; }
    // False after a SetScale whose corners coincide on an axis (or are not finite): nothing is
    // drawn until the next valid SetScale.
    bool ScaleValid() const { return scaleValid_; }

    // A monotonic count of the rows and columns that lines and circles have visited: what their
    // cost is bounded by.
    std::uint64_t Work() const { return work_; }

    void SetScale(float x1, float y1, float x2, float y2) override;
    void Clear() override;
    // Inline: a complex-plane scan or the automaton plots a pixel every nanosecond or two, so the
    // path carries no bookkeeping beyond the current point.
    void PlotPoint(float x, float y, Colour colour) override
    {
        currentX_ = x;
        currentY_ = y;
        const double c = Shifted(x, unitX_, shiftX_);
        const double r = Shifted(y, unitY_, shiftY_);
        // Under an invalid scale the limits are negative, so nothing passes; NaN never passes.
        if (!(c >= 0.0 && c < limitColumn_ && r >= 0.0 && r < limitRow_))
            return;
        Set(static_cast<int>(c), static_cast<int>(r), colour);
    }

    // Inline for lines within the area that span at most one pixel each way, which is what the
    // deepest levels of the Koch and dragon curves draw by the million; anything else goes on to
    // the clipping and stepping of Line().
    void DrawLine(float x1, float y1, float x2, float y2, Colour colour) override
    {
        currentX_ = x2;
        currentY_ = y2;
        const double c0 = Shifted(x1, unitX_, shiftX_);
        const double r0 = Shifted(y1, unitY_, shiftY_);
        const double c1 = Shifted(x2, unitX_, shiftX_);
        const double r1 = Shifted(y2, unitY_, shiftY_);
        if (c0 >= 0.0 && c0 < limitColumn_ && r0 >= 0.0 && r0 < limitRow_ && c1 >= 0.0 && c1 < limitColumn_ &&
            r1 >= 0.0 && r1 < limitRow_) {
            const int x0 = static_cast<int>(c0);
            const int y0 = static_cast<int>(r0);
            const int xEnd = static_cast<int>(c1);
            const int yEnd = static_cast<int>(r1);
            if (static_cast<unsigned>(xEnd - x0 + 1) <= 2u && static_cast<unsigned>(yEnd - y0 + 1) <= 2u) {
                Set(x0, y0, colour);
                Set(xEnd, yEnd, colour);
                return;
            }
        }
        if (scaleValid_)
            Line(ToColumn(x1), ToRow(y1), ToColumn(x2), ToRow(y2), colour);
    }
    void DrawLineTo(float x, float y, Colour colour) override { DrawLine(currentX_, currentY_, x, y, colour); }
    void DrawCircle(float cx, float cy, float r, Colour colour) override;

private:
    // Continuous pixel coordinates, exact to the last bit of the difference from the corner: what
    // clipping and circles work with.
    double ToColumn(float x) const { return (static_cast<double>(x) - originX_) * unitX_; }
    double ToRow(float y) const { return (static_cast<double>(y) - originY_) * unitY_; }
    // The same plus half a pixel, with the corner folded into the shift: one multiply and one add,
    // and truncation then rounds. Coordinates are floats, so a visible point's product stays below
    // 2^24 pixels and the folding costs less than a millionth of a pixel.
    static double Shifted(float v, double unit, double shift) { return static_cast<double>(v) * unit + shift; }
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
    double shiftX_ = 0.5; // 0.5 − originX_ · unitX_
    double shiftY_ = 0.5;
    bool scaleValid_ = true;
    // A shifted coordinate lies on the area when 0 <= s < limit (the size, or -1 under an invalid
    // scale).
    double limitColumn_;
    double limitRow_;

    float currentX_ = 0.0f;
    float currentY_ = 0.0f;

    std::uint64_t work_ = 0;
};

} // namespace morvanes
