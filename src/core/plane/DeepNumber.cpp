/*
 * A DeepNumber holds an MPFR value whose precision is kept between MinDeepPrecisionBits and
 * MaxDeepPrecisionBits, and, when it was read from text, that decimal text as signed digits and a
 * power of ten. RoundInto rounds that exact decimal to another precision rather than rounding the
 * stored binary value a second time. Saturate keeps every stored value inside the exponent range
 * and clears the decimal text whenever the value changes: NaN, zero and underflow become +0, and
 * infinity and overflow become the largest magnitude below 2^MaxDeepExponent. Sums and products
 * get a precision large enough to be exact, up to the clamp. ToText searches for the fewest digits
 * that still read back the same, and Format writes them.
 */
#include "core/plane/DeepNumber.h"

#include "core/text/ParseLeadingNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace morvanes {
namespace {

// Enough decimal digits to fill MaxDeepPrecisionBits, and a few more so that the last bit is
// rounded from the digits themselves.
constexpr std::size_t MaxDeepDigits = 30'112;
// log2(10). FromText gives a number count × this + 16 bits, so 10 digits get ceil(33.2) + 16 = 50
// bits, which the constructor then clamps.
constexpr double BitsPerDigit = 3.321928094887362;
// Decimal orders beyond these lie outside the range for certain, and are settled without asking
// MPFR to build such powers of ten.
constexpr std::int64_t MaxDecimalOrder = 1'030'000;

int ClampBits(std::int64_t bits)
{
    return static_cast<int>(std::clamp<std::int64_t>(bits, MinDeepPrecisionBits, MaxDeepPrecisionBits));
}

// An MPFR variable that frees itself.
class Scratch {
public:
    explicit Scratch(int bits) { mpfr_init2(value_, bits); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() { mpfr_clear(value_); }
    mpfr_ptr get() { return value_; }

private:
    mpfr_t value_;
};

// MPFR's digit text of `value` (value = 0.digits × 10^exponent) with `digits` digits (0: as many
// as a round trip of its precision needs).
std::string MpfrDigits(mpfr_srcptr value, std::size_t digits, mpfr_exp_t& exponent)
{
    // With a null buffer MPFR allocates the string, which must be released by mpfr_free_str and
    // not by free.
    char* raw = mpfr_get_str(nullptr, &exponent, 10, digits, value, MPFR_RNDN);
    std::string text(raw);
    mpfr_free_str(raw);
    return text;
}

// Writes ±0.digits × 10^exponent (digits without sign) positionally or in scientific form.
std::string Format(bool negative, std::string digits, std::int64_t exponent)
{
    // Trailing zeros are stripped, but at least one digit is kept, so digits[0] below always
    // exists.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string text = negative ? "-" : "";
    const std::int64_t scientific = exponent - 1;
    const auto size = static_cast<std::int64_t>(digits.size());
    // For digits "125", exponent 1 gives "1.25", exponent 5 gives "12500" and exponent -2 gives
    // "0.00125" (scientific -3).
    if (scientific >= -7 && scientific <= 20) {
        if (exponent <= 0) {
            text += "0.";
            text.append(static_cast<std::size_t>(-exponent), '0');
            text += digits;
        } else if (exponent >= size) {
            text += digits;
            text.append(static_cast<std::size_t>(exponent - size), '0');
        } else {
            text += digits.substr(0, static_cast<std::size_t>(exponent));
            text += '.';
            text += digits.substr(static_cast<std::size_t>(exponent));
        }
        return text;
    }
    // For digits "125" and exponent 25 this writes "1.25e+24". Exponents below 10 are padded to
    // two digits, as in "e-08".
    text += digits[0];
    if (digits.size() > 1) {
        text += '.';
        text += digits.substr(1);
    }
    const std::int64_t magnitude = scientific < 0 ? -scientific : scientific;
    text += scientific < 0 ? "e-" : "e+";
    if (magnitude < 10)
        text += '0';
    text += std::to_string(magnitude);
    return text;
}

// The digit string of a signed MPFR text split into its sign and digits.
std::pair<bool, std::string> SplitSign(std::string text)
{
    if (!text.empty() && text[0] == '-')
        return {true, text.substr(1)};
    return {false, std::move(text)};
}

} // namespace

DeepNumber::DeepNumber(int bits)
{
    mpfr_init2(value_, ClampBits(bits));
    mpfr_set_zero(value_, 1);
}

DeepNumber::DeepNumber() : DeepNumber(MinDeepPrecisionBits) { }

DeepNumber::DeepNumber(double value) : DeepNumber(MinDeepPrecisionBits)
{
    if (std::isfinite(value))
        mpfr_set_d(value_, value, MPFR_RNDN);
}

DeepNumber DeepNumber::FromText(std::string_view utf8Text)
{
    LeadingDecimal decimal = ReadLeadingDecimal(utf8Text, MaxDeepDigits);
    // Text with no digits yields +0 at the smallest precision.
    if (decimal.digits.empty())
        return DeepNumber();
    const auto count = static_cast<std::int64_t>(decimal.digits.size());
    // The value lies in [10^(order-1), 10^order), since value = digits × 10^exponent.
    const std::int64_t order = count + decimal.exponent;
    DeepNumber number(static_cast<int>(
        std::min<double>(std::ceil(static_cast<double>(count) * BitsPerDigit) + 16.0, MaxDeepPrecisionBits)));
    if (order < -MaxDecimalOrder)
        return number; // far below the smallest magnitude: 0
    if (order > MaxDecimalOrder) {
        mpfr_set_inf(number.value_, decimal.negative ? -1 : 1);
        number.Saturate();
        return number;
    }
    if (decimal.droppedNonZero) { // a sticky digit keeps the rounding of the dropped tail right
        decimal.digits.push_back('1');
        --decimal.exponent;
    }
    // The text is kept so that RoundInto, and ToText through it, round from the exact decimal at
    // any precision.
    number.decimalDigits_ = (decimal.negative ? "-" : "") + decimal.digits;
    number.decimalExponent_ = decimal.exponent;
    // Rounding into its own value_ applies the text at this number's precision.
    number.RoundInto(number.value_);
    number.Saturate();
    return number;
}

DeepNumber DeepNumber::FromMpfr(mpfr_srcptr value)
{
    // The source's precision is kept, and the constructor clamps it.
    DeepNumber number(static_cast<int>(mpfr_get_prec(value)));
    mpfr_set(number.value_, value, MPFR_RNDN);
    number.Saturate();
    return number;
}

DeepNumber::DeepNumber(const DeepNumber& other)
    : decimalDigits_(other.decimalDigits_), decimalExponent_(other.decimalExponent_)
{
    mpfr_init2(value_, mpfr_get_prec(other.value_));
    mpfr_set(value_, other.value_, MPFR_RNDN);
}

DeepNumber::DeepNumber(DeepNumber&& other) noexcept
    : decimalDigits_(std::move(other.decimalDigits_)), decimalExponent_(other.decimalExponent_)
{
    // The moved-from number keeps a valid value of its own (0 at the smallest precision).
    mpfr_init2(value_, MinDeepPrecisionBits);
    mpfr_set_zero(value_, 1);
    // After the swap, `other` holds the zero made just above, so it stays a valid value.
    mpfr_swap(value_, other.value_);
    other.decimalDigits_.clear();
}

DeepNumber& DeepNumber::operator=(const DeepNumber& other)
{
    if (this != &other) {
        // mpfr_set_prec drops the old value. At the same precision the following mpfr_set is
        // exact.
        mpfr_set_prec(value_, mpfr_get_prec(other.value_));
        mpfr_set(value_, other.value_, MPFR_RNDN);
        decimalDigits_ = other.decimalDigits_;
        decimalExponent_ = other.decimalExponent_;
    }
    return *this;
}

DeepNumber& DeepNumber::operator=(DeepNumber&& other) noexcept
{
    // Swapping leaves this number's old value in `other`, which its destructor then frees.
    // Swapping with itself changes nothing.
    mpfr_swap(value_, other.value_);
    std::swap(decimalDigits_, other.decimalDigits_);
    std::swap(decimalExponent_, other.decimalExponent_);
    return *this;
}

DeepNumber::~DeepNumber() { mpfr_clear(value_); }

void DeepNumber::Saturate()
{
    if (mpfr_nan_p(value_) || mpfr_zero_p(value_)) {
        mpfr_set_zero(value_, 1);
        decimalDigits_.clear();
        return;
    }
    const int sign = mpfr_sgn(value_);
    // MPFR stores a value as m × 2^exp with 0.5 ≤ |m| < 1. An exponent above MaxDeepExponent means
    // |value| ≥ 2^MaxDeepExponent, and mpfr_nextbelow then gives the largest magnitude below that
    // at this precision.
    if (mpfr_inf_p(value_) || mpfr_get_exp(value_) > MaxDeepExponent) {
        mpfr_set_ui_2exp(value_, 1, MaxDeepExponent, MPFR_RNDN);
        mpfr_nextbelow(value_);
        if (sign < 0)
            mpfr_neg(value_, value_, MPFR_RNDN);
        decimalDigits_.clear();
    } else if (mpfr_get_exp(value_) - 1 < -MaxDeepExponent) {
        mpfr_set_zero(value_, 1);
        decimalDigits_.clear();
    }
}

int DeepNumber::PrecisionBits() const { return static_cast<int>(mpfr_get_prec(value_)); }

bool DeepNumber::IsZero() const { return mpfr_zero_p(value_) != 0; }

int DeepNumber::Sign() const { return mpfr_sgn(value_); }

std::int64_t DeepNumber::Exponent() const { return IsZero() ? 0 : static_cast<std::int64_t>(mpfr_get_exp(value_)); }

double DeepNumber::ToDouble() const
{
    // Magnitudes beyond the double range come back as infinity and are clamped to ±max, so callers
    // always get a finite double.
    const double value = mpfr_get_d(value_, MPFR_RNDN);
    if (std::isinf(value))
        return value < 0 ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    return value;
}

// Returns MPFR's ternary value: the sign of the rounded result minus the exact one.
int DeepNumber::RoundInto(mpfr_ptr out) const
{
    if (decimalDigits_.empty())
        return mpfr_set(out, value_, MPFR_RNDN);
    const std::string text = decimalDigits_ + "e" + std::to_string(decimalExponent_);
    return mpfr_strtofr(out, text.c_str(), nullptr, 10, MPFR_RNDN);
}

std::string DeepNumber::ToText(int bits) const
{
    if (IsZero())
        return "0";
    bits = std::clamp(bits, 2, MaxDeepPrecisionBits);
    Scratch rounded(bits);
    RoundInto(rounded.get());
    Scratch readBack(bits);
    // Whether `digits` significant digits read back as `rounded`. Enough digits always do; fewer
    // do from some count on, which a bisection finds.
    const auto roundTrips = [&](std::size_t digits) {
        mpfr_exp_t exponent = 0;
        auto [negative, text] = SplitSign(MpfrDigits(rounded.get(), digits, exponent));
        const std::string written = (negative ? "-0." : "0.") + text + "e" + std::to_string(exponent);
        mpfr_set_str(readBack.get(), written.c_str(), 10, MPFR_RNDN);
        return mpfr_equal_p(readBack.get(), rounded.get()) != 0;
    };
    std::size_t low = 1;
    // `high` always round-trips, and the loop ends at the least count that does. At 53 bits it
    // starts from 17.
    std::size_t high = mpfr_get_str_ndigits(10, static_cast<mpfr_prec_t>(bits));
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (roundTrips(middle))
            high = middle;
        else
            low = middle + 1;
    }
    mpfr_exp_t exponent = 0;
    auto [negative, digits] = SplitSign(MpfrDigits(rounded.get(), high, exponent));
    return Format(negative, std::move(digits), exponent);
}

