#pragma once
// VectorCanvas: a canvas that keeps a drawing as shapes instead of pixels, for a picture written as
// an SVG drawing. It maps user coordinates through the same PixelGrid as the raster, so every shape
// lands where the raster would put its pixels, and keeps them in picture coordinates: the picture
// is W × H units, pixel (i, j) the unit square [i, i + 1) × [j, j + 1), so a continuous pixel
// position c is the picture coordinate c + 0.5.
//
// What it keeps:
// - a point as the square of the pixel it rounds to (a point off the area is dropped);
// - a line as one segment of a polyline: a line that starts where the last one of the same colour
//   ended (DrawLineTo, or a DrawLine from that very point) extends it, anything else starts a new
//   polyline. A line with an end far off the area is cut to the area first;
// - a circle as a circle of the same centre and radius (the radius in pixels of the x axis); a
//   circle under half a pixel in radius, which the raster draws as its centre pixel, as that
//   square. A circle that cannot show (off the area, or round it without touching it) is dropped.
// Clear forgets every shape. Each point, segment and circle kept counts as one element; once the
// count would pass the limit the canvas stops keeping anything, frees what it kept, says so
// (Overflowed) and throws VectorLimitReached out of the drawing call, which ends the figure's walk
// then and there: a drawing of a hundred million lines costs neither memory nor time here. Draw
// through DrawVector, which catches it.

#include "core/raster/Canvas.h"
#include "core/raster/PixelGrid.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

namespace morvanes {

// The most elements a vector picture holds; a figure with more is written as pixels only.
inline constexpr std::size_t VectorElementLimit = 2'000'000;

struct VectorPoint {
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const VectorPoint&, const VectorPoint&) = default;
};

enum class ShapeKind { Square, Polyline, Circle };

// One shape in picture coordinates. A square is the unit square at (x, y) = its top-left corner; a
// polyline runs through points[first, first + count) of the picture's point list; a circle has its
// centre at (x, y) and radius `radius`.
struct VectorShape {
    ShapeKind kind = ShapeKind::Square;
    Colour colour = 0;
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
    std::size_t first = 0;
    std::size_t count = 0;
};

// A finished drawing: its size in pixels, its background and its shapes in drawing order.
struct VectorPicture {
    int width = 0;
    int height = 0;
    Colour background = 0;
    std::vector<VectorShape> shapes;
    std::vector<VectorPoint> points; // the polylines' points

    // The elements the picture holds: squares, circles and polyline segments.
    std::size_t Elements() const;
};

// Thrown by a vector canvas at the first element past its limit.
struct VectorLimitReached : std::exception {
    const char* what() const noexcept override { return "too many elements for a vector picture"; }
};

class VectorCanvas final : public Canvas {
public:
    VectorCanvas(int width, int height, Colour background, std::size_t limit = VectorElementLimit);

    void SetScale(double x1, double y1, double x2, double y2) override;
    void Clear() override;
    void PlotPoint(double x, double y, Colour colour) override;
    void DrawLine(double x1, double y1, double x2, double y2, Colour colour) override;
    void DrawLineTo(double x, double y, Colour colour) override;
    void DrawCircle(double cx, double cy, double r, Colour colour) override;
    const PixelGrid& Grid() const override { return grid_; }

    // Whether the drawing had more elements than the limit; what was kept is then gone.
    bool Overflowed() const { return overflowed_; }
    // The elements kept so far.
    std::size_t Elements() const { return elements_; }
    const VectorPicture& Picture() const { return picture_; }
    // Hands the picture over (empty of shapes when the drawing overflowed).
    VectorPicture TakePicture();

private:
    // Counts one more element; false (and everything dropped) when that passes the limit.
    bool Count();
    void Square(double column, double row, Colour colour);
    // A segment between two picture positions, joined to the last polyline when it starts at its end.
    void Segment(VectorPoint from, VectorPoint to, Colour colour);

    PixelGrid grid_;
    VectorPicture picture_;
    std::size_t limit_;
    std::size_t elements_ = 0;
    bool overflowed_ = false;
    double currentX_ = 0.0;
    double currentY_ = 0.0;
    // Whether a line may extend the last polyline (no shape of another colour was kept since).
    bool open_ = false;
    std::size_t lastPolyline_ = 0;
};

// Runs draw(canvas) to its end or until the canvas passes its limit; true when the whole drawing
// was kept.
template <class Draw>
bool DrawVector(VectorCanvas& canvas, Draw&& draw)
{
    try {
        draw(canvas);
    } catch (const VectorLimitReached&) {
        return false;
    }
    return !canvas.Overflowed();
}

} // namespace morvanes
