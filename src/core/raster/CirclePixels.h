#pragma once
// The pixels of a circle's outline, as the raster draws them: the one rule shared by the raster and
// by the circle figure, which stamps many small circles at once and must hit the same pixels.
//
// A circle less than a pixel across (radius under half a pixel) is its centre pixel. Otherwise the
// steep octants are sampled once per row and the flat ones once per column, each only over the rows
// and columns of the area, and every sample rounds to its nearest pixel; a circle under a pixel in
// radius also marks its centre. The outline is 8-connected, and the cost is bounded by the area's
// size however large the circle is.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace morvanes {

namespace detail {

// Rounds any finite coordinate to a pixel index clamped to [-1, size]: -1 and size stand for
// "before the first" and "after the last" pixel, so huge values never reach an int conversion.
inline int ClampedPixelOf(double c, int size)
{
    if (c < -1.0)
        return -1;
    if (c > size)
        return size;
    // c + 1.5 >= 0.5 here, so truncation rounds down like floor.
    return static_cast<int>(c + 1.5) - 1;
}

inline bool Inside(double c, int size) { return c >= -0.5 && c < size - 0.5; }

} // namespace detail

// Calls visit(column, row) for every pixel of the outline of the circle with centre (centreC,
// centreR) and radius `radius` (continuous pixel units, radius >= 0, all finite) that lies in
// [0, width) × [0, height); a pixel may be visited twice. Returns the rows and columns looked at.
template <class Visit>
std::uint64_t ForEachCirclePixel(double centreC, double centreR, double radius, int width, int height, Visit&& visit)
{
    const auto plot = [&](double c, double r) {
        if (detail::Inside(c, width) && detail::Inside(r, height))
            visit(static_cast<int>(c + 0.5), static_cast<int>(r + 0.5));
    };
    if (radius < 0.5) {
        plot(centreC, centreR);
        return 0;
    }
    if (centreC + radius < -0.5 || centreC - radius >= width - 0.5 || centreR + radius < -0.5 ||
        centreR - radius >= height - 0.5)
        return 0;
    // sqrt(R² − d²) without forming R², which would overflow for enormous radii.
    const auto half = [radius](double d) { return std::sqrt(std::max(0.0, (radius - d) * (radius + d))); };

    if (radius < 1.0)
        plot(centreC, centreR);

    const double reach = radius * std::sqrt(0.5);
    // Visits the pixel lines of one axis (size of them) within reach of the centre's coordinate on
    // that axis and hands each to sample with the outline's half-width there; returns how many
    // lines it looked at.
    const auto across = [&](double centre, int size, auto&& sample) {
        const int first = std::max(0, detail::ClampedPixelOf(centre - reach, size));
        const int last = std::min(size - 1, detail::ClampedPixelOf(centre + reach, size));
        for (int line = first; line <= last; ++line) {
            const double d = line - centre;
            if (std::abs(d) <= reach)
                sample(line, half(d));
        }
        return std::max(0, last - first + 1);
    };
    const int rows = across(centreR, height, [&](int row, double h) {
        plot(centreC + h, row);
        plot(centreC - h, row);
    });
    const int columns = across(centreC, width, [&](int column, double h) {
        plot(column, centreR + h);
        plot(column, centreR - h);
    });
    return static_cast<std::uint64_t>(rows + columns);
}

// Whether ForEachCirclePixel visits pixel (column, row) of the area for that circle: the same
// samples, taken only on the pixel's own row and column.
inline bool CircleInksPixel(double centreC, double centreR, double radius, int width, int height, int column, int row)
{
    if (column < 0 || column >= width || row < 0 || row >= height)
        return false;
    const auto at = [&](double c, double r) {
        return detail::Inside(c, width) && detail::Inside(r, height) && static_cast<int>(c + 0.5) == column &&
            static_cast<int>(r + 0.5) == row;
    };
    if (radius < 0.5)
        return at(centreC, centreR);
    if (centreC + radius < -0.5 || centreC - radius >= width - 0.5 || centreR + radius < -0.5 ||
        centreR - radius >= height - 0.5)
        return false;
    const auto half = [radius](double d) { return std::sqrt(std::max(0.0, (radius - d) * (radius + d))); };
    if (radius < 1.0 && at(centreC, centreR))
        return true;
    const double reach = radius * std::sqrt(0.5);
    // The samples on the pixel's row (the steep octants), then on its column (the flat ones).
    const double dr = row - centreR;
    if (std::abs(dr) <= reach) {
        const double h = half(dr);
        if (at(centreC + h, row) || at(centreC - h, row))
            return true;
    }
    const double dc = column - centreC;
    if (std::abs(dc) <= reach) {
        const double h = half(dc);
        if (at(column, centreR + h) || at(column, centreR - h))
            return true;
    }
    return false;
}

} // namespace morvanes
