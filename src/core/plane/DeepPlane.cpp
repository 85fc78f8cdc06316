#include "core/plane/DeepPlane.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace morvanes {
namespace {

// The escape test's bound and the band around it in which a pixel is counted again in MPFR.
constexpr double EscapeNorm = 4.0;
constexpr double CloseCall = 1e-9;
constexpr double LowNorm = EscapeNorm * (1.0 - CloseCall);
constexpr double HighNorm = EscapeNorm * (1.0 + CloseCall);
// A difference smaller than this (but not 0) leaves the double loop: below it products would lose
// bits to the subnormal range.
constexpr double TinyDelta = 1e-290;
// Binary exponents of the pixel spacing and of the largest difference within which the double
// loop is used at all (about 1e-280 and 1e270).
constexpr std::int64_t SmallestDoubleSpacingExponent = -930;
constexpr std::int64_t LargestDoubleDeltaExponent = 900;
constexpr int CancelCheckMask = 4095;
constexpr int ExactExtraBits = 32;

// An MPFR variable that frees itself.
class Mp {
public:
    explicit Mp(int bits) { mpfr_init2(value_, bits); }
    Mp(const Mp&) = delete;
    Mp& operator=(const Mp&) = delete;
    ~Mp() { mpfr_clear(value_); }
    mpfr_ptr get() { return value_; }
    mpfr_srcptr get() const { return value_; }

private:
    mpfr_t value_;
};

struct DoubleComplex {
    double re = 0.0;
    double im = 0.0;
};

// A number with a double mantissa and a separate exponent: m · 2^e.
struct Wide {
    double m = 0.0;
    std::int64_t e = 0;
};

// A complex number (re + i·im) · 2^exp sharing one exponent, normalised so that the larger of |re|
// and |im| lies in [1, 2); zero is (0, 0) with the exponent ZeroExponent. Its precision is
// relative to its modulus, which is all the perturbation needs.
constexpr std::int64_t ZeroExponent = std::numeric_limits<std::int64_t>::min() / 4;

struct WideComplex {
    double re = 0.0;
    double im = 0.0;
    std::int64_t exp = ZeroExponent;
};

// 2^k for k in −1022 … 1023.
inline double Power2(std::int64_t k)
{
    return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
}

inline WideComplex Normalized(double re, double im, std::int64_t exp)
{
    const double larger = std::max(std::fabs(re), std::fabs(im));
    if (larger == 0.0)
        return {};
    // The mantissas stay within a few hundred binary orders of 1, so `larger` is a normal double.
    const auto shift = static_cast<std::int64_t>((std::bit_cast<std::uint64_t>(larger) >> 52) & 0x7ff) - 1023;
    const double scale = Power2(-shift);
    return {re * scale, im * scale, exp + shift};
}

inline WideComplex Add(const WideComplex& a, const WideComplex& b)
{
    const WideComplex& big = a.exp >= b.exp ? a : b;
    const WideComplex& small = a.exp >= b.exp ? b : a;
    const std::int64_t gap = big.exp - small.exp;
    if (gap > 120)
        return big; // far below the larger one's last bit
    const double scale = Power2(-gap);
    return Normalized(big.re + small.re * scale, big.im + small.im * scale, big.exp);
}

inline WideComplex Multiply(const WideComplex& a, const WideComplex& b)
{
    if (a.exp == ZeroExponent || b.exp == ZeroExponent)
        return {};
    return Normalized(a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re, a.exp + b.exp);
}

inline WideComplex Twice(WideComplex a)
{
    if (a.exp != ZeroExponent)
        ++a.exp;
    return a;
}

// |a| < |b| measured as the larger coordinate magnitude.
inline bool Smaller(const WideComplex& a, const WideComplex& b)
{
    if (a.exp != b.exp)
        return a.exp < b.exp;
    return std::max(std::fabs(a.re), std::fabs(a.im)) < std::max(std::fabs(b.re), std::fabs(b.im));
}

inline WideComplex FromParts(Wide re, Wide im)
{
    if (re.m == 0.0 && im.m == 0.0)
        return {};
    const std::int64_t top = re.m == 0.0 ? im.e : im.m == 0.0 ? re.e : std::max(re.e, im.e);
    const auto scaled = [top](Wide w) { return w.m == 0.0 || w.e - top < -1000 ? 0.0 : w.m * Power2(w.e - top); };
    return Normalized(scaled(re), scaled(im), top);
}

Wide WideOf(mpfr_srcptr value)
{
    long exponent = 0;
    const double mantissa = mpfr_get_d_2exp(&exponent, value, MPFR_RNDN);
    return {mantissa, mantissa == 0.0 ? 0 : static_cast<std::int64_t>(exponent)};
}

// A reference orbit Z_0, Z_1, … up to its escaping iterate or the pass limit, in both forms.
struct Orbit {
    std::vector<DoubleComplex> narrow;
    std::vector<WideComplex> wide;

