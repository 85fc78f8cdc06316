/*
 * Tests DeepNumber, a number held as an MPFR value: reading decimal text, writing shortest or full
 * text, converting to double, arithmetic, copies, and the limits on precision and exponent. Many
 * checks use a path that does not go through DeepNumber's own text code: strtod, snprintf, or MPFR
 * working on the value that Get exposes. Each test builds its numbers with FromText or the double
 * constructor and shares no state with the others. Every MPFR variable made here is initialised
 * and cleared within one function.
 */
#include "core/plane/DeepNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace morvanes {
namespace {

// log10 |x| computed by MPFR from the binary value (independent of the text path).
double Log10Of(const DeepNumber& x)
{
    mpfr_t result;
    // 64 bits give a relative error near 1e-19, so even a logarithm near 1e6 is far inside the
    // 1e-9 tolerance the callers use.
    mpfr_init2(result, 64);
    mpfr_abs(result, x.Get(), MPFR_RNDN);
    mpfr_log10(result, result, MPFR_RNDN);
    const double value = mpfr_get_d(result, MPFR_RNDN);
    mpfr_clear(result);
    return value;
}

TEST(DeepNumber, LongDecimalTextRoundTripsDigitForDigit)
{
    struct Case {
        const char* text;
        const char* written; // the shortest form at the number's own precision
    };
    // Each case is checked three ways: the written text, a text round trip back to an equal value,
    // and the nearest double.
    for (const Case& c : {
             Case{"-0.743643887037158704752191506114774", "-0.743643887037158704752191506114774"},
             Case{"0.1234567890123456789012345678901234567891", "0.1234567890123456789012345678901234567891"},
             Case{"1234567890123456789.012345678901234567891", "1234567890123456789.012345678901234567891"},
             Case{"-9.876543210987654321098765432109876543219e-300", "-9.876543210987654321098765432109876543219e-300"},
             Case{"3.000000000000000000000000000000000000001E+4000", "3.000000000000000000000000000000000000001e+4000"},
             Case{"  +0.00000500", "0.000005"},
             Case{"120e-2", "1.2"},
         }) {
        SCOPED_TRACE(c.text);
        const DeepNumber x = DeepNumber::FromText(c.text);
        EXPECT_EQ(x.ToText(), c.written);
        // Written and read again, the binary value is the same.
        EXPECT_EQ(DeepNumber::FromText(x.ToText()), x);
        // Only finite strtod results are compared, so the 1e+4000 case, which overflows a double
        // to infinity, skips this check.
        if (const double nearest = std::strtod(c.text, nullptr); std::isfinite(nearest)) {
            EXPECT_EQ(x.ToDouble(), nearest);
        }
    }
}

TEST(DeepNumber, TextFollowsTheFieldGrammar)
{
    EXPECT_EQ(DeepNumber::FromText("\xE2\x88\x92"
                                   "1.5")
                  .ToDouble(),
              -1.5);                                                       // U+2212 MINUS SIGN
    EXPECT_EQ(DeepNumber::FromText("\xEF\xBC\x92.5e1x").ToDouble(), 25.0); // full-width 2
    // Texts with no digit before an exponent, and zeros of any sign or exponent, all read as zero.
    for (const char* zero : {"", "abc", "-", ".", "e5", "0.000", "-0e99"}) {
        SCOPED_TRACE(zero);
        const DeepNumber x = DeepNumber::FromText(zero);
        EXPECT_TRUE(x.IsZero());
        EXPECT_EQ(x.ToText(), "0");
    }
}

TEST(DeepNumber, DecimalTextIsRoundedAfreshAtEveryPrecision)
{
    // -0.8 read once is -8/10 rounded to any number of bits, not the 64-bit value widened.
    const DeepNumber a = DeepNumber::FromText("-0.8");
    mpfr_t wide, expected;
    mpfr_init2(wide, 1000);
    mpfr_init2(expected, 1000);
    // At 1000 bits, a widened 64-bit value would have zeros past bit 64, whereas a single rounding
    // of −8/10 does not, so equality shows the text was rounded again at this precision.
    a.RoundInto(wide);
    mpfr_set_si(expected, -8, MPFR_RNDN);
    mpfr_div_ui(expected, expected, 10, MPFR_RNDN);
    EXPECT_TRUE(mpfr_equal_p(wide, expected));
    mpfr_clear(wide);
    mpfr_clear(expected);
}

TEST(DeepNumber, ShortestTextTellsNeighboursApartAtTheGivenPrecision)
{
    for (const double v : {0.1, -0.7436438870371587, 1e-300, 2.5e300, 1.0 / 3.0, 1.7976931348623157e308, 123456789.0}) {
        SCOPED_TRACE(v);
        const std::string text = DeepNumber(v).ToText(53);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v);
        // No shorter decimal reads back as v: the same count of digits as a shortest double form.
        char shortest[64];
        int digits = 1;
        // Finds the fewest significant digits, from 1 to 17, whose %e form reads back as v; 17 is
        // always enough for a double.
        for (; digits <= 17; ++digits) {
            std::snprintf(shortest, sizeof shortest, "%.*e", digits - 1, v);
            if (std::strtod(shortest, nullptr) == v)
                break;
        }
        // Keeps the mantissa digits before any exponent and drops leading zeros, so "0.1" counts 1
        // digit and "1e-300" counts 1.
        std::string significant;
        for (const char ch : text.substr(0, text.find('e')))
            if (ch >= '0' && ch <= '9' && !(significant.empty() && ch == '0'))
                significant += ch;
        EXPECT_EQ(static_cast<int>(significant.size()), digits) << text;
    }
    // At 64 bits, numbers near 1/3 lie 2^-66 ≈ 1.4e-20 apart: 20 digits tell them apart, 19 do not.
    const DeepNumber third = DeepNumber::FromText("0.333333333333333333333333333333333333333333");
    const std::string text64 = third.ToText(64);
    EXPECT_EQ(text64.size(), std::string("0.").size() + 20) << text64;
    mpfr_t a, b;
    mpfr_init2(a, 64);
    mpfr_init2(b, 64);
    mpfr_set(a, third.Get(), MPFR_RNDN);
    mpfr_set_str(b, text64.c_str(), 10, MPFR_RNDN);
    EXPECT_TRUE(mpfr_equal_p(a, b));
    mpfr_clear(a);
    mpfr_clear(b);
    // mpfr_get_str_ndigits gives the digit count MPFR needs for p bits to read back unchanged;
    // FullText writes that many digits after "0.".
    EXPECT_EQ(third.FullText().size(), std::string("0.").size() + mpfr_get_str_ndigits(10, third.PrecisionBits()));
}

