#include "core/plane/DeepView.h"

#include "core/text/ShortestText.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace morvanes {

namespace {

// DeepPlane's precision: this many bits below the pixel spacing.
constexpr int DeepPlaneSpareBits = 112;

DeepNumber Abs(const DeepNumber& x) { return x.Sign() < 0 ? -x : x; }

// x · numerator / denominator, with 64 bits beyond x's precision.
DeepNumber Fraction(const DeepNumber& x, long numerator, long denominator)
{
    mpfr_t result;
    mpfr_init2(result, std::min(x.PrecisionBits() + 64, MaxDeepPrecisionBits));
    mpfr_mul_si(result, x.Get(), numerator, MPFR_RNDN);
    mpfr_div_si(result, result, denominator, MPFR_RNDN);
    DeepNumber value = DeepNumber::FromMpfr(result);
    mpfr_clear(result);
    return value;
}

// x · 2^exponent, exactly.
DeepNumber TimesPowerOfTwo(const DeepNumber& x, int exponent)
{
    mpfr_t result;
    mpfr_init2(result, x.PrecisionBits());
    mpfr_mul_2si(result, x.Get(), exponent, MPFR_RNDN);
    DeepNumber value = DeepNumber::FromMpfr(result);
    mpfr_clear(result);
    return value;
}

bool TooLarge(const DeepNumber& x) { return !x.IsZero() && x.Exponent() > DeepBoundExponent; }

bool AnyTooLarge(const DeepRange& range)
{
    return TooLarge(range.RealMin) || TooLarge(range.RealMax) || TooLarge(range.ImagMin) || TooLarge(range.ImagMax);
}

// Whether both exact bounds of an axis lie within DoubleBoundTolerance of a pixel of their doubles.
bool AxisNearDoubles(const DeepNumber& min, const DeepNumber& max, double doubleMin, double doubleMax)
{
    const DeepNumber span = Abs(max - min);
    // |exact − double| · GridSteps / tolerance must stay within the span.
    const DeepNumber scale(GridSteps / DoubleBoundTolerance);
    return Abs(min - DeepNumber(doubleMin)) * scale <= span && Abs(max - DeepNumber(doubleMax)) * scale <= span;
}

// The pixel spacing of an axis on a picture `pixels` wide (0 for equal bounds).
DeepNumber Spacing(const DeepNumber& min, const DeepNumber& max, int pixels)
{
    return Fraction(Abs(max - min), 1, pixels);
}

} // namespace

bool operator==(const DeepRange& a, const DeepRange& b)
{
    return a.RealMin == b.RealMin && a.RealMax == b.RealMax && a.ImagMin == b.ImagMin && a.ImagMax == b.ImagMax;
}

ExactView ExactOf(const PlaneRange& doubles)
{
    return {doubles,
            {DeepNumber(doubles.RealMin), DeepNumber(doubles.RealMax), DeepNumber(doubles.ImagMin),
             DeepNumber(doubles.ImagMax)}};
}

PlaneRange DoublesOf(const DeepRange& exact)
{
    return {exact.RealMin.ToDouble(), exact.RealMax.ToDouble(), exact.ImagMin.ToDouble(), exact.ImagMax.ToDouble()};
}

namespace {

// Whether an axis of the view spans less than DriftSpan of its larger bound's magnitude: where the
// counting loop's steps can drift by a pixel (wider views with a pixel line left out, as the filled
// Julia set's standard view leaves its top row, are drawn as they always were).
bool NearResolutionLimit(const PlaneRange& range)
{
    constexpr double DriftSpan = 1e-10;
    const auto near = [](double min, double max) {
        return std::abs(max - min) < DriftSpan * std::max(std::abs(min), std::abs(max));
    };
    return near(range.RealMin, range.RealMax) || near(range.ImagMin, range.ImagMax);
}

} // namespace

