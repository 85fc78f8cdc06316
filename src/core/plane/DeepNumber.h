#pragma once
// Numbers for views far deeper than double precision reaches: the bounds of a deep view and the
// constant of a Julia set, held in MPFR binary floating point with as many bits as they need.
//
// Precision. A number read from text keeps every digit the text gives (up to MaxDeepPrecisionBits
// worth, about 30,100 significant digits; digits beyond those are dropped with correct rounding) and
// also remembers that decimal text, so that rounding it later to any number of bits rounds the
// decimal value itself: "-0.8" is −8/10 at 64 bits and at 5,000. Sums, differences and products are
// exact (their precision grows to hold the whole result) until they would need more than
// MaxDeepPrecisionBits, where they are rounded to that many bits.
//
// Range. A number is 0 or has a magnitude in [2^−MaxDeepExponent, 2^MaxDeepExponent) (about
// 10^±1,023,000). Text or arithmetic beyond that saturates: a magnitude too large becomes the largest
// one of its sign, a non-zero magnitude too small becomes 0. So "1e-100000" is exactly that number,
// "1e-9999999" reads 0 and "1e9999999" reads the largest magnitude. Nothing is ever NaN or infinite.

#include <mpfr.h>

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvanes {

constexpr int MaxDeepPrecisionBits = 100'000;
constexpr int MinDeepPrecisionBits = 64;
constexpr std::int64_t MaxDeepExponent = 3'400'000;

class DeepNumber {
public:
    // 0, at MinDeepPrecisionBits.
    DeepNumber();
    // The double itself (exactly, at MinDeepPrecisionBits); NaN and infinities give 0.
    explicit DeepNumber(double value);
    // The number with which `utf8Text` begins (the grammar of ParseLeadingNumber: blanks, sign,
    // digits with an optional fraction, optional exponent; full-width forms allowed), or 0. Its
    // precision holds every significant digit read: about 3.33 bits per digit plus 16, at least
    // MinDeepPrecisionBits, at most MaxDeepPrecisionBits. Linear in the length of the text.
    static DeepNumber FromText(std::string_view utf8Text);
    // The value of `value` at its own precision (clamped to the limits above), range saturated.
    static DeepNumber FromMpfr(mpfr_srcptr value);

    DeepNumber(const DeepNumber& other);
    DeepNumber(DeepNumber&& other) noexcept;
    DeepNumber& operator=(const DeepNumber& other);
    DeepNumber& operator=(DeepNumber&& other) noexcept;
    ~DeepNumber();

    int PrecisionBits() const;
    bool IsZero() const;
    int Sign() const;
    // The binary exponent e with 2^(e−1) <= |x| < 2^e; meaningless for 0.
    std::int64_t Exponent() const;

    // The nearest double; beyond the double range, the largest finite double of the sign (or 0 below
    // the smallest subnormal), as ParseLeadingNumber saturates.
    double ToDouble() const;
    // The shortest decimal text that reads back (rounded to nearest at `bits` bits) as this number
    // rounded to `bits` bits: what is needed to tell it apart from its neighbours at that
    // precision. Positional for decimal exponents −7 … 20 ("-0.7436438870371587", "12"), otherwise
    // scientific ("1.5e-300"). `bits` is clamped to 2 … MaxDeepPrecisionBits.
    std::string ToText(int bits) const;
    // The shortest text at the number's own precision: reads back as exactly this number.
    std::string ToText() const;
    // Every digit that the number's precision determines (MPFR's round-trip digit count).
    std::string FullText() const;

    // Rounds the number (its decimal text, if it was read from text) to the precision of `out`,
    // to nearest, into `out`. Returns MPFR's ternary value: 0 when `out` holds the number exactly.
    int RoundInto(mpfr_ptr out) const;
    // The binary value at the number's own precision.
    mpfr_srcptr Get() const { return value_; }

    friend DeepNumber operator+(const DeepNumber& a, const DeepNumber& b);
    friend DeepNumber operator-(const DeepNumber& a, const DeepNumber& b);
    friend DeepNumber operator*(const DeepNumber& a, const DeepNumber& b);
    DeepNumber operator-() const;

    friend bool operator==(const DeepNumber& a, const DeepNumber& b);
    friend std::strong_ordering operator<=>(const DeepNumber& a, const DeepNumber& b);

private:
    explicit DeepNumber(int bits);
    void Saturate();

    mpfr_t value_;
    // The decimal text the number was read from, when it was: ±decimalDigits_ × 10^decimalExponent_
    // (plus a sticky digit for dropped non-zero digits). Empty otherwise.
    std::string decimalDigits_;
    std::int64_t decimalExponent_ = 0;
};

// A rectangle of the plane with deep bounds. Nothing is demanded of their order: reversed bounds
// mirror the grid, equal bounds collapse an axis onto one line.
struct DeepRange {
    DeepNumber RealMin;
    DeepNumber RealMax;
    DeepNumber ImagMin;
    DeepNumber ImagMax;
};

// The range of `centre` ± `halfWidth` on the real axis and ± `halfHeight` on the imaginary one
// (exact, as sums are).
DeepRange DeepRangeAround(const DeepNumber& centreReal, const DeepNumber& centreImag, const DeepNumber& halfWidth,
                          const DeepNumber& halfHeight);

} // namespace morvanes
