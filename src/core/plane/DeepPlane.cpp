#include "core/plane/DeepPlane.h"

#include "core/plane/DeepLanes.h"
#include "core/plane/DeepLoopConstants.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace morvanes {
namespace {

using deep_loop::BoundSlack;
using deep_loop::CancelCheckMask;
using deep_loop::DdUnit;
using deep_loop::EscapeNorm;
using deep_loop::ModulusFloor;
using deep_loop::TinyDelta;
using deep_loop::Unit;

// Binary exponents of the pixel spacing and of the largest difference within which the double
// loop is used at all (about 1e-280 and 1e270).
constexpr std::int64_t SmallestDoubleSpacingExponent = -930;
constexpr std::int64_t LargestDoubleDeltaExponent = 900;
// The wide loop hands a pixel to the double loop once its difference reaches 2^-930 (about 1e-280, far
// enough above the double loop's own floor that passing dips do not send it back),
// if its dc is 0 or at least this (a normal double with all its bits).
constexpr std::int64_t HandOverExponent = -930;
constexpr double SmallestHandOverDc = 1e-305;
constexpr int ExactExtraBits = 32;
// Bits of the plane's precision below the pixel spacing (relative to the largest magnitude): room for
// the double-double loop's 100 bits below a difference.
constexpr std::int64_t PrecisionMargin = 112;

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
inline double Power2(std::int64_t k) { return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52); }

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

// A non-negative number m · 2^e for error bounds, m in [1, 2) or 0; "infinite" past any range.
// Normalised by reading the double's exponent bits (frexp and ldexp are calls, and this runs
// several times a pass of the wide loop).
constexpr std::int64_t InfiniteExponent = std::int64_t{1} << 40;

struct WideReal {
    double m = 0.0;
    std::int64_t e = ZeroExponent;

    static WideReal Of(double v, std::int64_t exponent = 0)
    {
        if (v == 0.0)
            return {};
        if (!std::isfinite(v))
            return {1.0, InfiniteExponent};
        const auto biased = static_cast<std::int64_t>((std::bit_cast<std::uint64_t>(v) >> 52) & 0x7ff);
        if (biased == 0 || biased > 2000) { // subnormal or near the top: the library's way
            int k = 0;
            const double mantissa = std::frexp(v, &k);
            return {2.0 * mantissa, std::min(exponent + k - 1, InfiniteExponent)};
        }
        const std::int64_t shift = biased - 1023;
        return {v * Power2(-shift), std::min(exponent + shift, InfiniteExponent)};
    }
};

inline WideReal Add(const WideReal& a, const WideReal& b)
{
    const WideReal& big = a.e >= b.e ? a : b;
    const WideReal& small = a.e >= b.e ? b : a;
    if (small.m == 0.0)
        return big;
    const std::int64_t gap = big.e - small.e;
    if (gap > 60) // below the larger one's last bit: rounding upward keeps the bound a bound
        return WideReal::Of(big.m * (1.0 + 0x1p-52), big.e);
    return WideReal::Of(big.m + small.m * Power2(-gap), big.e);
}

inline WideReal Multiply(const WideReal& a, const WideReal& b)
{
    if (a.m == 0.0 || b.m == 0.0)
        return {};
    return WideReal::Of(a.m * b.m, a.e + b.e);
}

// a <= b.
inline bool NotAbove(const WideReal& a, const WideReal& b)
{
    if (a.m == 0.0)
        return true;
    if (b.m == 0.0)
        return false;
    return a.e != b.e ? a.e < b.e : a.m <= b.m;
}

inline WideReal Scale(const WideReal& a, double factor)
{
    return a.m == 0.0 ? WideReal{} : WideReal::Of(a.m * factor, a.e);
}

inline double ToDouble(const WideReal& a)
{
    if (a.m == 0.0 || a.e < -1100)
        return 0.0;
    if (a.e > 1100)
        return std::numeric_limits<double>::infinity();
    if (a.e >= -1000 && a.e <= 1000)
        return a.m * Power2(a.e);
    return std::ldexp(a.m, static_cast<int>(a.e));
}

// |re| + |im|, a bound on the modulus within a factor √2.
inline WideReal Size1(const WideComplex& z)
{
    return z.exp == ZeroExponent ? WideReal{} : WideReal::Of(std::fabs(z.re) + std::fabs(z.im), z.exp);
}

inline WideReal Magnitude(const WideComplex& z)
{
    return z.exp == ZeroExponent ? WideReal{} : WideReal::Of(std::sqrt(z.re * z.re + z.im * z.im), z.exp);
}

inline double Size1(double re, double im) { return std::fabs(re) + std::fabs(im); }

inline double LargerMagnitude(double re, double im) { return std::max(std::fabs(re), std::fabs(im)); }

// Double-double numbers hi + lo (|lo| <= half an ulp of hi): about 106 bits. Built from exact
// two-sums and Dekker's two-products (this file is compiled without floating-point contraction, so
// the error terms are exact).
struct Dd {
    double hi = 0.0;
    double lo = 0.0;
};

inline Dd TwoSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

inline Dd QuickTwoSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

inline Dd TwoProduct(double a, double b)
{
    constexpr double Splitter = 134217729.0; // 2^27 + 1
    const double p = a * b;
    const double ta = Splitter * a;
    const double aHi = ta - (ta - a);
    const double aLo = a - aHi;
    const double tb = Splitter * b;
    const double bHi = tb - (tb - b);
    const double bLo = b - bHi;
    return {p, ((aHi * bHi - p) + aHi * bLo + aLo * bHi) + aLo * bLo};
}

inline Dd operator+(const Dd& a, const Dd& b)
{
    Dd s = TwoSum(a.hi, b.hi);
    const Dd t = TwoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = QuickTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return QuickTwoSum(s.hi, s.lo);
}

inline Dd operator-(const Dd& a) { return {-a.hi, -a.lo}; }

// The same product from a fused multiply-add, which gives the rounding error a·b − p exactly in one
// instruction where Dekker's split takes seventeen operations: the same pair wherever the split's
// partial products stay normal doubles. Only in code built for processors that have the instruction
// (see DoubledLoop).
[[gnu::always_inline]] inline Dd FusedTwoProduct(double a, double b)
{
    const double p = a * b;
    return {p, __builtin_fma(a, b, -p)};
}

