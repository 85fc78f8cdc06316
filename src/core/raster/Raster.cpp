#include "core/raster/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace morvanes {

namespace {

// Continuous pixel coordinates of the centres of the first and last pixel, widened by half a pixel:
// a coordinate c lies on the area when -0.5 <= c < size - 0.5.
bool Inside(double c, int size) { return c >= -0.5 && c < size - 0.5; }

// Rounds a continuous coordinate known to lie on the area to its pixel.
int PixelOf(double c) { return static_cast<int>(c + 0.5); }

// Rounds any finite coordinate to a pixel index clamped to [-1, size]: -1 and size stand for
// "before the first" and "after the last" pixel, so huge values never reach an int conversion.
int ClampedPixelOf(double c, int size)
{
    if (c < -1.0)
        return -1;
    if (c > size)
        return size;
    // c + 1.5 >= 0.5 here, so truncation rounds down like floor (which is a library call on the
    // baseline instruction set).
    return static_cast<int>(c + 1.5) - 1;
}

bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

} // namespace

Raster::Raster(int width, int height, Colour background)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), background_(background),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), background),
      limitColumn_(width_), limitRow_(height_)
{
}

Colour Raster::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return background_;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void Raster::SetScale(double x1, double y1, double x2, double y2)
{
    // W / (x2 − x1); corners of opposite sign near the ends of the double range overflow the span,
    // so it is then taken in halves.
    const auto unit = [](int size, double from, double to) {
        const double span = to - from;
        if (std::isfinite(span))
            return size / span;
        return (size * 0.5) / (to * 0.5 - from * 0.5);
    };
    const double unitX = unit(width_, x1, x2);
    const double unitY = unit(height_, y1, y2);
    // Equal corners give an infinite unit, corners that are not finite a NaN or zero one.
    scaleValid_ = std::isfinite(unitX) && std::isfinite(unitY) && unitX != 0.0 && unitY != 0.0 && std::isfinite(x1) &&
                  std::isfinite(y1);
    limitColumn_ = scaleValid_ ? width_ : -1.0;
    limitRow_ = scaleValid_ ? height_ : -1.0;
    if (!scaleValid_)
        return;
    originX_ = x1;
    originY_ = y1;
    unitX_ = unitX;
    unitY_ = unitY;
}

void Raster::Clear()
{
    std::fill(pixels_.begin(), pixels_.end(), background_);
    currentX_ = 0.0;
    currentY_ = 0.0;
}

void Raster::Line(double c0, double r0, double c1, double r1, Colour colour)
{
    ++work_;
    // The common case first: both ends on the area (which also rules out NaN and infinities).
    if (!(Inside(c0, width_) && Inside(r0, height_) && Inside(c1, width_) && Inside(r1, height_))) {
        if (!Finite(c0, r0) || !Finite(c1, r1))
            return;
        // Liang–Barsky against the area widened by half a pixel. A cut end is placed exactly on the
        // edge that cuts it and its other coordinate follows from the slope, measured from the end
        // on that side: a horizontal line from −1e38 to 1e38 keeps its row exactly, where
        // c0 + t · dc would cancel to nothing.
        const double dc = c1 - c0;
        const double dr = r1 - r0;
        enum class Edge { None, Column, Row };
        double enter = 0.0;
        double leave = 1.0;
        Edge enterEdge = Edge::None;
        Edge leaveEdge = Edge::None;
        double enterAt = 0.0;
        double leaveAt = 0.0;
        // Keeps the part of the segment where p · t <= q; `at` is the edge's coordinate.
        const auto clip = [&](double p, double q, Edge edge, double at) {
            if (p == 0.0)
                return q >= 0.0;
            const double t = q / p;
            if (p < 0.0) {
                if (t > leave)
                    return false;
                if (t > enter) {
                    enter = t;
                    enterEdge = edge;
                    enterAt = at;
                }
            } else {
                if (t < enter)
                    return false;
                if (t < leave) {
                    leave = t;
                    leaveEdge = edge;
                    leaveAt = at;
                }
            }
            return true;
        };
        const double lowC = -0.5;
        const double highC = width_ - 0.5;
        const double lowR = -0.5;
        const double highR = height_ - 0.5;
        if (!clip(-dc, c0 - lowC, Edge::Column, lowC) || !clip(dc, highC - c0, Edge::Column, highC) ||
            !clip(-dr, r0 - lowR, Edge::Row, lowR) || !clip(dr, highR - r0, Edge::Row, highR))
            return;
        if (!(enter <= leave))
            return;
        const auto cut = [&](Edge edge, double at, double c, double r, double& outC, double& outR) {
            if (edge == Edge::Column) {
                outC = at;
                outR = r + (at - c) * (dr / dc);
            } else {
                outR = at;
                outC = c + (at - r) * (dc / dr);
            }
        };
        double nc0 = c0, nr0 = r0, nc1 = c1, nr1 = r1;
        if (enterEdge != Edge::None)
            cut(enterEdge, enterAt, c0, r0, nc0, nr0);
        if (leaveEdge != Edge::None)
            cut(leaveEdge, leaveAt, c1, r1, nc1, nr1);
        if (!Finite(nc0, nr0) || !Finite(nc1, nr1))
            return;
        c0 = std::clamp(nc0, lowC, highC);
        r0 = std::clamp(nr0, lowR, highR);
        c1 = std::clamp(nc1, lowC, highC);
        r1 = std::clamp(nr1, lowR, highR);
    }
    // Both ends are on the area now (the upper edge rounds to the last pixel at most).
    const int x0 = std::min(PixelOf(c0), width_ - 1);
    const int y0 = std::min(PixelOf(r0), height_ - 1);
    const int x1 = std::min(PixelOf(c1), width_ - 1);
    const int y1 = std::min(PixelOf(r1), height_ - 1);

    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);

    // Integer stepping through the buffer; every pixel of the run lies between the two ends.
    const std::ptrdiff_t stepX = x0 < x1 ? 1 : -1;
    const std::ptrdiff_t stepY = y0 < y1 ? width_ : -static_cast<std::ptrdiff_t>(width_);
    Colour* p = pixels_.data() + static_cast<std::ptrdiff_t>(y0) * width_ + x0;
    int error = dx + dy;
    int steps = std::max(dx, -dy);
    work_ += static_cast<std::uint64_t>(steps) + 1;
    for (;;) {
        *p = colour;
        if (steps-- == 0)
            break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            p += stepX;
        }
        if (twice <= dx) {
            error += dx;
            p += stepY;
        }
    }
}

