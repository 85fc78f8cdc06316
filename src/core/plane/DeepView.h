#pragma once
// Exploring the Mandelbrot and filled-Julia pictures past the depth double precision resolves.
//
// A plane window keeps every value twice: the doubles its counting loop draws from (PlaneRange,
// exactly as before) and the exact values beside them (DeepRange), which hold every digit typed or
// computed. A view is drawn with the doubles as long as they show it (DrawsInDoubles), so every
// picture double precision resolves stays the picture of the scan's grid; past that the picture is
// drawn with DeepPlane on its grid of one point per pixel.
//
// The deep grid. On a picture of width × height pixels, pixel (i, j) shows the point
//     RealMin + i·(RealMax − RealMin) / width,  ImagMax − j·(ImagMax − ImagMin) / height,
// the point DeepPlane counts for it. Zooming in a deep view keeps that point on its pixel (the
// wheel) or makes the points of a dragged rectangle's corner pixels the new bounds (a drag), as the
// double views do with their pixels' points.
//
// Digits. The bounds of a view computed by a zoom are rounded to TrimBits bits below the new
// view's pixel spacing and kept as the shortest decimal text that reads back as that: short enough
// to show in a field, 2^−24 of a pixel from the exact result, so no pixel moves.

#include "core/plane/DeepNumber.h"
#include "core/plane/PlaneRange.h"
#include "core/plane/PlaneView.h"

#include <cstddef>
#include <deque>
#include <optional>

namespace morvanes {

bool operator==(const DeepRange& a, const DeepRange& b);

// A view with its doubles and its exact bounds.
struct ExactView {
    PlaneRange Doubles;
    DeepRange Exact;

    friend bool operator==(const ExactView&, const ExactView&) = default;
};

// The view of four doubles, its exact bounds the doubles themselves.
ExactView ExactOf(const PlaneRange& doubles);
// The nearest doubles of the exact bounds (saturated as DeepNumber::ToDouble does).
PlaneRange DoublesOf(const DeepRange& exact);

// How far, in pixels, an exact bound may lie from its double for the doubles to draw the view.
constexpr double DoubleBoundTolerance = 1.0 / 1024.0;
// Views with a bound of magnitude 2^DeepBoundExponent or more are drawn with their doubles, as
// before: the figures lie within radius 2, every point beyond escapes at the first pass, and the
// deep drawing is for exploring them, not for views far out (or beyond the range of doubles).
constexpr int DeepBoundExponent = 16;

// Whether the doubles draw the view: they are IsResolvable, the counting loop over them gives every
// pixel column and row a point where the view is narrower than 1e-10 of its coordinates
// (`doublesCoverEveryPixel`: near the end of double precision its steps drift off the pixels and
// leave lines of pixels without one), and every exact bound lies
// within DoubleBoundTolerance of a pixel (of the picture's GridSteps) of its double; or some bound is
// too large for a deep view (see DeepBoundExponent).
bool DrawsInDoubles(const ExactView& view, bool doublesCoverEveryPixel = true);

// Whether DeepPlane can give every pixel of a width × height picture of `range` a point of its own:
// the bounds differ on both axes, lie below 2^DeepBoundExponent, and the precision DeepPlane needs
// (112 bits below the pixel spacing) is within MaxDeepPrecisionBits. A 405-pixel view about 1
// wide can go about 1e-30000 deep.
bool DeepResolvable(const DeepRange& range, int width, int height);

// Whether the exact bounds differ on both axes (a deep drawing has something to count).
bool DeepScannable(const DeepRange& range);

struct DeepPoint {
    DeepNumber re;
    DeepNumber im;
};

// The point of pixel (column, row) on the deep grid (see above), at full precision.
DeepPoint DeepPointAt(const DeepRange& range, int width, int height, Pixel pixel);

// The view whose bounds are the real parts of the left and right corner and the imaginary parts of
// the bottom and top corner (as PlaneView::Framed), trimmed.
DeepRange DeepFramed(const DeepPoint& corner, Pixel cornerPixel, const DeepPoint& opposite, Pixel oppositePixel,
                     int width, int height);

// The view 2^steps times deeper around `centre`: every bound moves towards the centre to 2^−steps of
// its distance (exactly), then trimmed for a width × height picture.
DeepRange DeepZoomedAround(const DeepRange& range, const DeepPoint& centre, int steps, int width, int height);

constexpr int TrimBits = 24;

// Every bound rounded to TrimBits bits below the pixel spacing of its axis on a width × height
// picture, as its shortest decimal text reads. An axis with equal bounds is left as it is.
DeepRange Trimmed(const DeepRange& range, int width, int height);

// `value` rounded to TrimBits bits below `spacing` (a positive number), as the shortest decimal
// text that reads back as that.
DeepNumber TrimmedTo(const DeepNumber& value, const DeepNumber& spacing);

// The text that shows a value in a field: the shortest text of the double when the value is that
// double, otherwise the shortest text that reads back as the exact value.
std::string ExactText(const DeepNumber& value, double nearest);

// The views a window's picture has shown, for "Back": as ViewHistory, with exact views.
using ExactViewHistory = BasicViewHistory<ExactView>;

} // namespace morvanes