template <bool Fused>
[[gnu::always_inline]] inline Dd Times(const Dd& a, const Dd& b)
{
    Dd p = Fused ? FusedTwoProduct(a.hi, b.hi) : TwoProduct(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return QuickTwoSum(p.hi, p.lo);
}

inline Dd operator*(const Dd& a, const Dd& b) { return Times<false>(a, b); }

inline Dd Twice(const Dd& a) { return {2.0 * a.hi, 2.0 * a.lo}; }

struct DdComplex {
    Dd re;
    Dd im;
};

Dd DdOf(mpfr_srcptr value)
{
    const double hi = mpfr_get_d(value, MPFR_RNDN);
    if (!std::isfinite(hi))
        return {hi, 0.0};
    mpfr_t rest;
    mpfr_init2(rest, mpfr_get_prec(value));
    mpfr_sub_d(rest, value, hi, MPFR_RNDN);
    const double lo = mpfr_get_d(rest, MPFR_RNDN);
    mpfr_clear(rest);
    return {hi, lo};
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
    std::vector<DdComplex> doubled;
    std::vector<WideComplex> wide;

    void Push(mpfr_srcptr re, mpfr_srcptr im)
    {
        narrow.push_back({mpfr_get_d(re, MPFR_RNDN), mpfr_get_d(im, MPFR_RNDN)});
        doubled.push_back({DdOf(re), DdOf(im)});
        wide.push_back(FromParts(WideOf(re), WideOf(im)));
    }
};

// A run of 2^level passes of the double loop taken at once from reference index m: dz ← A·dz + B·dc +
// D·dz², with A and B the linear part of the passes (A = Π 2Z_k, B_{k+1} = 2Z_k·B_k + 1) and D the
// part in dz² (D_{k+1} = 2Z_k·D_k + A_k²) on the stored orbit. It holds for a pixel whose reach
// p = |dz| + error is at most `radius` (negative: for none), and then its error becomes aBound·error +
// aRound·|dz| + dBound·error·(2|dz| + error) + dRound·|dz|² + constant + linear·p + quadratic·p²
// (see BuildRuns).
struct LinearRun {
    double aRe = 0.0;
    double aIm = 0.0;
    double bRe = 0.0;
    double bIm = 0.0;
    double dRe = 0.0;
    double dIm = 0.0;
    double radius = -1.0;
    double aBound = 0.0;
    double aRound = 0.0;
    double dBound = 0.0;
    double dRound = 0.0;
    double constant = 0.0;
    double linear = 0.0;
    double quadratic = 0.0;
    // For differences far below the doubles (the wide loop): the run holds for p + |dc| + R up to
    // wideRadius (negative: for none), R = the orbit's rounding unit · wideRounding, and then adds
    // bRound·|dc|_1 + wideSquare·(p + |dc| + R)² + R / 2 besides |A|·error and aRound·|dz| (see WideRun).
    double wideRadius = -1.0;
    double wideSquare = 0.0;
    double wideRounding = 0.0;
    double bRound = 0.0;
};

// levels[j][i] is the run of 2^j passes from reference index i·2^j (levels[0] stays empty: single
// passes go by the loop itself).
struct LinearRuns {
    std::vector<std::vector<LinearRun>> levels;
    // The radii of the runs from each even index m side by side, level 1 first, as far as m's alignment
    // allows: from startRadii[startFirst[m / 2]] to startRadii[startFirst[m / 2 + 1]] (−1 for a run
    // that is missing). The search for a run reads one short stretch.
    std::vector<double> startRadii;
    std::vector<std::uint32_t> startFirst;
    // Where the radii of levels[1] stand in the plane's table for the vector lanes.
    std::int64_t laneRadiusBase = 0;
};

// A single pass from Z_k is taken within a run for |dz| up to tolerance·|Z_k|. The run carries dz's
// square (D·dz²); what it leaves out is of third order in dz, or a product of dz with dc, which is
// far smaller. Longer runs shrink the radius so that each of their halves stays within its own.
// A pixel is counted with the runs of the widest tolerance first: they take the most passes, and
// leave out the most. One whose error then leaves a pass undecided goes again with the next, and after
// the last to the double-double loop. In the seahorse valley at 1e-20 (12,000 passes) the first tier,
// 2^-12, leaves 38 % of the pixels undecided and still draws the picture a sixth faster than 2^-26,
// which leaves 2 %. The second leaves 2,655 and the last 2,133: what is left there is the passes' own
// rounding, which no tolerance changes.
constexpr int RunTiers = 3;
constexpr std::array<double, RunTiers> RunTolerances = {0x1p-12, 0x1p-24, 0x1p-46};
// Single passes in a row after which the double loop hands a pixel to a vector lane (fewer hand
// pixels back and forth around their runs, more leave the lanes idle: 8 was the fastest of 1 to 16).
constexpr int HandoffSingles = 8;
// Rounding below the normal doubles (2^-1074 a step), far above it.
constexpr double SubnormalRoom = 0x1p-1000;

// An upper bound on |re + i·im|: rounded up, and |re| + |im| where the squares could fall below the
// normal doubles.
inline double Modulus(double re, double im)
{
    if (LargerMagnitude(re, im) < ModulusFloor)
        return Size1(re, im);
    return std::sqrt(re * re + im * im) * BoundSlack;
}

// What the runs of one level know while the next is built: A and B as doubles with bounds on their
// distance from the exact products on the MPFR orbit, bounds on |A| and |B|, and the radius.
struct RunPart {
    double aRe = 0.0;
    double aIm = 0.0;
    double bRe = 0.0;
    double bIm = 0.0;
    double dRe = 1.0; // a single pass's dz² stands as it is
    double dIm = 0.0;
    double aError = 0.0;
    double bError = 0.0;
    double dError = 0.0;
    double aMagnitude = 0.0;
    double bMagnitude = 0.0;
    double radius = -1.0;
};

// The bound of a run of `length` passes from index m for an incoming difference of at most `radius`
// (the true orbit's, error included): the pixel's true difference δ from the MPFR orbit Zm follows
// δ ← 2Zm·δ + δ² + dc − ρ (ρ the orbit's own rounding), so δ_k = A_k·δ_m + B_k·dc + e_k with
// e_{k+1} = 2Zm_k·e_k + δ_k² − ρ_k and |δ_k| <= Δ_k = |A_k|·radius + |B_k|·dcMax + |e_k|. Every pass
// inside the run must be one the loop would pass over: |Z_k| + Δ_k below 2 (no escape) and Δ_k at most
// |Z_k| / 4 (the true point stays nearer the orbit than 0: no rebase).
//
// Most of e is the square of the pixel's own difference, carried along: with D_{k+1} = 2Zm_k·D_k + A_k²
// (D_m = 0), e_k = D_k·δ_m² + R_k, and R_{k+1} = 2Zm_k·R_k + 2A_k·δ_m·X_k + X_k² − ρ_k for X_k = B_k·dc +
// e_k. The run takes D·dz² itself (see BuildRuns), so only R is left as error: |R_k| is bounded as |e_k|
// is, with 2|A_k|·p·|X_k| + |X_k|² in place of Δ_k², which for the whole run is a few roundings beside
// the square it leaves out.
//
// Returns the bounds on |A| and |B| and the bound on |R| after the run as a polynomial in the
// incoming difference p <= radius, with non-negative coefficients (each Δ, e and R is one):
// e0 + e1·p + e2·p², where e0 and e1 are its value and slope at 0 (those of e as well: the square
// left out vanishes there to second order) and e2 takes up all higher terms (p^n <= radius^(n−2)·p²
// for n >= 2). Nothing (`valid` false) when a pass inside fails.
struct RunCheck {
    bool valid = false;
    double e0 = 0.0;
    double e1 = 0.0;
    double e2 = 0.0;
    double a = 0.0;
    double b = 0.0;
    // For differences far below the doubles (see WideRun): the largest |A_k| + |B_k|, the product of
    // every pass's stretch of at least 1, the least and the largest |Z_k| inside the run (rounded down
    // and up), and the largest |Z_k|_1 (for the orbit's rounding). Not finite: none.
    double sum = 0.0;
    double stretches = 1.0;
    double zLeast = std::numeric_limits<double>::infinity();
    double zMost = 0.0;
    double zSize1Most = 0.0;
};

RunCheck CheckRun(const std::vector<DoubleComplex>& z, const std::vector<double>& modulus,
                  const std::vector<double>& reference, std::size_t m, std::size_t length, double radius, double dcMax)
{
    double a = 1.0;
    // |B_k| by B_k itself in doubles (B's terms often cancel) and a bound on that one's error: the
    // stored Z's 2^-53 and 4·2^-53 for each product and sum.
    double bRe = 0.0;
    double bIm = 0.0;
    double bError = 0.0;
    double b = 0.0;
    double e = 0.0;  // at p = radius
    double r = 0.0;  // R at p = radius
    double e0 = 0.0; // at p = 0
    double e1 = 0.0; // the slope at p = 0
    RunCheck check;
    for (std::size_t k = m; k < m + length; ++k) {
        const double delta = (a * radius + b * dcMax + e) * BoundSlack;
        if (k > m && !(modulus[k] + delta < 2.0 && 4.0 * delta <= modulus[k]))
            return {};
        check.sum = std::max(check.sum, (a + b) * BoundSlack);
        check.stretches = check.stretches * std::max(1.0, 2.0 * modulus[k]) * BoundSlack;
        check.zSize1Most = std::max(check.zSize1Most, Size1(z[k].re, z[k].im));
        if (k > m) {
            check.zLeast = std::min(check.zLeast, modulus[k] * (1.0 - 0x1p-40));
            check.zMost = std::max(check.zMost, modulus[k]);
        }
        const double delta0 = (b * dcMax + e0) * BoundSlack;
        const double delta1 = (a + e1) * BoundSlack;
        const double stretch = 2.0 * modulus[k];
        const double cross = (b * dcMax + e) * BoundSlack; // |X_k|
        r = (stretch * r + cross * (2.0 * a * radius + cross) + reference[k]) * BoundSlack;
        e = (stretch * e + delta * delta + reference[k]) * BoundSlack;
        e0 = (stretch * e0 + delta0 * delta0 + reference[k]) * BoundSlack;
        e1 = (stretch * e1 + 2.0 * delta0 * delta1) * BoundSlack;
        a = stretch * a * BoundSlack;
        const double zRe = 2.0 * z[k].re;
        const double zIm = 2.0 * z[k].im;
        const double nextRe = (zRe * bRe - zIm * bIm) + 1.0;
        const double nextIm = zRe * bIm + zIm * bRe;
        bError = (stretch * bError + 4.0 * Unit * (2.0 * Size1(zRe, zIm) * Size1(bRe, bIm) + 1.0)) * BoundSlack;
        bRe = nextRe;
        bIm = nextIm;
        b = (Modulus(bRe, bIm) + bError) * BoundSlack;
    }
    if (!std::isfinite(e) || !std::isfinite(r) || !std::isfinite(a) || !std::isfinite(b))
        return {};
    // The doubles' own rounding of these few hundred operations is far within 2^-30 of each.
    constexpr double Up = 1.0 + 0x1p-30;
    constexpr double Down = 1.0 - 0x1p-30;
    const double rest = r * Up - (e0 + e1 * radius) * Down;
    const double e2 = radius > 0.0 ? std::max(rest, 0.0) / (radius * radius) * Up : 0.0;
    if (!std::isfinite(e2))
        return {};
    check.sum = std::max(check.sum, (a + b) * BoundSlack);
    check.valid = true;
    check.e0 = e0 * Up;
    check.e1 = e1 * Up;
    check.e2 = e2;
    check.a = a;
    check.b = b;
    return check;
}

// The runs along one orbit, for a picture whose dc never exceeds dcMax (Euclidean) and dcSize1
// (|re| + |im|); both 0 for Julia. `modulus` and `reference` per index: |Z| (rounded up) and the bound
// on the MPFR orbit's rounding in the pass from it, as the loop uses.
//
// After a run the pixel's computed difference A~·dz + B~·dc + D~·dz² differs from the true one, A·δ_m +
// B·dc_exact + D·δ_m² + R, by at most |A|·|δ_m − dz| (the incoming error, stretched) + |A − A~|·|dz| +
// |D|·|δ_m² − dz²| (at most |D|·error·(2|dz| + error)) + |D − D~|·|dz|² + |B − B~|·|dc| + |B|·|dc −
// dc_exact| + |R| + the rounding of the sum (within 5.02·2^-53 of |A~|_1·|dz|_1 + |B~|_1·|dc|_1 for the few
// operations of each coordinate, and within 16·2^-53 of |D~|_1·|dz|_1² for D~·dz² and its share of the
// last sum). A~, B~ and D~ are built pairwise in doubles, each product and sum bounded with 4·2^-53 of
// the magnitudes involved; a stored Z is within 2^-53 of the MPFR one. Without D~·dz² a run would leave
// its square as error, a tolerance / 2 part of the step on each of its passes: in the seahorse valley
// at 1e-20, where a pixel follows the orbit for 9,000 passes, that error grew to a few per cent of z by
// the escape and left one pixel in eight undecided.
LinearRuns BuildRuns(const std::vector<DoubleComplex>& z, double tolerance, bool julia, double dcMax, double dcSize1,
                     double referenceUnit, double aSize, const std::atomic<bool>* cancel)
{
    LinearRuns runs;
    if (z.size() < 3)
        return runs;
    const std::size_t steps = z.size() - 1;
    std::vector<double> modulus(steps), reference(steps);
    std::vector<RunPart> parts(steps);
    for (std::size_t k = 0; k < steps; ++k) {
        modulus[k] = Modulus(z[k].re, z[k].im);
        reference[k] = referenceUnit * (2.0 + aSize + Size1(z[k].re, z[k].im)) * BoundSlack;
        RunPart& part = parts[k];
        part.aRe = 2.0 * z[k].re;
        part.aIm = 2.0 * z[k].im;
        part.bRe = julia ? 0.0 : 1.0;
        part.aError = 4.0 * Unit * Size1(z[k].re, z[k].im);
        part.aMagnitude = 2.0 * modulus[k];
        part.bMagnitude = 1.0;
        part.radius = tolerance * modulus[k];
    }
    runs.levels.emplace_back();
    for (std::size_t span = 2; span <= steps; span *= 2) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return {};
        std::vector<RunPart> next(parts.size() / 2);
        std::vector<LinearRun> level(next.size());
        for (std::size_t i = 0; i < next.size(); ++i) {
            const RunPart& x = parts[2 * i];
            const RunPart& y = parts[2 * i + 1];
            RunPart& part = next[i];
            if (x.radius < 0.0 || y.radius < 0.0)
                continue; // a part that cannot be taken at once leaves the whole run to the loop
            // A = A_y·A_x, B = A_y·B_x + B_y.
            part.aRe = x.aRe * y.aRe - x.aIm * y.aIm;
            part.aIm = x.aRe * y.aIm + x.aIm * y.aRe;
            part.bRe = (y.aRe * x.bRe - y.aIm * x.bIm) + y.bRe;
            part.bIm = (y.aRe * x.bIm + y.aIm * x.bRe) + y.bIm;
            // D = A_y·D_x + D_y·A_x².
            const double squareRe = x.aRe * x.aRe - x.aIm * x.aIm;
            const double squareIm = 2.0 * x.aRe * x.aIm;
            part.dRe = (y.aRe * x.dRe - y.aIm * x.dIm) + (y.dRe * squareRe - y.dIm * squareIm);
            part.dIm = (y.aRe * x.dIm + y.aIm * x.dRe) + (y.dRe * squareIm + y.dIm * squareRe);
            const double ax = Size1(x.aRe, x.aIm);
            const double ay = Size1(y.aRe, y.aIm);
            const double bx = Size1(x.bRe, x.bIm);
            const double by = Size1(y.bRe, y.bIm);
            part.aError = (y.aError * (ax + x.aError) + ay * x.aError + 4.0 * Unit * ay * ax) * BoundSlack;
            part.bError = (y.aError * (bx + x.bError) + ay * x.bError + y.bError + 4.0 * Unit * (2.0 * ay * bx + by)) *
                BoundSlack;
            const double dx = Size1(x.dRe, x.dIm);
            const double dy = Size1(y.dRe, y.dIm);
            const double axTrue = ax + x.aError;
            part.dError = (y.aError * (dx + x.dError) + ay * x.dError + dy * x.aError * (ax + axTrue) +
                           y.dError * axTrue * axTrue + 4.0 * Unit * (2.0 * ay * dx + 3.0 * dy * ax * ax)) *
                BoundSlack;
            // The radius: the first half's, and what keeps the second half's incoming difference within its own.
            double radius = x.radius;
            const double room = y.radius - x.bMagnitude * dcMax;
            if (!(room >= 0.0))
                continue;
            if (x.aMagnitude > 0.0)
                radius = std::min(radius, room / x.aMagnitude);
            // A run whose radius is too wide for the bound gets two narrower tries.
            RunCheck check = CheckRun(z, modulus, reference, i * span, span, radius, dcMax);
            for (int attempt = 1; attempt < 3 && !check.valid; ++attempt) {
                radius *= 0x1p-4;
                check = CheckRun(z, modulus, reference, i * span, span, radius, dcMax);
            }
            if (!check.valid)
                continue;
            part.aMagnitude = check.a;
            part.bMagnitude = check.b;
            part.radius = radius;
            LinearRun& run = level[i];
            run.aRe = part.aRe;
            run.aIm = part.aIm;
            run.bRe = part.bRe;
            run.bIm = part.bIm;
            run.aBound = check.a;
            // |A − A~| per unit of |dz|, and the rounding of A~·dz: 4.01·2^-53·|A~|_1·|dz|_1 <= 8·2^-53·|A~|_1·|dz|.
            run.aRound = (part.aError + 8.0 * Unit * Size1(part.aRe, part.aIm)) * BoundSlack;
            run.dRe = part.dRe;
            run.dIm = part.dIm;
            const double d1 = Size1(part.dRe, part.dIm);
            run.dBound = (d1 + part.dError) * BoundSlack;
            // |D − D~| and the rounding of D~·dz²: 16·2^-53·|D~|_1·|dz|_1² <= 32·2^-53·|D~|_1·|dz|².
            run.dRound = (part.dError + 32.0 * Unit * d1) * BoundSlack;
            const double b1 = Size1(part.bRe, part.bIm);
            run.linear = check.e1;
            run.quadratic = check.e2;
            run.constant = (check.e0 + part.bError * dcMax + (b1 + part.bError) * 2.0 * Unit * dcSize1 +
                            8.0 * Unit * b1 * dcSize1) *
                    BoundSlack +
                SubnormalRoom;
            run.radius = radius;
            // Far below the doubles (see WideRun): |A_k| + |B_k| + 1 at most g inside the run.
            const double length = static_cast<double>(span);
            const double g = check.sum + 1.0;
            run.wideSquare = length * check.stretches * g * g * BoundSlack;
            run.wideRounding = 2.0 * length * check.stretches * (2.0 + aSize + check.zSize1Most) * BoundSlack;
            run.wideRadius = std::min(0.5 / run.wideSquare, check.zLeast / (4.0 * g)) * (1.0 - 0x1p-40);
            if (!(check.zMost + check.zLeast / 4.0 < 2.0) || !std::isfinite(run.wideSquare) ||
                !std::isfinite(run.wideRounding) || !(run.wideRadius > 0.0))
                run.wideRadius = -1.0;
            // |B − B~|, |B|·(dc's rounding) and the rounding of B~·dc, per |dc|_1.
            run.bRound = (part.bError + 4.0 * Unit * (b1 + part.bError) + 8.0 * Unit * b1) * BoundSlack;
            if (!std::isfinite(run.aRound) || !std::isfinite(run.constant) || !std::isfinite(b1) ||
                !std::isfinite(Size1(part.aRe, part.aIm)) || !std::isfinite(run.dRound))
                run.radius = part.radius = -1.0;
        }
        runs.levels.push_back(std::move(level));
        parts = std::move(next);
    }
    const std::size_t levelCount = runs.levels.size();
    runs.startFirst.reserve(steps / 2 + 2);
    for (std::size_t m = 0; m < steps; m += 2) {
        runs.startFirst.push_back(static_cast<std::uint32_t>(runs.startRadii.size()));
        for (std::size_t j = 1; j < levelCount && (m & ((std::size_t{1} << j) - 1)) == 0; ++j) {
            const std::vector<LinearRun>& level = runs.levels[j];
            runs.startRadii.push_back((m >> j) < level.size() ? level[m >> j].radius : -1.0);
        }
    }
    runs.startFirst.push_back(static_cast<std::uint32_t>(runs.startRadii.size()));
    return runs;
}