    void Push(mpfr_srcptr re, mpfr_srcptr im)
    {
        narrow.push_back({mpfr_get_d(re, MPFR_RNDN), mpfr_get_d(im, MPFR_RNDN)});
        wide.push_back(FromParts(WideOf(re), WideOf(im)));
    }
};

enum class Outcome { Counted, Wider, Exact, Cancelled };

struct PixelResult {
    Outcome outcome = Outcome::Counted;
    int passes = 0;
};

inline double LargerMagnitude(double re, double im)
{
    return std::max(std::fabs(re), std::fabs(im));
}

} // namespace

struct DeepPlane::Data {
    bool julia = false;
    int width = 0;
    int height = 0;
    int limit = 0;
    int bits = MinDeepPrecisionBits;
    bool resolved = true;
    bool cancelled = false;
    bool doubleDeltas = true;

    std::unique_ptr<Mp> realMin, realSpan, imagMax, imagSpan, aReal, aImag, refReal, refImag;
    // The grid point minus the reference, per column (real) and per row (imaginary).
    std::vector<double> columnNarrow, rowNarrow;
    std::vector<Wide> columnWide, rowWide;
    Orbit reference; // from the reference point
    Orbit critical;  // Julia only: from 0

    void GridReal(int column, mpfr_ptr out) const
    {
        mpfr_mul_ui(out, realSpan->get(), static_cast<unsigned long>(column), MPFR_RNDN);
        mpfr_div_ui(out, out, static_cast<unsigned long>(width), MPFR_RNDN);
        mpfr_add(out, out, realMin->get(), MPFR_RNDN);
    }

    void GridImag(int row, mpfr_ptr out) const
    {
        mpfr_mul_ui(out, imagSpan->get(), static_cast<unsigned long>(row), MPFR_RNDN);
        mpfr_div_ui(out, out, static_cast<unsigned long>(height), MPFR_RNDN);
        mpfr_sub(out, imagMax->get(), out, MPFR_RNDN);
    }

    // Iterates z ← z² + c from (x0, y0) in MPFR, storing every iterate up to the escaping one.
    bool ComputeOrbit(mpfr_srcptr x0, mpfr_srcptr y0, mpfr_srcptr cRe, mpfr_srcptr cIm, Orbit& orbit,
                      const std::atomic<bool>* cancel) const
    {
        Mp x(bits), y(bits), xx(bits), yy(bits), xy(bits), norm(bits);
        mpfr_set(x.get(), x0, MPFR_RNDN);
        mpfr_set(y.get(), y0, MPFR_RNDN);
        orbit.narrow.reserve(static_cast<std::size_t>(std::min(limit, 1 << 20)) + 1);
        orbit.wide.reserve(orbit.narrow.capacity());
        orbit.Push(x.get(), y.get());
        mpfr_sqr(xx.get(), x.get(), MPFR_RNDN);
        mpfr_sqr(yy.get(), y.get(), MPFR_RNDN);
        for (int pass = 1; pass <= limit; ++pass) {
            if ((pass & CancelCheckMask) == 0 && cancel && cancel->load(std::memory_order_relaxed))
                return false;
            mpfr_mul(xy.get(), x.get(), y.get(), MPFR_RNDN);
            mpfr_sub(x.get(), xx.get(), yy.get(), MPFR_RNDN);
            mpfr_add(x.get(), x.get(), cRe, MPFR_RNDN);
            mpfr_mul_2ui(xy.get(), xy.get(), 1, MPFR_RNDN);
            mpfr_add(y.get(), xy.get(), cIm, MPFR_RNDN);
            orbit.Push(x.get(), y.get());
            mpfr_sqr(xx.get(), x.get(), MPFR_RNDN);
            mpfr_sqr(yy.get(), y.get(), MPFR_RNDN);
            mpfr_add(norm.get(), xx.get(), yy.get(), MPFR_RNDN);
            if (mpfr_cmp_ui(norm.get(), 4) > 0)
                break;
        }
        return true;
    }

