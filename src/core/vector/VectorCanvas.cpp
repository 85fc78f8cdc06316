#include "core/vector/VectorCanvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace morvanes {

namespace {

// Cuts the segment a–b to the box [low, highX] × [low, highY] (Liang–Barsky); false when nothing of
// it is inside. Ends inside the box are left exactly as they are; a cut end takes the edge it was
// cut at as its coordinate on that axis, so ends near the limits of the double range, whose
// difference loses every digit of the box, still cut to the right place on that axis.
bool CutToBox(VectorPoint& a, VectorPoint& b, double low, double highX, double highY)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    struct Cut {
        double t;
        bool onX; // cut at an edge x = edge, else y = edge
        double edge;
    };
    Cut enter{0.0, false, 0.0};
    Cut leave{1.0, false, 0.0};
    // The edge where p·t <= q stops holding.
    const auto edge = [&](double p, double q, bool onX, double at) {
        if (p == 0.0)
            return q >= 0.0;
        const double t = q / p;
        if (p < 0.0 && t > enter.t)
            enter = {t, onX, at};
        else if (p > 0.0 && t < leave.t)
            leave = {t, onX, at};
        return enter.t <= leave.t;
    };
    if (!(edge(-dx, a.x - low, true, low) && edge(dx, highX - a.x, true, highX) && edge(-dy, a.y - low, false, low) &&
          edge(dy, highY - a.y, false, highY)))
        return false;
    const VectorPoint from = a;
    const auto at = [&](const Cut& cut) {
        VectorPoint point{std::clamp(from.x + cut.t * dx, low, highX), std::clamp(from.y + cut.t * dy, low, highY)};
        (cut.onX ? point.x : point.y) = cut.edge;
        return point;
    };
    if (enter.t > 0.0)
        a = at(enter);
    if (leave.t < 1.0)
        b = at(leave);
    return true;
}

} // namespace

std::size_t VectorPicture::Elements() const
{
    std::size_t elements = 0;
    for (const VectorShape& shape : shapes)
        elements += shape.kind == ShapeKind::Polyline ? shape.count - 1 : 1;
    return elements;
}

VectorCanvas::VectorCanvas(int width, int height, Colour background, std::size_t limit)
    : grid_(width, height), limit_(limit)
{
    picture_.width = grid_.Width();
    picture_.height = grid_.Height();
    picture_.background = background;
}

void VectorCanvas::SetScale(double x1, double y1, double x2, double y2)
{
    grid_.SetScale(x1, y1, x2, y2);
    open_ = false;
}

void VectorCanvas::Clear()
{
    picture_.shapes.clear();
    picture_.points.clear();
    elements_ = 0;
    overflowed_ = false;
    open_ = false;
    currentX_ = 0.0;
    currentY_ = 0.0;
}

VectorPicture VectorCanvas::TakePicture()
{
    VectorPicture taken = std::move(picture_);
    picture_ = VectorPicture{taken.width, taken.height, taken.background, {}, {}};
    elements_ = 0;
    open_ = false;
    return taken;
}

bool VectorCanvas::Count()
{
    if (overflowed_)
        return false;
    if (elements_ >= limit_) {
        overflowed_ = true;
        open_ = false;
        // Gives the memory back, not just the elements.
        std::vector<VectorShape>().swap(picture_.shapes);
        std::vector<VectorPoint>().swap(picture_.points);
        throw VectorLimitReached();
    }
    ++elements_;
    return true;
}

void VectorCanvas::Square(double column, double row, Colour colour)
{
    if (!grid_.OnArea(column, row) || !Count())
        return;
    VectorShape square;
    square.kind = ShapeKind::Square;
    square.colour = colour;
    square.x = PixelGrid::PixelOf(column);
    square.y = PixelGrid::PixelOf(row);
    picture_.shapes.push_back(square);
    // A square of another colour lies over the last polyline: a line drawn later starts afresh.
    if (open_ && picture_.shapes[picture_.shapes.size() - 2].colour != colour)
        open_ = false;
}

void VectorCanvas::PlotPoint(double x, double y, Colour colour)
{
    currentX_ = x;
    currentY_ = y;
    if (grid_.Valid())
        Square(grid_.ToColumn(x), grid_.ToRow(y), colour);
}

void VectorCanvas::Segment(VectorPoint from, VectorPoint to, Colour colour)
{
    if (!(std::isfinite(from.x) && std::isfinite(from.y) && std::isfinite(to.x) && std::isfinite(to.y)))
        return;
    // A margin of a pixel round the area keeps the stroke of a line along its edge.
    if (!CutToBox(from, to, -1.0, picture_.width + 1.0, picture_.height + 1.0) || !Count())
        return;
    if (open_ && picture_.shapes.back().colour == colour && picture_.points.back() == from) {
        picture_.points.push_back(to);
        ++picture_.shapes[lastPolyline_].count;
        return;
    }
    VectorShape line;
    line.kind = ShapeKind::Polyline;
    line.colour = colour;
    line.first = picture_.points.size();
    line.count = 2;
    picture_.points.push_back(from);
    picture_.points.push_back(to);
    lastPolyline_ = picture_.shapes.size();
    picture_.shapes.push_back(line);
    open_ = true;
}

void VectorCanvas::DrawLine(double x1, double y1, double x2, double y2, Colour colour)
{
    currentX_ = x2;
    currentY_ = y2;
    if (!grid_.Valid())
        return;
    Segment({grid_.ToColumn(x1) + 0.5, grid_.ToRow(y1) + 0.5}, {grid_.ToColumn(x2) + 0.5, grid_.ToRow(y2) + 0.5},
            colour);
}

void VectorCanvas::DrawLineTo(double x, double y, Colour colour) { DrawLine(currentX_, currentY_, x, y, colour); }

void VectorCanvas::DrawCircle(double cx, double cy, double r, Colour colour)
{
    currentX_ = cx;
    currentY_ = cy;
    if (!grid_.Valid())
        return;
    const double column = grid_.ToColumn(cx);
    const double row = grid_.ToRow(cy);
    const double radius = std::fabs(r * grid_.UnitX());
    if (!(std::isfinite(column) && std::isfinite(row) && std::isfinite(radius)))
        return;
    if (radius < 0.5) {
        Square(column, row, colour);
        return;
    }
    const double width = picture_.width;
    const double height = picture_.height;
    // Off the area: the outline passes no pixel of it.
    if (column + radius < -1.0 || column - radius > width || row + radius < -1.0 || row - radius > height)
        return;
    // Round the area: every corner lies more than a pixel inside the outline.
    const auto inside = [&](double c, double rw) { return std::hypot(c - column, rw - row) < radius - 1.0; };
    if (inside(-0.5, -0.5) && inside(width - 0.5, -0.5) && inside(-0.5, height - 0.5) &&
        inside(width - 0.5, height - 0.5))
        return;
    if (!Count())
        return;
    VectorShape circle;
    circle.kind = ShapeKind::Circle;
    circle.colour = colour;
    circle.x = column + 0.5;
    circle.y = row + 0.5;
    circle.radius = radius;
    picture_.shapes.push_back(circle);
    if (open_ && picture_.shapes[picture_.shapes.size() - 2].colour != colour)
        open_ = false;
}

} // namespace morvanes
