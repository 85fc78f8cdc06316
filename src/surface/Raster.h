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
// the Qt widget can show the buffer without a copy. The raster also keeps the bounding box of what
// changed since the last TakeDirty() and a count of work done, from which the widget decides when to
// push the picture to the screen.

#include "surface/Canvas.h"

#include <cstdint>
#include <vector>

namespace morvanes {

// A rectangle of pixels, inclusive bounds; empty when right < left.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool Empty() const { return right < left || bottom < top; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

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

    // The pixels changed since the last call, and forget them.
    PixelRect TakeDirty();
    // A monotonic count of work done (operations plus pixels written).
    std::uint64_t Work() const { return work_; }

    void SetScale(float x1, float y1, float x2, float y2) override;
    void Clear() override;
    void PlotPoint(float x, float y, Colour colour) override;
    void DrawLine(float x1, float y1, float x2, float y2, Colour colour) override;
    void DrawLineTo(float x, float y, Colour colour) override;
    void DrawCircle(float cx, float cy, float r, Colour colour) override;

private:
    double ToColumn(float x) const { return (static_cast<double>(x) - originX_) * unitX_; }
    double ToRow(float y) const { return (static_cast<double>(y) - originY_) * unitY_; }
    void Line(double c0, double r0, double c1, double r1, Colour colour);
    void Set(int column, int row, Colour colour);
    void Touch(int left, int top, int right, int bottom);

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

    float currentX_ = 0.0f;
    float currentY_ = 0.0f;

    PixelRect dirty_;
    std::uint64_t work_ = 0;
};

} // namespace morvanes