    // The pixel by the double perturbation loop.
    PixelResult NarrowLoop(double dzRe, double dzIm, double dcRe, double dcIm, const std::atomic<bool>& cancel) const
    {
        const Orbit& restart = julia ? critical : reference;
        const DoubleComplex* z = reference.narrow.data();
        std::size_t length = reference.narrow.size();
        std::size_t m = 0;
        // The Julia start itself may lie nearer 0 than the reference.
        if (LargerMagnitude(z[0].re + dzRe, z[0].im + dzIm) < LargerMagnitude(dzRe, dzIm)) {
            dzRe += z[0].re;
            dzIm += z[0].im;
            z = restart.narrow.data();
            length = restart.narrow.size();
            if (const double d = LargerMagnitude(dzRe, dzIm); d < TinyDelta && d != 0.0)
                return {Outcome::Wider, 0};
        }
        for (int pass = 1; pass <= limit; ++pass) {
            if ((pass & CancelCheckMask) == 0 && cancel.load(std::memory_order_relaxed))
                return {Outcome::Cancelled, 0};
            // dz ← (2Z + dz)·dz + dc
            const double tRe = 2.0 * z[m].re + dzRe;
            const double tIm = 2.0 * z[m].im + dzIm;
            const double nextRe = (tRe * dzRe - tIm * dzIm) + dcRe;
            const double nextIm = (tRe * dzIm + tIm * dzRe) + dcIm;
            dzRe = nextRe;
            dzIm = nextIm;
            ++m;
            const double xRe = z[m].re + dzRe;
            const double xIm = z[m].im + dzIm;
            const double norm = xRe * xRe + xIm * xIm;
            if (!(norm <= LowNorm)) [[unlikely]] {
                if (!std::isfinite(norm))
                    return {Outcome::Wider, 0};
                if (norm > HighNorm)
                    return {Outcome::Counted, pass};
                return {Outcome::Exact, 0};
            }
            const double zSize = LargerMagnitude(xRe, xIm);
            double dzSize = LargerMagnitude(dzRe, dzIm);
            if (zSize < dzSize || m + 1 == length) {
                dzRe = xRe;
                dzIm = xIm;
                dzSize = zSize;
                z = restart.narrow.data();
                length = restart.narrow.size();
                m = 0;
            }
            if (dzSize < TinyDelta && dzSize != 0.0) [[unlikely]]
                return {Outcome::Wider, 0};
        }
        return {Outcome::Counted, 0};
    }

