#pragma once
// Raster: the pixels of one drawing area, with its user coordinate system and current point.
//
// Figures hand over double-precision user coordinates; the raster maps them to pixels through its
// PixelGrid (nearest pixel, exact to the last digits of a deep view). Everything is clipped before
// any pixel loop starts, so an operation costs no more than its visible part: a line is cut
// to the area first, a circle visits only the rows and columns of the area, and NaN, infinities or
// coordinates of 1e300 are rejected or cut without ever looping over their invisible extent.
//
// Pixels are written straight into a 0xFFRRGGBB buffer (the layout of QImage::Format_RGB32), so
// the Qt widget can show the buffer without a copy.

#include "core/raster/Canvas.h"
#include "core/raster/PixelGrid.h"

#include <cstddef>
#include <cstdint>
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
    bool ScaleValid() const { return grid_.Valid(); }
    const PixelGrid& Grid() const override { return grid_; }

    // A monotonic count of the rows and columns that lines and circles have visited (what their
    // cost is bounded by) and of the pixels Clear has painted.
    std::uint64_t Work() const { return work_; }
    // A monotonic count of the drawing operations: Clear, PlotPoint, DrawLine, DrawLineTo and
    // DrawCircle add one each. Together with Work() it measures what a drawing cost in pixels,
    // whatever the time it took.
    std::uint64_t Operations() const { return operations_; }

    void SetScale(double x1, double y1, double x2, double y2) override;
    void Clear() override;
    // Inline: a complex-plane scan or the automaton plots a pixel every nanosecond or two, so the
    // path carries no bookkeeping beyond the current point and the operation count.
    void PlotPoint(double x, double y, Colour colour) override
    {
        ++operations_;
        currentX_ = x;
        currentY_ = y;
        const double c = grid_.ToColumn(x);
        const double r = grid_.ToRow(y);
        if (grid_.OnArea(c, r))
            Set(PixelGrid::PixelOf(c), PixelGrid::PixelOf(r), colour);
    }

    // Inline for lines within the area that span at most one pixel each way, which is what the
    // deepest levels of the Koch and dragon curves draw by the million: such a line is its two end
    // pixels. Anything else goes on to the clipping and stepping of Line(), which rounds its ends
    // the same way.
    void DrawLine(double x1, double y1, double x2, double y2, Colour colour) override
    {
        ++operations_;
        currentX_ = x2;
        currentY_ = y2;
        const double c0 = grid_.ToColumn(x1);
        const double r0 = grid_.ToRow(y1);
        const double c1 = grid_.ToColumn(x2);
        const double r1 = grid_.ToRow(y2);
        if (grid_.OnArea(c0, r0) && grid_.OnArea(c1, r1)) {
            const int x0 = PixelGrid::PixelOf(c0);
            const int y0 = PixelGrid::PixelOf(r0);
            const int xEnd = PixelGrid::PixelOf(c1);
            const int yEnd = PixelGrid::PixelOf(r1);
            if (static_cast<unsigned>(xEnd - x0 + 1) <= 2u && static_cast<unsigned>(yEnd - y0 + 1) <= 2u) {
                Set(x0, y0, colour);
                Set(xEnd, yEnd, colour);
                return;
            }
        }
        if (grid_.Valid())
            Line(c0, r0, c1, r1, colour);
    }
    void DrawLineTo(double x, double y, Colour colour) override { DrawLine(currentX_, currentY_, x, y, colour); }
    void DrawCircle(double cx, double cy, double r, Colour colour) override;

    // Paints the pixel in column `column` of row `row`, a pixel whose colour was worked out elsewhere
    // (a band of a plane picture computed on worker threads): one operation, the current point stays.
    // Pixels off the area are left alone.
    void PutPixel(int column, int row, Colour colour)
    {
        ++operations_;
        if (column >= 0 && column < width_ && row >= 0 && row < height_)
            Set(column, row, colour);
    }

    // Paints pixel columns [first, end) of rows [0, rows) from a picture of palette indices (one byte
    // a pixel, `stride` bytes a row, its column 0 this raster's): a pixel of any index but 0 in
    // colours[index], one operation each as PutPixel; index 0 leaves the pixel as it is. The part
    // off the raster is left out.
    void PutIndexed(const std::uint8_t* indices, std::size_t stride, int rows, int first, int end,
                    const Colour (&colours)[256]);

private:
    void Line(double c0, double r0, double c1, double r1, Colour colour);
    void Set(int column, int row, Colour colour)
    {
        pixels_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(column)] =
            colour;
    }
    int width_;
    int height_;
    Colour background_;
    std::vector<Colour> pixels_;
    PixelGrid grid_;

    double currentX_ = 0.0;
    double currentY_ = 0.0;

    std::uint64_t work_ = 0;
    std::uint64_t operations_ = 0;
};

} // namespace morvanes