std::string DeepNumber::ToText() const { return ToText(PrecisionBits()); }

std::string DeepNumber::FullText() const
{
    if (IsZero())
        return "0";
    mpfr_exp_t exponent = 0;
    // A count of 0 lets MPFR choose the digits for value_ at its own precision, without the search
    // ToText makes.
    auto [negative, digits] = SplitSign(MpfrDigits(value_, 0, exponent));
    return Format(negative, std::move(digits), exponent);
}

DeepNumber operator+(const DeepNumber& a, const DeepNumber& b)
{
    // Adding zero returns the other operand unchanged, its decimal text and precision included.
    if (a.IsZero())
        return b;
    if (b.IsZero())
        return a;
    // `top` leaves room for a carry and `bottom` is the lowest bit either operand holds. For 1 and
    // 2^-100 at 64 bits each, top = 2 and bottom = min(1 - 64, -99 - 64) = -163, so the sum gets
    // 165 bits and is exact unless clamped.
    const std::int64_t top = std::max(a.Exponent(), b.Exponent()) + 1;
    const std::int64_t bottom = std::min(a.Exponent() - a.PrecisionBits(), b.Exponent() - b.PrecisionBits());
    DeepNumber sum(ClampBits(top - bottom));
    mpfr_add(sum.value_, a.value_, b.value_, MPFR_RNDN);
    sum.Saturate();
    return sum;
}