    // The pixel by the same loop on wide-exponent numbers.
    PixelResult WideLoop(WideComplex dz, WideComplex dc, const std::atomic<bool>& cancel) const
    {
        const Orbit& restart = julia ? critical : reference;
        const WideComplex* z = reference.wide.data();
        std::size_t length = reference.wide.size();
        std::size_t m = 0;
        if (const WideComplex start = Add(z[0], dz); Smaller(start, dz)) {
            dz = start;
            z = restart.wide.data();
            length = restart.wide.size();
        }
        for (int pass = 1; pass <= limit; ++pass) {
            if ((pass & CancelCheckMask) == 0 && cancel.load(std::memory_order_relaxed))
                return {Outcome::Cancelled, 0};
            dz = Add(Multiply(Add(Twice(z[m]), dz), dz), dc);
            ++m;
            const WideComplex x = Add(z[m], dz);
            if (x.exp >= 2) // |x| >= 4
                return {Outcome::Counted, pass};
            if (x.exp >= -500) {
                const double scale = Power2(x.exp);
                const double xRe = x.re * scale;
                const double xIm = x.im * scale;
                const double norm = xRe * xRe + xIm * xIm;
                if (!(norm <= LowNorm))
                    return norm > HighNorm ? PixelResult{Outcome::Counted, pass} : PixelResult{Outcome::Exact, 0};
            }
            if (Smaller(x, dz) || m + 1 == length) {
                dz = x;
                z = restart.wide.data();
                length = restart.wide.size();
                m = 0;
            }
        }
        return {Outcome::Counted, 0};
    }

    // The pixel by direct iteration of its grid point in MPFR; −1 when cancelled.
    int ExactCount(int column, int row, const std::atomic<bool>& cancel) const
    {
        const int exactBits = bits + ExactExtraBits;
        Mp gridRe(bits), gridIm(bits);
        GridReal(column, gridRe.get());
        GridImag(row, gridIm.get());
        Mp x(exactBits), y(exactBits), cRe(exactBits), cIm(exactBits), xx(exactBits), yy(exactBits), xy(exactBits),
            norm(exactBits);
        if (julia) {
            mpfr_set(x.get(), gridRe.get(), MPFR_RNDN);
            mpfr_set(y.get(), gridIm.get(), MPFR_RNDN);
            mpfr_set(cRe.get(), aReal->get(), MPFR_RNDN);
            mpfr_set(cIm.get(), aImag->get(), MPFR_RNDN);
        } else {
            mpfr_set_zero(x.get(), 1);
            mpfr_set_zero(y.get(), 1);
            mpfr_set(cRe.get(), gridRe.get(), MPFR_RNDN);
            mpfr_set(cIm.get(), gridIm.get(), MPFR_RNDN);
        }
        for (int pass = 1; pass <= limit; ++pass) {
            if ((pass & 255) == 0 && cancel.load(std::memory_order_relaxed))
                return -1;
            mpfr_sqr(xx.get(), x.get(), MPFR_RNDN);
            mpfr_sqr(yy.get(), y.get(), MPFR_RNDN);
            mpfr_mul(xy.get(), x.get(), y.get(), MPFR_RNDN);
            mpfr_sub(x.get(), xx.get(), yy.get(), MPFR_RNDN);
            mpfr_add(x.get(), x.get(), cRe.get(), MPFR_RNDN);
            mpfr_mul_2ui(xy.get(), xy.get(), 1, MPFR_RNDN);
            mpfr_add(y.get(), xy.get(), cIm.get(), MPFR_RNDN);
            mpfr_sqr(xx.get(), x.get(), MPFR_RNDN);
            mpfr_sqr(yy.get(), y.get(), MPFR_RNDN);
            mpfr_add(norm.get(), xx.get(), yy.get(), MPFR_RNDN);
            if (mpfr_cmp_ui(norm.get(), 4) > 0)
                return pass;
        }
        return 0;
    }

    // The pass count of one pixel; −1 when cancelled.
    int Count(int column, int row, const std::atomic<bool>& cancel, DeepCounts& counts) const
    {
        const auto c = static_cast<std::size_t>(column);
        const auto r = static_cast<std::size_t>(row);
        PixelResult result{Outcome::Wider, 0};
        if (doubleDeltas) {
            const double dRe = columnNarrow[c];
            const double dIm = rowNarrow[r];
            result = julia ? NarrowLoop(dRe, dIm, 0.0, 0.0, cancel) : NarrowLoop(0.0, 0.0, dRe, dIm, cancel);
            if (result.outcome == Outcome::Counted)
                ++counts.doublePixels;
        }
        if (result.outcome == Outcome::Wider) {
            const WideComplex d = FromParts(columnWide[c], rowWide[r]);
            result = julia ? WideLoop(d, WideComplex{}, cancel) : WideLoop(WideComplex{}, d, cancel);
            if (result.outcome == Outcome::Counted)
                ++counts.extendedPixels;
        }
        if (result.outcome == Outcome::Cancelled)
            return -1;
        if (result.outcome == Outcome::Exact) {
            ++counts.exactPixels;
            return ExactCount(column, row, cancel);
        }
        return result.passes;
    }
};