bool DrawsInDoubles(const ExactView& view, bool doublesCoverEveryPixel)
{
    if (AnyTooLarge(view.Exact))
        return true;
    if (!IsResolvable(view.Doubles) || (!doublesCoverEveryPixel && NearResolutionLimit(view.Doubles)))
        return false;
    return AxisNearDoubles(view.Exact.RealMin, view.Exact.RealMax, view.Doubles.RealMin, view.Doubles.RealMax) &&
        AxisNearDoubles(view.Exact.ImagMin, view.Exact.ImagMax, view.Doubles.ImagMin, view.Doubles.ImagMax);
}

bool DeepScannable(const DeepRange& range) { return range.RealMin != range.RealMax && range.ImagMin != range.ImagMax; }

bool DeepResolvable(const DeepRange& range, int width, int height)
{
    if (!DeepScannable(range) || AnyTooLarge(range) || width < 1 || height < 1)
        return false;
    // The largest magnitude among the bounds and 2, as a binary exponent (2 has exponent 2).
    std::int64_t top = 2;
    for (const DeepNumber* bound : {&range.RealMin, &range.RealMax, &range.ImagMin, &range.ImagMax})
        if (!bound->IsZero())
            top = std::max(top, bound->Exponent());
    // A pixel spacing span / pixels is at least 2^(exponent of span − 1 − bit width of pixels).
    const auto spacing = [](const DeepNumber& min, const DeepNumber& max, int pixels) {
        return (max - min).Exponent() - 1 - std::bit_width(static_cast<unsigned>(pixels));
    };
    const std::int64_t finest =
        std::min(spacing(range.RealMin, range.RealMax, width), spacing(range.ImagMin, range.ImagMax, height));
    return DeepPlaneSpareBits + (top - finest) <= MaxDeepPrecisionBits;
}

DeepPoint DeepPointAt(const DeepRange& range, int width, int height, Pixel pixel)
{
    return {range.RealMin + Fraction(range.RealMax - range.RealMin, pixel.column, width),
            range.ImagMax - Fraction(range.ImagMax - range.ImagMin, pixel.row, height)};
}

DeepRange DeepFramed(const DeepPoint& corner, Pixel cornerPixel, const DeepPoint& opposite, Pixel oppositePixel,
                     int width, int height)
{
    const bool cornerLeft = cornerPixel.column <= oppositePixel.column;
    const bool cornerTop = cornerPixel.row <= oppositePixel.row;
    const DeepPoint& left = cornerLeft ? corner : opposite;
    const DeepPoint& right = cornerLeft ? opposite : corner;
    const DeepPoint& top = cornerTop ? corner : opposite;
    const DeepPoint& bottom = cornerTop ? opposite : corner;
    return Trimmed({left.re, right.re, bottom.im, top.im}, width, height);
}

DeepRange DeepZoomedAround(const DeepRange& range, const DeepPoint& centre, int steps, int width, int height)
{
    const auto towards = [steps](const DeepNumber& point, const DeepNumber& bound) {
        return point + TimesPowerOfTwo(bound - point, -steps);
    };
    return Trimmed({towards(centre.re, range.RealMin), towards(centre.re, range.RealMax),
                    towards(centre.im, range.ImagMin), towards(centre.im, range.ImagMax)},
                   width, height);
}

DeepNumber TrimmedTo(const DeepNumber& value, const DeepNumber& spacing)
{
    if (value.IsZero() || spacing.IsZero())
        return value;
    const std::int64_t bits = value.Exponent() - spacing.Exponent() + 1 + TrimBits;
    if (bits > MaxDeepPrecisionBits)
        return value;
    return DeepNumber::FromText(value.ToText(static_cast<int>(std::max<std::int64_t>(bits, 2))));
}

DeepRange Trimmed(const DeepRange& range, int width, int height)
{
    const DeepNumber real = Spacing(range.RealMin, range.RealMax, width);
    const DeepNumber imag = Spacing(range.ImagMin, range.ImagMax, height);
    return {TrimmedTo(range.RealMin, real), TrimmedTo(range.RealMax, real), TrimmedTo(range.ImagMin, imag),
            TrimmedTo(range.ImagMax, imag)};
}

std::string ExactText(const DeepNumber& value, double nearest)
{
    if (std::isfinite(nearest) && value == DeepNumber(nearest))
        return ShortestText(nearest);
    return value.ToText();
}

} // namespace morvanes