// Whether the processor has fused multiply-adds: the double-double loop's products then take their
// rounding error from one, and so do its lanes.
bool HasFusedMultiplyAdd()
{
    static const bool fused = __builtin_cpu_supports("fma");
    return fused;
}

// Whether a landing at x² + y² = norm whose z may be off by zError lies inside radius 2 by more than
// its margin zError·(2|z| + zError) + 2u·norm, found without |z| = √norm: with norm at most 4, 2|z| is
// at most 4, and every rounded operation of the margin is monotonic, so the check with |z| holds too.
inline bool ClearlyInside(double norm, double zError)
{
    return norm <= EscapeNorm && norm + (zError * (4.0 + zError) + 2.0 * Unit * norm) <= EscapeNorm;
}

// Handoff: the pixel goes on pass by pass on a vector lane (see NarrowRun).
enum class Outcome { Counted, Wider, Exact, Cancelled, Handoff };

struct PixelResult {
    Outcome outcome = Outcome::Counted;
    int passes = 0;
    std::int64_t skipped = 0; // passes within linear runs
};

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
    bool skipping = false; // linear runs were built (the tiers' tables, RunTolerances)

    std::unique_ptr<Mp> realMin, realSpan, imagMax, imagSpan, aReal, aImag, refReal, refImag;
    // The setup's own numbers, rounded afresh at each precision of the direct iteration.
    DeepRange view;
    DeepNumber aRealNumber, aImagNumber;
    // |RealMin| + |RealMax| + |ImagMin| + |ImagMax| (53 bits, rounded upward).
    std::unique_ptr<Mp> boundSum;
    // |A| (Julia) or |reference point| (Mandelbrot), |re| + |im|: the constant of the orbits.
    double aSize = 0.0; // saturated at the largest double
    WideReal aSizeWide;
    // 2^(4 − bits): the reference orbits' rounding per pass, relative to the magnitudes involved.
    double referenceUnitNarrow = 0.0;
    WideReal referenceUnitWide;
    // The grid point minus the reference, per column (real) and per row (imaginary).
    std::vector<double> columnNarrow, rowNarrow;
    std::vector<Dd> columnDoubled, rowDoubled;
    std::vector<Wide> columnWide, rowWide;
    Orbit reference; // from the reference point
    Orbit critical;  // Julia only: from 0
    // The linear runs along each orbit (empty when skipping is off).
    std::array<LinearRuns, RunTiers> referenceRuns;
    std::array<LinearRuns, RunTiers> criticalRuns;
    // For the vector lanes (empty when they are not used): the orbits' iterates, the reference orbit's
    // and then the critical one's, and the radii of every table's runs of two.
    bool useLanes = false;
    std::vector<double> laneRe, laneIm, laneRadius;
    DeepLaneShared laneShared;
    // For the double-double lanes (with the vector lanes, where the processor has fused multiply-adds):
    // the orbits' iterates in double-double, the reference orbit's and then the critical one's.
    bool useDoubledLanes = false;
    std::vector<double> doubledReHi, doubledReLo, doubledImHi, doubledImLo;
    DoubledLaneShared doubledShared;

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
        orbit.doubled.reserve(orbit.narrow.capacity());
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

    // Where a pixel stands in the double loop: the next pass, which orbit it follows and where, its
    // difference, error bound and |z|.
    struct NarrowState {
        int pass = 1;
        bool restarted = false;
        std::size_t m = 0;
        double dzRe = 0.0;
        double dzIm = 0.0;
        double error = 0.0;
        double size = 0.0;
        int tier = RunTiers; // whose linear runs to take (RunTiers: none)
        // The pass before `pass` is done and its landing still to be looked at (m, dz and error are
        // after it; size is not).
        bool landing = false;
    };

    // The start of a pixel's try: its state before the first pass, or its result when it is decided
    // before one.
    struct NarrowStart {
        std::optional<PixelResult> result;
        NarrowState state;
    };

    NarrowStart StartNarrow(double dzRe, double dzIm, int tier) const
    {
        const Orbit& restart = julia ? critical : reference;
        const DoubleComplex* z = reference.narrow.data();
        double error = Unit * Size1(dzRe, dzIm);
        double xRe = z[0].re + dzRe;
        double xIm = z[0].im + dzIm;
        // The Julia start itself may lie nearer 0 than the reference.
        if (LargerMagnitude(xRe, xIm) < LargerMagnitude(dzRe, dzIm)) {
            error += Unit * (Size1(xRe, xIm) + Size1(z[0].re, z[0].im));
            dzRe = xRe;
            dzIm = xIm;
            z = restart.narrow.data();
            if (const double d = LargerMagnitude(dzRe, dzIm); d < TinyDelta && d != 0.0)
                return {PixelResult{Outcome::Wider, 0}, {}};
        }
        const double size = std::sqrt(xRe * xRe + xIm * xIm);
        return {std::nullopt, {1, z != reference.narrow.data(), 0, dzRe, dzIm, error, size, tier}};
    }

    // The pixel by the double perturbation loop. Alongside dz it carries `error`, a bound on how far
    // the pixel's computed z may lie from its true orbit: each pass multiplies it by |2z| + error
    // (the most a pass can stretch a difference) and adds a bound on the pass's own rounding and on
    // the reference orbit's. A pass decides only when x² + y² lies beyond 4 by more than the error
    // can reach; otherwise the pixel goes to direct iteration.
    PixelResult NarrowLoop(double dzRe, double dzIm, double dcRe, double dcIm, int tier,
                           const std::atomic<bool>& cancel) const
    {
        const NarrowStart start = StartNarrow(dzRe, dzIm, tier);
        return start.result ? *start.result : NarrowRun(start.state, dcRe, dcIm, cancel);
    }

    // The double loop from `state`. With `handoff`, a pixel that has gone HandoffSingles passes one by
    // one in a row stops before its next pass and returns Handoff, its state in *handoff.
    PixelResult NarrowRun(const NarrowState& state, double dcRe, double dcIm, const std::atomic<bool>& cancel,
                          NarrowState* handoff = nullptr) const
    {
        const Orbit& restart = julia ? critical : reference;
        const LinearRuns none;
        const bool skip = state.tier < RunTiers;
        const auto tier = static_cast<std::size_t>(std::min(state.tier, RunTiers - 1));
        const LinearRuns& restartRuns = !skip ? none : julia ? criticalRuns[tier] : referenceRuns[tier];
        const Orbit& current = state.restarted ? restart : reference;
        const DoubleComplex* z = current.narrow.data();
        const LinearRuns* runs = state.restarted || !skip ? &restartRuns : &referenceRuns[tier];
        std::size_t length = current.narrow.size();
        std::size_t m = state.m;
        double dzRe = state.dzRe;
        double dzIm = state.dzIm;
        double error = state.error;
        double size = state.size;
        double sizeOf = -1.0; // the norm whose square root `size` is still to take (negative: none)
        const double dcSize = Size1(dcRe, dcIm);
        const double referenceUnit = referenceUnitNarrow;
        std::int64_t skipped = 0;
        int steps = 0;
        bool restarted = state.restarted;
        bool land = state.landing;
        int singles = 0; // single passes in a row
        for (int pass = state.pass; pass <= limit || land;) {
            if (!land) {
                // A step is one pass or one linear run.
                if ((++steps & CancelCheckMask) == 0 && cancel.load(std::memory_order_relaxed))
                    return {Outcome::Cancelled, 0, skipped};
                // The longest run from m that holds for |dz| + error and ends by the limit. The runs from m
                // nest (a longer one's radius is at most the shorter one's), so the first that fails ends the search.
                const LinearRun* run = nullptr;
                std::size_t span = 1;
                double dzBound = 0.0;
                if ((m & 1) == 0 && m / 2 + 1 < runs->startFirst.size()) {
                    dzBound = Modulus(dzRe, dzIm);
                    const double reach = dzBound + error;
                    const double* radius = runs->startRadii.data() + runs->startFirst[m / 2];
                    const std::size_t count = runs->startFirst[m / 2 + 1] - runs->startFirst[m / 2];
                    const std::int64_t left = static_cast<std::int64_t>(limit) - pass; // passes after the next
                    std::size_t j = 0;
                    while (j < count && reach <= radius[j] && (std::int64_t{2} << j) - 1 <= left)
                        ++j;
                    if (j > 0) {
                        run = &runs->levels[j][m >> j];
                        span = std::size_t{1} << j;
                    }
                }
                if (!run && handoff && ++singles > HandoffSingles) {
                    if (sizeOf >= 0.0)
                        size = std::sqrt(sizeOf);
                    *handoff = {pass, restarted, m, dzRe, dzIm, error, size, state.tier, false};
                    return {Outcome::Handoff, 0, skipped};
                }
                if (run) {
                    singles = 0;
                    // dz ← A·dz + B·dc + D·dz²; error ← |A|·error + (A's error and rounding)·|dz| + D's share
                    // + the rest.
                    const double squareRe = dzRe * dzRe - dzIm * dzIm;
                    const double squareIm = 2.0 * dzRe * dzIm;
                    const double nextRe = ((run->aRe * dzRe - run->aIm * dzIm) + (run->bRe * dcRe - run->bIm * dcIm)) +
                        (run->dRe * squareRe - run->dIm * squareIm);
                    const double nextIm = ((run->aRe * dzIm + run->aIm * dzRe) + (run->bRe * dcIm + run->bIm * dcRe)) +
                        (run->dRe * squareIm + run->dIm * squareRe);
                    const double reach = dzBound + error;
                    error = run->aBound * error + run->aRound * dzBound +
                        (run->dBound * error * (2.0 * dzBound + error) + run->dRound * dzBound * dzBound) +
                        run->constant + reach * (run->linear + run->quadratic * reach);
                    dzRe = nextRe;
                    dzIm = nextIm;
                    skipped += static_cast<std::int64_t>(span);
                } else {
                    // dz ← (2Z + dz)·dz + dc
                    const double zRe = z[m].re;
                    const double zIm = z[m].im;
                    const double tRe = 2.0 * zRe + dzRe;
                    const double tIm = 2.0 * zIm + dzIm;
                    const double nextRe = (tRe * dzRe - tIm * dzIm) + dcRe;
                    const double nextIm = (tRe * dzIm + tIm * dzRe) + dcIm;
                    const double local = Unit *
                            (4.0 * (Size1(tRe, tIm) + 2.0 * Size1(zRe, zIm)) * Size1(dzRe, dzIm) + 2.0 * dcSize +
                             2.0 * Size1(nextRe, nextIm)) +
                        referenceUnit * (2.0 + aSize + Size1(zRe, zIm));
                    if (sizeOf >= 0.0) {
                        size = std::sqrt(sizeOf);
                        sizeOf = -1.0;
                    }
                    error = error * (2.0 * size + error) + local;
                    dzRe = nextRe;
                    dzIm = nextIm;
                }
                m += span;
                pass += static_cast<int>(span);
            }
            land = false;
            const int landed = pass - 1; // the pass just done
            const double xRe = z[m].re + dzRe;
            const double xIm = z[m].im + dzIm;
            const double norm = xRe * xRe + xIm * xIm;
            sizeOf = norm; // |z| = √norm, taken when a pass or the margin needs it
            const double zError = error + 2.0 * Unit * (Size1(xRe, xIm) + Size1(z[m].re, z[m].im));
            if (!ClearlyInside(norm, zError)) [[unlikely]] {
                size = std::sqrt(norm);
                sizeOf = -1.0;
                const double margin = zError * (2.0 * size + zError) + 2.0 * Unit * norm;
                if (!(norm + margin <= EscapeNorm)) {
                    if (!std::isfinite(norm))
                        return {Outcome::Wider, 0, skipped};
                    if (norm - margin > EscapeNorm)
                        return {Outcome::Counted, landed, skipped};
                    return {Outcome::Exact, 0, skipped};
                }
            }
            const double zSize = LargerMagnitude(xRe, xIm);
            double dzSize = LargerMagnitude(dzRe, dzIm);
            if (zSize < dzSize || m + 1 == length) {
                error += Unit * (Size1(xRe, xIm) + Size1(z[m].re, z[m].im));
                dzRe = xRe;
                dzIm = xIm;
                dzSize = zSize;
                z = restart.narrow.data();
                runs = &restartRuns;
                length = restart.narrow.size();
                m = 0;
                restarted = true;
            }
            if (dzSize < TinyDelta && dzSize != 0.0) [[unlikely]]
                return {Outcome::Wider, 0, skipped};
        }
        return {Outcome::Counted, 0, skipped};
    }

    // The pixel by the same loop in double-double arithmetic, for pixels the double loop could not
    // decide: the same bound with a unit of 2^-100.
    PixelResult DoubledLoop(Dd dzRe, Dd dzIm, Dd dcRe, Dd dcIm, const std::atomic<bool>& cancel) const
    {
        // Its six products a pass are most of its time: with fused multiply-adds where the processor
        // has them, a third less.
        return HasFusedMultiplyAdd() ? FusedDoubledLoop(dzRe, dzIm, dcRe, dcIm, cancel)
                                     : DoubledLoopOf<false>(dzRe, dzIm, dcRe, dcIm, cancel);
    }

    [[gnu::target("fma")]] PixelResult FusedDoubledLoop(Dd dzRe, Dd dzIm, Dd dcRe, Dd dcIm,
                                                        const std::atomic<bool>& cancel) const
    {
        return DoubledLoopOf<true>(dzRe, dzIm, dcRe, dcIm, cancel);
    }

    // A pixel before the double-double loop's first pass: its difference, error bound and |z|, and
    // whether it starts on the restart orbit.
    struct DoubledStart {
        bool decided = false; // out of the loop's range before a pass (Wider)
        bool restarted = false;
        Dd dzRe, dzIm;
        double error = 0.0;
        double size = 0.0;
    };

    DoubledStart StartDoubled(Dd dzRe, Dd dzIm) const
    {
        const DdComplex* z = reference.doubled.data();
        DoubledStart start;
        start.error = DdUnit * Size1(dzRe.hi, dzIm.hi);
        const Dd xRe = z[0].re + dzRe;
        const Dd xIm = z[0].im + dzIm;
        if (LargerMagnitude(xRe.hi, xIm.hi) < LargerMagnitude(dzRe.hi, dzIm.hi)) {
            start.error += DdUnit * (Size1(xRe.hi, xIm.hi) + Size1(z[0].re.hi, z[0].im.hi));
            dzRe = xRe;
            dzIm = xIm;
            start.restarted = true;
            if (const double d = LargerMagnitude(dzRe.hi, dzIm.hi); d < TinyDelta && d != 0.0)
                start.decided = true;
        }
        start.dzRe = dzRe;
        start.dzIm = dzIm;
        start.size = std::sqrt(xRe.hi * xRe.hi + xIm.hi * xIm.hi);
        return start;
    }

    template <bool Fused>
    [[gnu::always_inline]] PixelResult DoubledLoopOf(Dd dzRe, Dd dzIm, Dd dcRe, Dd dcIm,
                                                     const std::atomic<bool>& cancel) const
    {
        const Orbit& restart = julia ? critical : reference;
        const DoubledStart start = StartDoubled(dzRe, dzIm);
        if (start.decided)
            return {Outcome::Wider, 0};
        const Orbit& first = start.restarted ? restart : reference;
        const DdComplex* z = first.doubled.data();
        std::size_t length = first.doubled.size();
        std::size_t m = 0;
        const double dcSize = Size1(dcRe.hi, dcIm.hi);
        const double referenceUnit = referenceUnitNarrow;
        double error = start.error;
        dzRe = start.dzRe;
        dzIm = start.dzIm;
        Dd xRe, xIm;
        double size = start.size;
        for (int pass = 1; pass <= limit; ++pass) {
            if ((pass & CancelCheckMask) == 0 && cancel.load(std::memory_order_relaxed))
                return {Outcome::Cancelled, 0};
            const DdComplex& zm = z[m];
            const Dd tRe = Twice(zm.re) + dzRe;
            const Dd tIm = Twice(zm.im) + dzIm;
            const Dd nextRe = (Times<Fused>(tRe, dzRe) + -Times<Fused>(tIm, dzIm)) + dcRe;
            const Dd nextIm = (Times<Fused>(tRe, dzIm) + Times<Fused>(tIm, dzRe)) + dcIm;
            const double local = DdUnit *
                    (4.0 * (Size1(tRe.hi, tIm.hi) + 2.0 * Size1(zm.re.hi, zm.im.hi)) * Size1(dzRe.hi, dzIm.hi) +
                     2.0 * dcSize + 2.0 * Size1(nextRe.hi, nextIm.hi)) +
                referenceUnit * (2.0 + aSize + Size1(zm.re.hi, zm.im.hi));
            error = error * (2.0 * size + error) + local;
            dzRe = nextRe;
            dzIm = nextIm;
            ++m;
            xRe = z[m].re + dzRe;
            xIm = z[m].im + dzIm;
            const Dd normDd = Times<Fused>(xRe, xRe) + Times<Fused>(xIm, xIm);
            const double norm = normDd.hi + normDd.lo;
            size = std::sqrt(norm);
            const double zError = error + 2.0 * DdUnit * (Size1(xRe.hi, xIm.hi) + Size1(z[m].re.hi, z[m].im.hi));
            const double margin = zError * (2.0 * size + zError) + 2.0 * DdUnit * norm;
            if (!(norm + margin <= EscapeNorm)) [[unlikely]] {
                if (!std::isfinite(norm))
                    return {Outcome::Wider, 0};
                const Dd gap = normDd + Dd{-EscapeNorm, 0.0};
                if (gap.hi + gap.lo > margin)
                    return {Outcome::Counted, pass};
                if (!(-(gap.hi + gap.lo) >= margin))
                    return {Outcome::Exact, 0};
            }
            const double zSize = LargerMagnitude(xRe.hi, xIm.hi);
            double dzSize = LargerMagnitude(dzRe.hi, dzIm.hi);
            if (zSize < dzSize || m + 1 == length) {
                error += DdUnit * (Size1(xRe.hi, xIm.hi) + Size1(z[m].re.hi, z[m].im.hi));
                dzRe = xRe;
                dzIm = xIm;
                dzSize = zSize;
                z = restart.doubled.data();
                length = restart.doubled.size();
                m = 0;
            }
            if (dzSize < TinyDelta && dzSize != 0.0) [[unlikely]]
                return {Outcome::Wider, 0};
        }
        return {Outcome::Counted, 0};
    }

    // The longest run from m that holds for a wide pixel whose p + |dc| is `reach` and that ends by the
    // limit (`left` passes after the next), as WideRun bounds it; null for none. `span` gets its passes.
    const LinearRun* WideRunFrom(const LinearRuns& runs, std::size_t m, std::int64_t left, const WideReal& reach,
                                 std::size_t& span) const
    {
        const LinearRun* found = nullptr;
        for (std::size_t j = 1;
             j < runs.levels.size() && (m & ((std::size_t{1} << j) - 1)) == 0 && (std::int64_t{1} << j) - 1 <= left;
             ++j) {
            const std::vector<LinearRun>& level = runs.levels[j];
            if ((m >> j) >= level.size())
                break;
            const LinearRun& run = level[m >> j];
            if (!(run.wideRadius > 0.0) ||
                !NotAbove(Add(reach, Scale(referenceUnitWide, run.wideRounding)), WideReal::Of(run.wideRadius)))
                break;
            found = &run;
            span = std::size_t{1} << j;
        }
        return found;
    }

    // The pixel by the same loop on wide-exponent numbers, its error bound wide as well.
    // With `handOver`, a pixel whose difference has grown into the double range (and whose dc is a
    // normal double or 0, given as dcRe, dcIm) goes on in the double loop.
    //
    // WideRun: while p = |dz| + error and |dc| are far below the doubles, a run of the double loop's
    // tables is taken at once as dz ← A·dz + B·dc, everything else bounded. With P = p + |dc| and
    // R = 2·L·S·(the orbit's largest rounding in a pass), where L is the run's length, S the product of
    // its stretches 2|Z_k| of at least 1 and g >= |A_k| + |B_k| + 1 inside it: if g·(P + R) is at most
    // a quarter of every |Z_k| inside (no escape, no rebase due) and L·S·g²·(P + R) at most 1/2, then by
    // induction every e_k of the run is at most P + R, so |δ_k| <= g·(P + R), and e after the run is at
    // most L·S·g²·(P + R)² + R / 2. Near the view's depth that is a few parts in 10^300 of the step.
    PixelResult WideLoop(WideComplex dz, WideComplex dc, bool handOver, double dcRe, double dcIm, int tier,
                         const std::atomic<bool>& cancel) const
    {
        const Orbit& restart = julia ? critical : reference;
        const LinearRuns none;
        const bool skip = tier < RunTiers;
        const auto tierIndex = static_cast<std::size_t>(std::min(tier, RunTiers - 1));
        const LinearRuns& restartRuns = !skip ? none : julia ? criticalRuns[tierIndex] : referenceRuns[tierIndex];
        const LinearRuns* runs = skip ? &referenceRuns[tierIndex] : &none;
        const WideComplex* z = reference.wide.data();
        std::size_t length = reference.wide.size();
        std::size_t m = 0;
        const WideReal dcTerm = Scale(Size1(dc), 2.0);
        const WideReal dcReach = Scale(Size1(dc), 1.0 + 0x1p-40); // |dc| and its rounding
        const WideReal referenceTerm = Add(WideReal::Of(2.0), aSizeWide);
        WideReal error = Scale(Size1(dz), Unit);
        WideComplex x = Add(z[0], dz);
        bool restarted = false;
        if (Smaller(x, dz)) {
            error = Add(error, Scale(Add(Size1(x), Size1(z[0])), Unit));
            dz = x;
            z = restart.wide.data();
            length = restart.wide.size();
            runs = &restartRuns;
            restarted = true;
        }
        double size = ToDouble(Magnitude(x));
        std::int64_t skipped = 0;
        int steps = 0;
        for (int pass = 1; pass <= limit; ++pass) {
            if ((++steps & CancelCheckMask) == 0 && cancel.load(std::memory_order_relaxed))
                return {Outcome::Cancelled, 0, skipped};
            std::size_t span = 1;
            const LinearRun* run = nullptr;
            WideReal dzSize, reach; // |dz|, rounded up, and p + |dc|
            if ((m & 1) == 0 && !runs->levels.empty()) {
                dzSize = Scale(Magnitude(dz), BoundSlack);
                reach = Add(Add(dzSize, error), dcReach);
                run = WideRunFrom(*runs, m, static_cast<std::int64_t>(limit) - pass, reach, span);
            }
            if (run) {
                // dz ← A·dz + B·dc; error ← |A|·error + (A's error and rounding)·|dz| + (B's)·|dc|_1 + e.
                const WideReal rounding = Scale(referenceUnitWide, run->wideRounding);
                const WideReal whole = Add(reach, rounding);
                const WideComplex next = Add(Multiply(Normalized(run->aRe, run->aIm, 0), dz),
                                             Multiply(Normalized(run->bRe, run->bIm, 0), dc));
                error =
                    Add(Add(Add(Scale(error, run->aBound), Scale(dzSize, run->aRound)), Scale(Size1(dc), run->bRound)),
                        Add(Scale(Multiply(whole, whole), run->wideSquare), Scale(rounding, 0.5)));
                dz = next;
                m += span;
                pass += static_cast<int>(span) - 1;
                skipped += static_cast<std::int64_t>(span);
            } else {
                const WideComplex t = Add(Twice(z[m]), dz);
                const WideComplex next = Add(Multiply(t, dz), dc);
                const WideReal local =
                    Add(Scale(Add(Add(Multiply(Add(Size1(t), Scale(Size1(z[m]), 2.0)), Scale(Size1(dz), 4.0)), dcTerm),
                                  Scale(Size1(next), 2.0)),
                              Unit),
                        Multiply(referenceUnitWide, Add(referenceTerm, Size1(z[m]))));
                error = Add(Multiply(error, Add(WideReal::Of(2.0 * size), error)), local);
                dz = next;
                ++m;
            }
            x = Add(z[m], dz);
            const WideReal zError = Add(error, Scale(Add(Size1(x), Size1(z[m])), 2.0 * Unit));
            const double zErrorNarrow = ToDouble(zError);
            if (x.exp >= 2) { // |x| >= 4: escaped if the error is below |x| / 2 (then below |x| − 2)
                if (zError.m == 0.0 || zError.e + 2 <= x.exp)
                    return {Outcome::Counted, pass, skipped};
                return {Outcome::Exact, 0, skipped};
            }
            double norm = 0.0;
            if (x.exp >= -500) {
                const double scale = Power2(x.exp);
                const double xRe = x.re * scale;
                const double xIm = x.im * scale;
                norm = xRe * xRe + xIm * xIm;
            }
            size = std::sqrt(norm);
            const double margin = zErrorNarrow * (2.0 * size + zErrorNarrow) + 2.0 * Unit * norm;
            if (!(norm + margin <= EscapeNorm))
                return norm - margin > EscapeNorm ? PixelResult{Outcome::Counted, pass, skipped}
                                                  : PixelResult{Outcome::Exact, 0, skipped};
            if (Smaller(x, dz) || m + 1 == length) {
                error = Add(error, Scale(Add(Size1(x), Size1(z[m])), Unit));
                dz = x;
                z = restart.wide.data();
                length = restart.wide.size();
                runs = &restartRuns;
                m = 0;
                restarted = true;
            }
            if (handOver && dz.exp >= HandOverExponent && dz.exp <= 4) {
                const double scale = Power2(dz.exp);
                const NarrowState state{pass + 1,      restarted,       m,    dz.re * scale,
                                        dz.im * scale, ToDouble(error), size, tier};
                PixelResult result = NarrowRun(state, dcRe, dcIm, cancel);
                result.skipped += skipped;
                return result;
            }
        }
        return {Outcome::Counted, 0, skipped};
    }

    struct ExactResult {
        int passes = 0;
        bool certain = false;
        bool cancelled = false;
    };

    // The pixel by direct iteration of its grid point in MPFR at `precision` bits, with a bound on
    // its error carried (rounded upward) in a 53-bit MPFR number: certain when every pass is decided
    // beyond the bound. Exact operations (MPFR says so) add nothing to the bound.
    ExactResult ExactAt(int column, int row, int precision, const std::atomic<bool>& cancel) const
    {
        const mpfr_prec_t q = precision;
        Mp re(precision), im(precision), low(precision), x(precision), y(precision), cRe(precision), cIm(precision),
            xx(precision), yy(precision), xy(precision), norm(precision), gap(precision);
        Mp error(53), cError(53), size(53), margin(53), local(53), term(53), gridError(53);
        // The grid point, as the constructor's formula gives it, and the bound on its rounding.
        int inexact = view.RealMax.RoundInto(re.get()) | view.RealMin.RoundInto(low.get());
        inexact |= mpfr_sub(re.get(), re.get(), low.get(), MPFR_RNDN);
        inexact |= mpfr_mul_ui(re.get(), re.get(), static_cast<unsigned long>(column), MPFR_RNDN);
        inexact |= mpfr_div_ui(re.get(), re.get(), static_cast<unsigned long>(width), MPFR_RNDN);
        inexact |= mpfr_add(re.get(), re.get(), low.get(), MPFR_RNDN);
        inexact |= view.ImagMax.RoundInto(im.get()) | view.ImagMin.RoundInto(low.get());
        inexact |= mpfr_sub(low.get(), im.get(), low.get(), MPFR_RNDN);
        inexact |= mpfr_mul_ui(low.get(), low.get(), static_cast<unsigned long>(row), MPFR_RNDN);
        inexact |= mpfr_div_ui(low.get(), low.get(), static_cast<unsigned long>(height), MPFR_RNDN);
        inexact |= mpfr_sub(im.get(), im.get(), low.get(), MPFR_RNDN);
        mpfr_set_zero(gridError.get(), 1);
        if (inexact) { // each of the few roundings is within 2^-q of the largest magnitude involved
            mpfr_mul_2si(gridError.get(), boundSum->get(), 5 - q, MPFR_RNDU);
        }
        if (julia) {
            mpfr_set(x.get(), re.get(), MPFR_RNDN);
            mpfr_set(y.get(), im.get(), MPFR_RNDN);
            const int aInexact = aRealNumber.RoundInto(cRe.get()) | aImagNumber.RoundInto(cIm.get());
            mpfr_set(error.get(), gridError.get(), MPFR_RNDU);
            mpfr_set_zero(cError.get(), 1);
            if (aInexact) {
                mpfr_set_ui_2exp(cError.get(), 1, 1 - q, MPFR_RNDU);
                mpfr_mul_d(cError.get(), cError.get(), aSize, MPFR_RNDU);
            }
        } else {
            mpfr_set_zero(x.get(), 1);
            mpfr_set_zero(y.get(), 1);
            mpfr_set(cRe.get(), re.get(), MPFR_RNDN);
            mpfr_set(cIm.get(), im.get(), MPFR_RNDN);
            mpfr_set_zero(error.get(), 1);
            mpfr_set(cError.get(), gridError.get(), MPFR_RNDU);
        }
        // |c| as a double, saturated (a larger c escapes at the first pass with room to spare).
        const double cSize =
            std::min(std::fabs(mpfr_get_d(cRe.get(), MPFR_RNDU)) + std::fabs(mpfr_get_d(cIm.get(), MPFR_RNDU)),
                     std::numeric_limits<double>::max());
        mpfr_sqr(xx.get(), x.get(), MPFR_RNDN);
        mpfr_sqr(yy.get(), y.get(), MPFR_RNDN);
        mpfr_add(norm.get(), xx.get(), yy.get(), MPFR_RNDU);
        mpfr_sqrt(size.get(), norm.get(), MPFR_RNDU);
        bool certain = true;
        for (int pass = 1; pass <= limit; ++pass) {
            if ((pass & 255) == 0 && cancel.load(std::memory_order_relaxed))
                return {0, false, true};
            // The pass's own roundings: each within 2^-q of a magnitude below 2|z|² + |c|.
            mpfr_mul_2ui(local.get(), norm.get(), 1, MPFR_RNDU);
            mpfr_add_d(local.get(), local.get(), cSize, MPFR_RNDU);
            int stepInexact = mpfr_sqr(xx.get(), x.get(), MPFR_RNDN);
            stepInexact |= mpfr_sqr(yy.get(), y.get(), MPFR_RNDN);
            stepInexact |= mpfr_mul(xy.get(), x.get(), y.get(), MPFR_RNDN);
            stepInexact |= mpfr_sub(x.get(), xx.get(), yy.get(), MPFR_RNDN);
            stepInexact |= mpfr_add(x.get(), x.get(), cRe.get(), MPFR_RNDN);
            mpfr_mul_2ui(xy.get(), xy.get(), 1, MPFR_RNDN);
            stepInexact |= mpfr_add(y.get(), xy.get(), cIm.get(), MPFR_RNDN);
            // error ← error·(2|z| + error) + cError + local
            mpfr_mul_2ui(term.get(), size.get(), 1, MPFR_RNDU);
            mpfr_add(term.get(), term.get(), error.get(), MPFR_RNDU);
            mpfr_mul(error.get(), error.get(), term.get(), MPFR_RNDU);
            mpfr_add(error.get(), error.get(), cError.get(), MPFR_RNDU);
            if (stepInexact) {
                mpfr_mul_2si(local.get(), local.get(), 3 - q, MPFR_RNDU);
                mpfr_add(error.get(), error.get(), local.get(), MPFR_RNDU);
            }
            int normInexact = mpfr_sqr(xx.get(), x.get(), MPFR_RNDN);
            normInexact |= mpfr_sqr(yy.get(), y.get(), MPFR_RNDN);
            normInexact |= mpfr_add(norm.get(), xx.get(), yy.get(), MPFR_RNDN);
            mpfr_sqrt(size.get(), norm.get(), MPFR_RNDU);
            // margin = error·(2|z| + error) + the norm's own rounding
            mpfr_mul_2ui(term.get(), size.get(), 1, MPFR_RNDU);
            mpfr_add(term.get(), term.get(), error.get(), MPFR_RNDU);
            mpfr_mul(margin.get(), error.get(), term.get(), MPFR_RNDU);
            if (normInexact) {
                mpfr_mul_2si(term.get(), norm.get(), 3 - q, MPFR_RNDU);
                mpfr_add(margin.get(), margin.get(), term.get(), MPFR_RNDU);
            }
            mpfr_sub_ui(gap.get(), norm.get(), 4, MPFR_RNDN);
            if (mpfr_sgn(gap.get()) > 0) {
                // Escaped, certainly so if the gap exceeds the margin.
                return {pass, certain && mpfr_cmp(gap.get(), margin.get()) > 0, false};
            }
            if (mpfr_cmpabs(gap.get(), margin.get()) < 0)
                certain = false; // might have escaped here
        }
        return {0, certain, false};
    }

    // Direct iteration, at more bits until its answer is certain (or the bits reach their cap);
    // −1 when cancelled.
    int ExactCount(int column, int row, const std::atomic<bool>& cancel, DeepCounts& counts) const
    {
        const int cap = std::min(MaxDeepPrecisionBits, std::max(4 * bits, bits + 1024));
        int precision = std::min(bits + ExactExtraBits, cap);
        for (;;) {
            const ExactResult result = ExactAt(column, row, precision, cancel);
            if (result.cancelled)
                return -1;
            if (result.certain)
                return result.passes;
            if (precision >= cap) {
                ++counts.uncertainPixels;
                return result.passes;
            }
            precision = std::min(2 * precision, cap);
        }
    }

    // The runs a pixel in `state` takes (as NarrowRun picks them); null for none.
    const LinearRuns* RunsOf(const NarrowState& state) const
    {
        if (state.tier >= RunTiers)
            return nullptr;
        const auto tier = static_cast<std::size_t>(state.tier);
        return julia && state.restarted ? &criticalRuns[tier] : &referenceRuns[tier];
    }

    // A pixel counted with the vector lanes: which, what try, and where its try stands.
    struct LanePixel {
        int column = 0;
        int row = 0;
        int tier = 0;
        double dcRe = 0.0; // Mandelbrot: its dc; Julia: 0
        double dcIm = 0.0;
        std::int64_t skipped = 0; // passes within runs, this try
    };

    // Puts a pixel in `state` on lane `k`.
    void Board(DeepLanes& lanes, int k, const LanePixel& pixel, const NarrowState& state) const
    {
        const bool onCritical = julia && state.restarted;
        const Orbit& orbit = onCritical ? critical : reference;
        const LinearRuns* runs = RunsOf(state);
        lanes.active[k] = 1;
        lanes.m[k] = static_cast<std::int64_t>(state.m);
        lanes.base[k] = onCritical ? static_cast<std::int64_t>(reference.narrow.size()) : 0;
        lanes.length[k] = static_cast<std::int64_t>(orbit.narrow.size());
        lanes.radiusBase[k] = runs ? runs->laneRadiusBase : 0;
        lanes.radiusCount[k] = runs && runs->levels.size() > 1 ? static_cast<std::int64_t>(runs->levels[1].size()) : 0;
        lanes.pass[k] = state.pass;
        lanes.dzRe[k] = state.dzRe;
        lanes.dzIm[k] = state.dzIm;
        lanes.dcRe[k] = pixel.dcRe;
        lanes.dcIm[k] = pixel.dcIm;
        lanes.dcSize[k] = Size1(pixel.dcRe, pixel.dcIm);
        lanes.error[k] = state.error;
        lanes.size[k] = state.size;
    }

    // Where the pixel on lane `k` stands.
    NarrowState Alight(const DeepLanes& lanes, int k, int tier) const
    {
        NarrowState state;
        state.pass = static_cast<int>(lanes.pass[k]);
        state.restarted = lanes.base[k] != 0;
        state.m = static_cast<std::size_t>(lanes.m[k]);
        state.dzRe = lanes.dzRe[k];
        state.dzIm = lanes.dzIm[k];
        state.error = lanes.error[k];
        state.size = lanes.size[k];
        state.tier = tier;
        state.landing = lanes.landed[k] != 0;
        return state;
    }

    // Counts columns [first, last) as CountColumns does, the pixels' single passes far from the
    // reference on the vector lanes: each lane holds a pixel in the middle of its passes, and a pixel
    // handed back goes on in the double loop until it goes on a lane again or is counted, when the
    // lane takes the next pixel. Returns false when cancelled.
    bool CountWithLanes(int first, int last, std::span<int> passes, const std::atomic<bool>& cancel,
                        DeepCounts& counts) const
    {
        const int laneCount = std::min(DeepLaneCount(), MaxDeepLanes);
        DeepLanes lanes;
        std::array<LanePixel, MaxDeepLanes> onLane;
        const int firstTier = skipping ? 0 : RunTiers;
        // The pixels the double loop leaves undecided, for the double-double lanes once it is done.
        std::vector<Pixel> undecided;
        std::int64_t next = static_cast<std::int64_t>(first) * height;
        const std::int64_t end = static_cast<std::int64_t>(last) * height;
        // The next pixel in column order, at its first try.
        const auto take = [&] {
            LanePixel pixel;
            pixel.column = static_cast<int>(next / height);
            pixel.row = static_cast<int>(next % height);
            pixel.tier = firstTier;
            if (!julia) {
                pixel.dcRe = columnNarrow[static_cast<std::size_t>(pixel.column)];
                pixel.dcIm = rowNarrow[static_cast<std::size_t>(pixel.row)];
            }
            ++next;
            return pixel;
        };
        // Goes on with a pixel on the double loop from `state` (or, without one, from the start of its
        // try) until it is counted, which writes its count, or goes on a lane. False when cancelled.
        const auto advance = [&](int k, LanePixel pixel, std::optional<NarrowState> state) {
            for (;;) {
                PixelResult result;
                NarrowState handoff;
                if (!state) {
                    const double d = rowNarrow[static_cast<std::size_t>(pixel.row)];
                    const double c = columnNarrow[static_cast<std::size_t>(pixel.column)];
                    const NarrowStart start = julia ? StartNarrow(c, d, pixel.tier) : StartNarrow(0.0, 0.0, pixel.tier);
                    if (start.result) {
                        result = *start.result;
                    } else {
                        state = start.state;
                    }
                }
                if (state) {
                    result = NarrowRun(*state, pixel.dcRe, pixel.dcIm, cancel, &handoff);
                    pixel.skipped += result.skipped;
                    if (result.outcome == Outcome::Handoff) {
                        onLane[static_cast<std::size_t>(k)] = pixel;
                        Board(lanes, k, pixel, handoff);
                        return true;
                    }
                    result.skipped = pixel.skipped;
                }
                if (Retried(result, pixel.tier)) {
                    ++pixel.tier;
                    pixel.skipped = 0;
                    state.reset();
                    continue;
                }
                if (useDoubledLanes && result.outcome == Outcome::Exact) {
                    counts.skippedPasses += result.skipped;
                    undecided.push_back({pixel.column, pixel.row});
                } else {
                    const int n = Finish(pixel.column, pixel.row, result, cancel, counts);
                    if (n < 0)
                        return false;
                    passes[PixelIndex(pixel.column, pixel.row)] = n;
                }
                if (next == end) {
                    lanes.active[k] = 0;
                    return true;
                }
                pixel = take();
                if (pixel.row == 0 && cancel.load(std::memory_order_relaxed))
                    return false; // a new column: as often as CountColumns looks without the lanes
                state.reset();
            }
        };
        for (int k = 0; k < laneCount && next < end; ++k)
            if (!advance(k, take(), std::nullopt))
                return false;
        for (;;) {
            const std::int64_t stopped = StepDeepLanes(laneShared, lanes, cancel);
            if (stopped < 0)
                return false;
            if (stopped == 0)
                return CountDoubled(undecided, passes, cancel, counts);
            for (int k = 0; k < laneCount; ++k) {
                if ((stopped >> k & 1) == 0)
                    continue;
                const LanePixel pixel = onLane[static_cast<std::size_t>(k)];
                if (!advance(k, pixel, Alight(lanes, k, pixel.tier)))
                    return false;
            }
        }
    }

    struct Pixel {
        int column = 0;
        int row = 0;
    };

    std::size_t PixelIndex(int column, int row) const
    {
        return static_cast<std::size_t>(column) * static_cast<std::size_t>(height) + static_cast<std::size_t>(row);
    }

    // Counts `pixels`, which the double loop left undecided, as Finish does, the double-double loop's
    // passes on its lanes: a lane whose pixel ends takes the next one. Returns false when cancelled.
    bool CountDoubled(std::span<const Pixel> pixels, std::span<int> passes, const std::atomic<bool>& cancel,
                      DeepCounts& counts) const
    {
        if (pixels.empty())
            return true;
        DoubledLanes lanes;
        std::array<Pixel, MaxDoubledLanes> onLane;
        std::size_t next = 0;
        // Puts the next pixel that needs a pass on lane k (none left: the lane stays idle).
        const auto board = [&](int k) {
            while (next < pixels.size()) {
                const Pixel pixel = pixels[next++];
                const Dd re = columnDoubled[static_cast<std::size_t>(pixel.column)];
                const Dd im = rowDoubled[static_cast<std::size_t>(pixel.row)];
                const Dd dcRe = julia ? Dd{} : re;
                const Dd dcIm = julia ? Dd{} : im;
                const DoubledStart start = julia ? StartDoubled(re, im) : StartDoubled(Dd{}, Dd{});
                if (start.decided) {
                    const int n = FinishBeyondDoubled(pixel.column, pixel.row, {Outcome::Wider, 0}, cancel, counts);
                    if (n < 0)
                        return false;
                    passes[PixelIndex(pixel.column, pixel.row)] = n;
                    continue;
                }
                const auto at = static_cast<std::size_t>(k);
                onLane[at] = pixel;
                lanes.active[at] = 1;
                lanes.m[at] = 0;
                lanes.base[at] = start.restarted ? doubledShared.restartBase : 0;
                lanes.length[at] =
                    start.restarted ? doubledShared.restartLength : static_cast<std::int64_t>(reference.doubled.size());
                lanes.pass[at] = 1;
                lanes.dzReHi[at] = start.dzRe.hi;
                lanes.dzReLo[at] = start.dzRe.lo;
                lanes.dzImHi[at] = start.dzIm.hi;
                lanes.dzImLo[at] = start.dzIm.lo;
                lanes.dcReHi[at] = dcRe.hi;
                lanes.dcReLo[at] = dcRe.lo;
                lanes.dcImHi[at] = dcIm.hi;
                lanes.dcImLo[at] = dcIm.lo;
                lanes.dcSize[at] = Size1(dcRe.hi, dcIm.hi);
                lanes.error[at] = start.error;
                lanes.size[at] = start.size;
                return true;
            }
            lanes.active[static_cast<std::size_t>(k)] = 0;
            return true;
        };
        const int laneCount = std::min(DoubledLaneCount(), MaxDoubledLanes);
        for (int k = 0; k < laneCount; ++k)
            if (!board(k))
                return false;
        for (;;) {
            const std::int64_t stopped = StepDoubledLanes(doubledShared, lanes, cancel);
            if (stopped <= 0)
                return stopped == 0;
            for (int k = 0; k < laneCount; ++k) {
                if ((stopped >> k & 1) == 0)
                    continue;
                const auto at = static_cast<std::size_t>(k);
                PixelResult result{Outcome::Wider, 0};
                if (lanes.end[at] == DoubledCounted) {
                    result = {Outcome::Counted, static_cast<int>(lanes.passes[at])};
                    ++counts.doubledPixels;
                } else if (lanes.end[at] == DoubledUndecided) {
                    result = {Outcome::Exact, 0};
                }
                const Pixel pixel = onLane[at];
                const int n = FinishBeyondDoubled(pixel.column, pixel.row, result, cancel, counts);
                if (n < 0)
                    return false;
                passes[PixelIndex(pixel.column, pixel.row)] = n;
                if (!board(k))
                    return false;
            }
        }
    }

    // The pass count of one pixel; −1 when cancelled.
    int Count(int column, int row, const std::atomic<bool>& cancel, DeepCounts& counts) const
    {
        PixelResult result{Outcome::Wider, 0};
        if (doubleDeltas) {
            const double dRe = columnNarrow[static_cast<std::size_t>(column)];
            const double dIm = rowNarrow[static_cast<std::size_t>(row)];
            // With the widest linear runs first; a pixel their error leaves undecided goes again with
            // the narrower ones.
            for (int tier = skipping ? 0 : RunTiers; tier <= RunTiers; ++tier) {
                result =
                    julia ? NarrowLoop(dRe, dIm, 0.0, 0.0, tier, cancel) : NarrowLoop(0.0, 0.0, dRe, dIm, tier, cancel);
                if (!Retried(result, tier))
                    break;
            }
        }
        return Finish(column, row, result, cancel, counts);
    }

    // Whether a try of the double loop at `tier` leaves the pixel to the next tier: undecided after a
    // run, below the last tier (undecided without a run, the next tiers would go the same way).
    static bool Retried(const PixelResult& result, int tier)
    {
        return result.outcome == Outcome::Exact && result.skipped != 0 && tier + 1 < RunTiers;
    }

    // The pass count of one pixel (−1 when cancelled) from the double loop's last try (Wider when the
    // double loop is not used).
    int Finish(int column, int row, PixelResult result, const std::atomic<bool>& cancel, DeepCounts& counts) const
    {
        if (doubleDeltas) {
            counts.skippedPasses += result.skipped; // by the try that decided
            if (result.outcome == Outcome::Counted)
                ++counts.doublePixels;
            if (result.outcome == Outcome::Exact) {
                const Dd ddRe = columnDoubled[static_cast<std::size_t>(column)];
                const Dd ddIm = rowDoubled[static_cast<std::size_t>(row)];
                result =
                    julia ? DoubledLoop(ddRe, ddIm, Dd{}, Dd{}, cancel) : DoubledLoop(Dd{}, Dd{}, ddRe, ddIm, cancel);
                if (result.outcome == Outcome::Counted)
                    ++counts.doubledPixels;
            }
        }
        return FinishBeyondDoubled(column, row, result, cancel, counts);
    }

    // The pass count (−1 when cancelled) after the double-double loop: the wide loop for a pixel out of
    // the double range, and direct iteration for one still undecided.
    int FinishBeyondDoubled(int column, int row, PixelResult result, const std::atomic<bool>& cancel,
                            DeepCounts& counts) const
    {
        const auto c = static_cast<std::size_t>(column);
        const auto r = static_cast<std::size_t>(row);
        if (result.outcome == Outcome::Wider) {
            const WideComplex d = FromParts(columnWide[c], rowWide[r]);
            const auto normal = [](double v) { return v == 0.0 || std::fabs(v) >= SmallestHandOverDc; };
            const double dRe = columnNarrow[c];
            const double dIm = rowNarrow[r];
            const bool handOver = julia || (normal(dRe) && normal(dIm));
            for (int tier = skipping ? 0 : RunTiers; tier <= RunTiers; ++tier) {
                result = julia ? WideLoop(d, WideComplex{}, true, 0.0, 0.0, tier, cancel)
                               : WideLoop(WideComplex{}, d, handOver, dRe, dIm, tier, cancel);
                if (result.outcome != Outcome::Exact || result.skipped == 0)
                    break; // decided, or undecided without a run: pass by pass would go the same way
            }
            counts.skippedPasses += result.skipped; // by the try that decided
            if (result.outcome == Outcome::Wider)   // back below the double range after the hand-over
                result = julia ? WideLoop(d, WideComplex{}, false, 0.0, 0.0, RunTiers, cancel)
                               : WideLoop(WideComplex{}, d, false, 0.0, 0.0, RunTiers, cancel);
            if (result.outcome == Outcome::Counted)
                ++counts.extendedPixels;
        }
        if (result.outcome == Outcome::Cancelled)
            return -1;
        if (result.outcome == Outcome::Exact) {
            ++counts.exactPixels;
            return ExactCount(column, row, cancel, counts);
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

    // The precision: PrecisionMargin bits below the smaller pixel spacing, measured against the largest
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
        bits = PrecisionMargin + top - spacing;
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
    d.view = view;
    d.aRealNumber = setup.AReal;
    d.aImagNumber = setup.AImag;
    d.boundSum = std::make_unique<Mp>(53);
    mpfr_set_zero(d.boundSum->get(), 1);
    for (const DeepNumber* bound : {&view.RealMin, &view.RealMax, &view.ImagMin, &view.ImagMax}) {
        Mp magnitude(53);
        mpfr_abs(magnitude.get(), bound->Get(), MPFR_RNDU);
        mpfr_add(d.boundSum->get(), d.boundSum->get(), magnitude.get(), MPFR_RNDU);
    }
    d.referenceUnitNarrow = std::ldexp(1.0, 4 - d.bits);
    d.referenceUnitWide = WideReal::Of(1.0, 4 - d.bits);
    d.refReal = std::make_unique<Mp>(d.bits);
    d.refImag = std::make_unique<Mp>(d.bits);
    d.GridReal(d.width / 2, d.refReal->get());
    d.GridImag(d.height / 2, d.refImag->get());

    {
        const Wide re = WideOf(d.julia ? d.aReal->get() : d.refReal->get());
        const Wide im = WideOf(d.julia ? d.aImag->get() : d.refImag->get());
        d.aSizeWide = Add(WideReal::Of(std::fabs(re.m), re.e), WideReal::Of(std::fabs(im.m), im.e));
        d.aSize = std::min(ToDouble(d.aSizeWide), std::numeric_limits<double>::max());
    }

    Mp point(d.bits), delta(d.bits);
    for (int column = 0; column < d.width; ++column) {
        d.GridReal(column, point.get());
        mpfr_sub(delta.get(), point.get(), d.refReal->get(), MPFR_RNDN);
        d.columnNarrow.push_back(mpfr_get_d(delta.get(), MPFR_RNDN));
        d.columnDoubled.push_back(DdOf(delta.get()));
        d.columnWide.push_back(WideOf(delta.get()));
    }
    for (int row = 0; row < d.height; ++row) {
        d.GridImag(row, point.get());
        mpfr_sub(delta.get(), point.get(), d.refImag->get(), MPFR_RNDN);
        d.rowNarrow.push_back(mpfr_get_d(delta.get(), MPFR_RNDN));
        d.rowDoubled.push_back(DdOf(delta.get()));
        d.rowWide.push_back(WideOf(delta.get()));
    }

    Mp zero(d.bits);
    mpfr_set_zero(zero.get(), 1);
    bool complete = true;
    if (d.julia) {
        complete =
            d.ComputeOrbit(d.refReal->get(), d.refImag->get(), d.aReal->get(), d.aImag->get(), d.reference, cancel) &&
            d.ComputeOrbit(zero.get(), zero.get(), d.aReal->get(), d.aImag->get(), d.critical, cancel);
    } else {
        complete = d.ComputeOrbit(zero.get(), zero.get(), d.refReal->get(), d.refImag->get(), d.reference, cancel);
    }
    d.cancelled = !complete || (cancel && cancel->load());
    if (!d.cancelled && setup.Skipping) {
        // The largest dc of the picture (0 for Julia), rounded up.
        double dcMax = 0.0;
        double dcSize1 = 0.0;
        if (!d.julia) {
            double re = 0.0;
            double im = 0.0;
            for (const double v : d.columnNarrow)
                re = std::max(re, std::fabs(v));
            for (const double v : d.rowNarrow)
                im = std::max(im, std::fabs(v));
            dcMax = Modulus(re, im);
            dcSize1 = (re + im) * BoundSlack;
        }
        for (std::size_t tier = 0; tier < RunTiers; ++tier) {
            const double tolerance = RunTolerances[tier];
            d.referenceRuns[tier] = BuildRuns(d.reference.narrow, tolerance, d.julia, dcMax, dcSize1,
                                              d.referenceUnitNarrow, d.aSize, cancel);
            if (d.julia)
                d.criticalRuns[tier] = BuildRuns(d.critical.narrow, tolerance, d.julia, dcMax, dcSize1,
                                                 d.referenceUnitNarrow, d.aSize, cancel);
            d.skipping =
                d.skipping || d.referenceRuns[tier].levels.size() > 1 || d.criticalRuns[tier].levels.size() > 1;
        }
        d.cancelled = cancel && cancel->load();
    }
    if (!d.cancelled && d.doubleDeltas && setup.Lanes) {
        for (const Orbit* orbit : {&d.reference, &d.critical}) {
            for (const DoubleComplex& z : orbit->narrow) {
                d.laneRe.push_back(z.re);
                d.laneIm.push_back(z.im);
            }
        }
        d.laneRadius.push_back(-1.0); // what a lane without a run to look up reads
        for (std::size_t tier = 0; tier < RunTiers; ++tier) {
            for (LinearRuns* runs : {&d.referenceRuns[tier], &d.criticalRuns[tier]}) {
                if (runs->levels.size() < 2)
                    continue;
                runs->laneRadiusBase = static_cast<std::int64_t>(d.laneRadius.size());
                for (const LinearRun& run : runs->levels[1])
                    d.laneRadius.push_back(run.radius);
            }
        }
        d.laneShared = {d.laneRe.data(),       d.laneIm.data(), d.laneRadius.data(),
                        d.referenceUnitNarrow, d.aSize,         static_cast<std::int64_t>(d.limit)};
        d.useLanes = true;
        if (DoubledLaneCount() > 0 && HasFusedMultiplyAdd()) {
            for (const Orbit* orbit : {&d.reference, &d.critical}) {
                for (const DdComplex& z : orbit->doubled) {
                    d.doubledReHi.push_back(z.re.hi);
                    d.doubledReLo.push_back(z.re.lo);
                    d.doubledImHi.push_back(z.im.hi);
                    d.doubledImLo.push_back(z.im.lo);
                }
            }
            const Orbit& restart = d.julia ? d.critical : d.reference;
            d.doubledShared = {d.doubledReHi.data(),
                               d.doubledReLo.data(),
                               d.doubledImHi.data(),
                               d.doubledImLo.data(),
                               d.julia ? static_cast<std::int64_t>(d.reference.doubled.size()) : 0,
                               static_cast<std::int64_t>(restart.doubled.size()),
                               d.referenceUnitNarrow,
                               d.aSize,
                               static_cast<std::int64_t>(d.limit)};
            d.useDoubledLanes = true;
        }
    }
}

DeepPlane::~DeepPlane() = default;

std::pair<DeepNumber, DeepNumber> RepellingFixedPoint(const DeepNumber& aReal, const DeepNumber& aImag, int bits)
{
    bits = std::clamp(bits, MinDeepPrecisionBits, MaxDeepPrecisionBits);
    // w = 1 − 4A; √w = (√((|w| + Re w) / 2), ±√((|w| − Re w) / 2)) with the sign of Im w.
    Mp wRe(bits), wIm(bits), modulus(bits), sRe(bits), sIm(bits);
    aReal.RoundInto(wRe.get());
    aImag.RoundInto(wIm.get());
    mpfr_mul_si(wRe.get(), wRe.get(), -4, MPFR_RNDN);
    mpfr_add_ui(wRe.get(), wRe.get(), 1, MPFR_RNDN);
    mpfr_mul_si(wIm.get(), wIm.get(), -4, MPFR_RNDN);
    mpfr_hypot(modulus.get(), wRe.get(), wIm.get(), MPFR_RNDN);
    mpfr_add(sRe.get(), modulus.get(), wRe.get(), MPFR_RNDN);
    mpfr_div_2ui(sRe.get(), sRe.get(), 1, MPFR_RNDN);
    mpfr_sqrt(sRe.get(), sRe.get(), MPFR_RNDN);
    mpfr_sub(sIm.get(), modulus.get(), wRe.get(), MPFR_RNDN);
    mpfr_div_2ui(sIm.get(), sIm.get(), 1, MPFR_RNDN);
    mpfr_sqrt(sIm.get(), sIm.get(), MPFR_RNDN);
    if (mpfr_sgn(wIm.get()) < 0)
        mpfr_neg(sIm.get(), sIm.get(), MPFR_RNDN);
    mpfr_add_ui(sRe.get(), sRe.get(), 1, MPFR_RNDN);
    mpfr_div_2ui(sRe.get(), sRe.get(), 1, MPFR_RNDN);
    mpfr_div_2ui(sIm.get(), sIm.get(), 1, MPFR_RNDN);
    return {DeepNumber::FromMpfr(sRe.get()), DeepNumber::FromMpfr(sIm.get())};
}

int DeepPlane::Width() const { return data_->width; }

int DeepPlane::Height() const { return data_->height; }

int DeepPlane::PrecisionBits() const { return data_->bits; }

bool DeepPlane::Resolved() const { return data_->resolved; }

bool DeepPlane::Cancelled() const { return data_->cancelled; }

int DeepPlane::ReferenceLength() const { return static_cast<int>(data_->reference.narrow.size()) - 1; }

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
    if (d.useLanes)
        complete = !cancel.load(std::memory_order_relaxed) && d.CountWithLanes(first, last, passes, cancel, local);
    for (int column = first; column < last && complete && !d.useLanes; ++column) {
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
        counts->doubledPixels += local.doubledPixels;
        counts->exactPixels += local.exactPixels;
        counts->uncertainPixels += local.uncertainPixels;
        counts->skippedPasses += local.skippedPasses;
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

int DeepPlane::CountPixel(int column, int row, const std::atomic<bool>& cancel) const
{
    const Data& d = *data_;
    if (column < 0 || column >= d.width || row < 0 || row >= d.height)
        throw std::out_of_range("DeepPlane::CountPixel: pixel out of range");
    if (cancel.load(std::memory_order_relaxed))
        return -1;
    if (d.cancelled)
        return 0;
    DeepCounts unused;
    return std::max(d.Count(column, row, cancel, unused), -1);
}

} // namespace morvanes