namespace {

// The exponent e of a lower bound 2^e on |span| / count (span non-zero).
std::int64_t SpacingExponent(const DeepNumber& span, int count)
{
    return span.Exponent() - 1 - static_cast<std::int64_t>(std::bit_width(static_cast<unsigned>(count)));
}

} // namespace

DeepPlane::DeepPlane(const DeepSetup& setup, const std::atomic<bool>* cancel) : data_(std::make_unique<Data>())
{
    if (setup.Width < 1 || setup.Width > MaxDeepPictureSide || setup.Height < 1 || setup.Height > MaxDeepPictureSide)
        throw std::invalid_argument("DeepPlane: picture size out of range");
    if (setup.Limit < 0)
        throw std::invalid_argument("DeepPlane: negative pass limit");
    Data& d = *data_;
    d.julia = setup.Julia;
    d.width = setup.Width;
    d.height = setup.Height;
    d.limit = setup.Limit;

    // The precision: 64 bits below the smaller pixel spacing, measured against the largest
    // magnitude among the bounds and 2.
    const DeepRange& view = setup.View;
    std::int64_t top = 2; // |x| < 2^2 covers the orbits' radius 2
    for (const DeepNumber* bound : {&view.RealMin, &view.RealMax, &view.ImagMin, &view.ImagMax})
        if (!bound->IsZero())
            top = std::max(top, bound->Exponent());
    const DeepNumber realSpan = view.RealMax - view.RealMin;
    const DeepNumber imagSpan = view.ImagMax - view.ImagMin;
    std::int64_t spacing = std::numeric_limits<std::int64_t>::max();
    std::int64_t widest = std::numeric_limits<std::int64_t>::min();
    if (!realSpan.IsZero()) {
        spacing = SpacingExponent(realSpan, d.width);
        widest = realSpan.Exponent();
    }
    if (!imagSpan.IsZero()) {
        spacing = std::min(spacing, SpacingExponent(imagSpan, d.height));
        widest = std::max(widest, imagSpan.Exponent());
    }
    std::int64_t bits = 0;
    if (spacing == std::numeric_limits<std::int64_t>::max()) {
        // Every grid point is the same point: the bounds' own precision places it.
        bits = std::max({view.RealMin.PrecisionBits(), view.ImagMax.PrecisionBits(), MinDeepPrecisionBits});
    } else {
        bits = 64 + top - spacing;
    }
    d.resolved = bits <= MaxDeepPrecisionBits;
    d.bits = static_cast<int>(std::clamp<std::int64_t>(bits, MinDeepPrecisionBits, MaxDeepPrecisionBits));
    d.doubleDeltas = spacing >= SmallestDoubleSpacingExponent && widest <= LargestDoubleDeltaExponent;

    const auto make = [&](const DeepNumber& value) {
        auto variable = std::make_unique<Mp>(d.bits);
        value.RoundInto(variable->get());
        return variable;
    };
    d.realMin = make(view.RealMin);
    d.imagMax = make(view.ImagMax);
    d.aReal = make(setup.AReal);
    d.aImag = make(setup.AImag);
    d.realSpan = std::make_unique<Mp>(d.bits);
    d.imagSpan = std::make_unique<Mp>(d.bits);
    {
        Mp low(d.bits), high(d.bits);
        view.RealMax.RoundInto(high.get());
        mpfr_sub(d.realSpan->get(), high.get(), d.realMin->get(), MPFR_RNDN);
        view.ImagMin.RoundInto(low.get());
        mpfr_sub(d.imagSpan->get(), d.imagMax->get(), low.get(), MPFR_RNDN);
    }
    d.refReal = std::make_unique<Mp>(d.bits);
    d.refImag = std::make_unique<Mp>(d.bits);
    d.GridReal(d.width / 2, d.refReal->get());
    d.GridImag(d.height / 2, d.refImag->get());

    Mp point(d.bits), delta(d.bits);
    for (int column = 0; column < d.width; ++column) {
        d.GridReal(column, point.get());
        mpfr_sub(delta.get(), point.get(), d.refReal->get(), MPFR_RNDN);
        d.columnNarrow.push_back(mpfr_get_d(delta.get(), MPFR_RNDN));
        d.columnWide.push_back(WideOf(delta.get()));
    }
    for (int row = 0; row < d.height; ++row) {
        d.GridImag(row, point.get());
        mpfr_sub(delta.get(), point.get(), d.refImag->get(), MPFR_RNDN);
        d.rowNarrow.push_back(mpfr_get_d(delta.get(), MPFR_RNDN));
        d.rowWide.push_back(WideOf(delta.get()));
    }

    Mp zero(d.bits);
    mpfr_set_zero(zero.get(), 1);
    bool complete = true;
    if (d.julia) {
        complete = d.ComputeOrbit(d.refReal->get(), d.refImag->get(), d.aReal->get(), d.aImag->get(), d.reference,
                                  cancel) &&
                   d.ComputeOrbit(zero.get(), zero.get(), d.aReal->get(), d.aImag->get(), d.critical, cancel);
    } else {
        complete = d.ComputeOrbit(zero.get(), zero.get(), d.refReal->get(), d.refImag->get(), d.reference, cancel);
    }
    d.cancelled = !complete || (cancel && cancel->load());
}