void Raster::DrawCircle(double cx, double cy, double r, Colour colour)
{
    currentX_ = cx;
    currentY_ = cy;
    ++work_;
    if (!scaleValid_)
        return;
    // The radius is in units of the x axis and the circle stays round in pixels.
    const double centreC = ToColumn(cx);
    const double centreR = ToRow(cy);
    const double radius = std::abs(r * unitX_);
    if (!Finite(centreC, centreR) || !std::isfinite(radius))
        return;
    // A circle less than a pixel across is its centre pixel. Deep levels of the circle figure are
    // mostly such circles.
    if (radius < 0.5) {
        if (Inside(centreC, width_) && Inside(centreR, height_))
            Set(PixelOf(centreC), PixelOf(centreR), colour);
        return;
    }
    if (centreC + radius < -0.5 || centreC - radius >= width_ - 0.5 || centreR + radius < -0.5 ||
        centreR - radius >= height_ - 0.5)
        return;

    const auto plot = [&](double c, double rr) {
        if (!Inside(c, width_) || !Inside(rr, height_))
            return;
        const int column = PixelOf(c);
        const int row = PixelOf(rr);
        Set(column, row, colour);
    };
    // sqrt(R² − d²) without forming R², which would overflow for enormous radii.
    const auto half = [radius](double d) { return std::sqrt(std::max(0.0, (radius - d) * (radius + d))); };

    // A circle smaller than a pixel still marks its centre.
    if (radius < 1.0)
        plot(centreC, centreR);

    // The steep octants are sampled once per row, the flat ones once per column, each only over
    // the rows and columns of the area: the outline is 8-connected, and the cost is bounded by the
    // area's size however large the circle is.
    const double reach = radius * std::sqrt(0.5);
    // Visits the pixel lines of one axis (size of them) within reach of the centre's coordinate on
    // that axis and hands each to sample with the outline's half-width there; returns how many
    // lines it looked at.
    const auto across = [&](double centre, int size, auto&& sample) {
        const int first = std::max(0, ClampedPixelOf(centre - reach, size));
        const int last = std::min(size - 1, ClampedPixelOf(centre + reach, size));
        for (int line = first; line <= last; ++line) {
            const double d = line - centre;
            if (std::abs(d) <= reach)
                sample(line, half(d));
        }
        return std::max(0, last - first + 1);
    };
    const int rows = across(centreR, height_, [&](int row, double h) {
        plot(centreC + h, row);
        plot(centreC - h, row);
    });
    const int columns = across(centreC, width_, [&](int column, double h) {
        plot(column, centreR + h);
        plot(column, centreR - h);
    });
    work_ += static_cast<std::uint64_t>(rows + columns);
}

} // namespace morvanes
