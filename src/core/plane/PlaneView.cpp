/*
 * Converts between pixels and plane points for one view through a PixelGrid scaled with the
 * imaginary axis negated, so row 0 shows ImagMax. PixelOf rounds continuous coordinates to a pixel
 * and drops those off the picture, while PointAt returns a pixel's centre point. Framed and
 * ZoomedAround build new ranges from pixels through PointAt. DragCorner keeps a rubber band on the
 * picture, and IsResolvable checks each axis separately.
 */
#include "core/plane/PlaneView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace morvanes {

namespace {

// The pixel of a continuous coordinate, if it lies on an axis of `size` pixels.
std::optional<int> PixelIndex(double position, int size)
{
    const double shifted = position + 0.5;
    // The negated test also rejects a NaN position, and it keeps the cast below in range. For
    // example, 3.4 gives pixel 3, 3.6 gives 4, and −0.6 falls off.
    if (!(shifted >= 0.0 && shifted < size))
        return std::nullopt;
    return static_cast<int>(shifted);
}

// A bound moved towards `centre` to 1 / factor of its distance.
double Towards(double centre, double bound, double factor) { return centre + (bound - centre) / factor; }

bool AxisResolvable(double from, double to)
{
    if (!std::isfinite(from) || !std::isfinite(to))
        return false;
    const double span = std::fabs(to - from);
    // Example: bounds 1 and 1 + 1e-14 span 1e-14, below 1e-13 × 1, so the axis is not resolvable.
    return span >= SmallestSpan && span >= RelativeResolution * std::max(std::fabs(from), std::fabs(to));
}

} // namespace

PlaneView::PlaneView(const PlaneRange& range, int width, int height) : range_(range), grid_(width, height)
{
    grid_.SetScale(range.RealMin, -range.ImagMax, range.RealMax, -range.ImagMin);
}

double PlaneView::ColumnOf(double re) const { return grid_.ToColumn(re); }

double PlaneView::RowOf(double im) const { return grid_.ToRow(-im); }

std::optional<Pixel> PlaneView::PixelOf(PlanePoint point) const
{
    const std::optional<int> column = PixelIndex(ColumnOf(point.re), grid_.Width());
    const std::optional<int> row = PixelIndex(RowOf(point.im), grid_.Height());
    if (!column || !row)
        return std::nullopt;
    return Pixel{*column, *row};
}

PlanePoint PlaneView::PointAt(Pixel pixel) const { return {grid_.XAt(pixel.column), -grid_.YAt(pixel.row)}; }

PlaneRange PlaneView::Framed(Pixel corner, Pixel opposite) const
{
    const PlanePoint topLeft = PointAt({std::min(corner.column, opposite.column), std::min(corner.row, opposite.row)});
    const PlanePoint bottomRight =
        PointAt({std::max(corner.column, opposite.column), std::max(corner.row, opposite.row)});
    // Only the top row's point supplies ImagMax, keeping the new view the same way up.
    return {topLeft.re, bottomRight.re, bottomRight.im, topLeft.im};
}

PlaneRange PlaneView::ZoomedAround(Pixel pixel, double factor) const
{
    const PlanePoint centre = PointAt(pixel);
    return {Towards(centre.re, range_.RealMin, factor), Towards(centre.re, range_.RealMax, factor),
            Towards(centre.im, range_.ImagMin, factor), Towards(centre.im, range_.ImagMax, factor)};
}

Pixel DragCorner(Pixel press, Pixel pointer, int width, int height, bool square)
{
    if (!square)
        return {std::clamp(pointer.column, 0, width - 1), std::clamp(pointer.row, 0, height - 1)};
    const int dx = pointer.column - press.column;
    const int dy = pointer.row - press.row;
    const int stepX = dx < 0 ? -1 : 1;
    const int stepY = dy < 0 ? -1 : 1;
    // The pixels left between the pressed pixel and the picture's edge in each direction.
    const int roomX = stepX > 0 ? width - 1 - press.column : press.column;
    const int roomY = stepY > 0 ? height - 1 - press.row : press.row;
    // Example: press (10,10), pointer (4,30) on 100 × 20: room is 10 and 9, so side is
    // min(20,10,9) = 9, giving (1,19). The outer max keeps side from going negative.
    const int side = std::max(0, std::min({std::max(std::abs(dx), std::abs(dy)), roomX, roomY}));
    return {press.column + stepX * side, press.row + stepY * side};
}

bool IsResolvable(const PlaneRange& range)
{
    return AxisResolvable(range.RealMin, range.RealMax) && AxisResolvable(range.ImagMin, range.ImagMax);
}

} // namespace morvanes