DeepPlane::~DeepPlane() = default;

int DeepPlane::Width() const
{
    return data_->width;
}

int DeepPlane::Height() const
{
    return data_->height;
}

int DeepPlane::PrecisionBits() const
{
    return data_->bits;
}

bool DeepPlane::Resolved() const
{
    return data_->resolved;
}

bool DeepPlane::Cancelled() const
{
    return data_->cancelled;
}

int DeepPlane::ReferenceLength() const
{
    return static_cast<int>(data_->reference.narrow.size()) - 1;
}

bool DeepPlane::CountColumns(int first, int last, std::span<int> passes, const std::atomic<bool>& cancel,
                             DeepCounts* counts) const
{
    const Data& d = *data_;
    if (first < 0 || last > d.width || first > last ||
        passes.size() < static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height))
        throw std::out_of_range("DeepPlane::CountColumns: columns or buffer out of range");
    if (d.cancelled)
        return false;
    DeepCounts local;
    bool complete = true;
    for (int column = first; column < last && complete; ++column) {
        if (cancel.load(std::memory_order_relaxed)) {
            complete = false;
            break;
        }
        for (int row = 0; row < d.height; ++row) {
            const int n = d.Count(column, row, cancel, local);
            if (n < 0) {
                complete = false;
                break;
            }
            passes[static_cast<std::size_t>(column) * static_cast<std::size_t>(d.height) +
                   static_cast<std::size_t>(row)] = n;
        }
    }
    if (counts) {
        counts->doublePixels += local.doublePixels;
        counts->extendedPixels += local.extendedPixels;
        counts->exactPixels += local.exactPixels;
    }
    return complete;
}

int DeepPlane::CountPixel(int column, int row) const
{
    const Data& d = *data_;
    if (column < 0 || column >= d.width || row < 0 || row >= d.height)
        throw std::out_of_range("DeepPlane::CountPixel: pixel out of range");
    if (d.cancelled)
        return 0;
    const std::atomic<bool> never{false};
    DeepCounts unused;
    return d.Count(column, row, never, unused);
}

} // namespace morvanes