DeepNumber DeepNumber::operator-() const
{
    DeepNumber negated(*this);
    mpfr_neg(negated.value_, negated.value_, MPFR_RNDN);
    // Toggling the leading '-' keeps the decimal text equal to the negated value.
    if (!negated.decimalDigits_.empty()) {
        if (negated.decimalDigits_[0] == '-')
            negated.decimalDigits_.erase(0, 1);
        else
            negated.decimalDigits_.insert(0, 1, '-');
    }
    return negated;
}

DeepNumber operator-(const DeepNumber& a, const DeepNumber& b) { return a + (-b); }

DeepNumber operator*(const DeepNumber& a, const DeepNumber& b)
{
    // A product of p and q bit mantissas fits in p + q bits, so it is exact unless clamped.
    DeepNumber product(ClampBits(std::int64_t{a.PrecisionBits()} + b.PrecisionBits()));
    mpfr_mul(product.value_, a.value_, b.value_, MPFR_RNDN);
    product.Saturate();
    return product;
}

bool operator==(const DeepNumber& a, const DeepNumber& b) { return mpfr_equal_p(a.value_, b.value_) != 0; }

std::strong_ordering operator<=>(const DeepNumber& a, const DeepNumber& b)
{
    // Values are never NaN, since every path that could make one ends in Saturate, so the
    // three-way result is a strong ordering.
    const int order = mpfr_cmp(a.value_, b.value_);
    return order < 0 ? std::strong_ordering::less
        : order > 0  ? std::strong_ordering::greater
                     : std::strong_ordering::equal;
}

DeepRange DeepRangeAround(const DeepNumber& centreReal, const DeepNumber& centreImag, const DeepNumber& halfWidth,
                          const DeepNumber& halfHeight)
{
    // Each edge is an exact sum or difference at its own precision, so the centre ± half-size is
    // not rounded.
    return {centreReal - halfWidth, centreReal + halfWidth, centreImag - halfHeight, centreImag + halfHeight};
}

} // namespace morvanes