TEST(DeepNumber, AMegabyteOfDigitsIsReadAtTheCappedPrecision)
{
    std::string text = "0.";
    text.append(1'000'000, '3');
    const DeepNumber third = DeepNumber::FromText(text);
    EXPECT_EQ(third.PrecisionBits(), MaxDeepPrecisionBits);
    EXPECT_EQ(third.ToDouble(), 1.0 / 3.0);
    // Every digit that the capped precision holds is kept: about 30,100 threes.
    const std::string written = third.ToText();
    EXPECT_GT(written.size(), 30'000u);
    // The search starts at index 2, past "0."; the first non-3 may only be the last, rounded
    // character, or there may be none (npos).
    EXPECT_GE(written.find_first_not_of('3', 2), written.size() - 1); // the last digit is rounded

    std::string ones = "1";
    ones.append(1'000'000, '1');
    const DeepNumber big = DeepNumber::FromText(ones);
    // One followed by a million ones is about 1.111…×10^1000000, so the exponent must survive even
    // though the precision is capped.
    EXPECT_NEAR(Log10Of(big), 1'000'000.0 + std::log10(1.111111111111111), 1e-9);
}

TEST(DeepNumber, ExponentsFarBeyondTheDoubleRange)
{
    const DeepNumber tiny = DeepNumber::FromText("1e-100000");
    EXPECT_FALSE(tiny.IsZero());
    EXPECT_NEAR(Log10Of(tiny), -100000.0, 1e-9);
    EXPECT_EQ(tiny.ToText(), "1e-100000");
    // 1e-100000 underflows a double to 0, but −2.5e100000 saturates at the largest finite double
    // rather than becoming infinity.
    EXPECT_EQ(tiny.ToDouble(), 0.0);
    EXPECT_EQ(DeepNumber::FromText("-2.5e+100000").ToDouble(), -std::numeric_limits<double>::max());

    // Beyond the range: far too small reads 0, far too large saturates at the largest magnitude.
    EXPECT_TRUE(DeepNumber::FromText("1e-9999999").IsZero());
    // An exponent too long for any machine integer still reads as zero instead of failing.
    EXPECT_TRUE(DeepNumber::FromText("1e-99999999999999999999999").IsZero());
    const DeepNumber huge = DeepNumber::FromText("-7e9999999");
    EXPECT_EQ(huge.Sign(), -1);
    EXPECT_EQ(huge.Exponent(), MaxDeepExponent);
    EXPECT_EQ(DeepNumber::FromText("1e99999999999999999999999").Exponent(), MaxDeepExponent);
    // Arithmetic saturates likewise.
    EXPECT_EQ((huge * huge).Exponent(), MaxDeepExponent);
    // Ten multiplications take the exponent to about −1100000; the product is expected to flush to
    // zero, as the text 1e-9999999 does.
    EXPECT_TRUE((tiny * tiny * tiny * tiny * tiny * tiny * tiny * tiny * tiny * tiny * tiny).IsZero());
}

TEST(DeepNumber, SumsAndProductsAreExact)
{
    const DeepNumber one = DeepNumber::FromText("1");
    const DeepNumber small = DeepNumber::FromText("3e-100");
    const DeepNumber sum = one + small;
    // 1 + 3e-100 keeps both parts; a 53-bit sum would lose the small term, and then subtracting 1
    // would give 0.
    EXPECT_EQ(sum - one, small);
    EXPECT_EQ(sum - small, one);
    EXPECT_GT(sum, one);
    const DeepNumber x = DeepNumber::FromText("0.743643887037158704752191506114774");
    EXPECT_EQ((x * x - x * small) + x * small, x * x);
    EXPECT_EQ(-(-x), x);
    EXPECT_EQ((x + (-x)).ToText(), "0");

    // With centre (−0.5, 1) and half-widths of 3e-100, the real span must come out at exactly
    // 6e-100 and the imaginary bounds must straddle 1.
    const DeepRange range = DeepRangeAround(DeepNumber::FromText("-0.5"), one, small, small);
    EXPECT_EQ(range.RealMax - range.RealMin, small + small);
    EXPECT_LT(range.ImagMin, one);
    EXPECT_GT(range.ImagMax, one);
}

TEST(DeepNumber, CopiesAndMovesKeepTheirValues)
{
    DeepNumber a = DeepNumber::FromText("-0.8");
    DeepNumber b = a;
    DeepNumber c = std::move(a);
    EXPECT_EQ(b, c);
    a = c; // a moved-from number can be assigned again
    EXPECT_EQ(a.ToText(), "-0.8");
    b = DeepNumber(2.0);
    EXPECT_EQ(b.ToText(), "2");
    // A NaN double becomes zero, not a NaN value.
    EXPECT_EQ(DeepNumber(std::nan("")).ToText(), "0");
}

} // namespace
} // namespace morvanes
