#include "core/text/ParseLeadingNumber.h"

#include "support/FuzzSeed.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvanes {
namespace {

struct Case {
    std::string text;
    double expected;
};

void ExpectReads(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(ParseLeadingNumber(c.text), c.expected);
    }
}

TEST(ParseLeadingNumber, ReadsSignDigitsAndFraction)
{
    ExpectReads({
        {"-2", -2.0},
        {"1.5", 1.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"-.25", -0.25},
        {"+7", 7.0},
        {"  3", 3.0},
        {"\t\t-1.5", -1.5},
        {"007.500", 7.5},
        {"0.1", 0.1},
        {"-1.5e0", -1.5},
    });
}

TEST(ParseLeadingNumber, ReadsExponents)
{
    ExpectReads({
        {"1e3", 1000.0},
        {"2.5E-4", 2.5e-4},
        {"-1.5e+2", -150.0},
        {".5e1", 5.0},
        {"5.e-1", 0.5},
        {"1e0000000000000000000000003", 1000.0},
    });
}

TEST(ParseLeadingNumber, StopsAtTheFirstCharacterThatCannotContinue)
{
    ExpectReads({
        {"2.5abc", 2.5},
        {"1 2", 1.0},
        {"1.2.3", 1.2},
        {"2e", 2.0},
        {"2e+", 2.0},
        {"2e-x", 2.0},
        {"3E 5", 3.0},
        {"4,5", 4.0},
        {"1-2", 1.0},
        {"0x10", 0.0},
        {"12\n34", 12.0},
        {std::string("9\0"
                     "1",
                     3),
         9.0},
    });
}

TEST(ParseLeadingNumber, TextThatDoesNotBeginWithANumberReadsZero)
{
    ExpectReads({
        {"", 0.0},
        {"   ", 0.0},
        {"abc", 0.0},
        {"-", 0.0},
        {"+", 0.0},
        {".", 0.0},
        {"-.", 0.0},
        {"e5", 0.0},
        {".e5", 0.0},
        {"--1", 0.0},
        {"+-1", 0.0},
        {"- 1", 0.0},
        {"inf", 0.0},
        {"-infinity", 0.0},
        {"nan", 0.0},
        {"NaN(1)", 0.0},
        {"x1", 0.0},
        {"\n1", 0.0},
    });
}

TEST(ParseLeadingNumber, ReadsFullWidthFormsAndTheMinusSign)
{
    ExpectReads({
        {"\uFF11\uFF12\uFF13", 123.0},            // full-width digits
        {"\u3000\uFF0D\uFF11\uFF0E\uFF15", -1.5}, // ideographic space, full-width minus and period
        {"\uFF0B\uFF12", 2.0},                    // full-width plus
        {"\uFF12\uFF45\uFF13", 2000.0},           // full-width e
        {"\uFF12\uFF25\uFF0D\uFF11", 0.2},        // full-width E with a full-width sign
        {"\u22123.5", -3.5},                      // U+2212 MINUS SIGN
        {"\uFF10\uFF19\uFF18\uFF17\uFF16\uFF15\uFF14", 987654.0},
        {"1\uFF0E5", 1.5}, // mixed widths
        {"\u3000\u3000 \t7", 7.0},
        {"\uFF11\u3000\uFF12", 1.0}, // an ideographic space ends the number
        {"\uFF11\uFF0C\uFF15", 1.0}, // a full-width comma is no decimal point
        {"\uFF41", 0.0},             // a full-width letter other than e
        {"\u00A01", 0.0},            // a no-break space is not a blank
        {"1\xEF\xBC", 1.0},          // a truncated sequence ends the number
        {"\xEF\xBC\x91\xFF", 1.0},
    });
}

TEST(ParseLeadingNumber, SaturatesBeyondTheDoubleRange)
{
    ExpectReads({
        {"1e400", DBL_MAX},
        {"-1e400", -DBL_MAX},
        {"1.7976931348623157e308", DBL_MAX},
        {"1.7976931348623159e308", DBL_MAX}, // rounds past the largest double
        {"-1.8e308", -DBL_MAX},
        {"1e99999999999999999999999", DBL_MAX},
        {"1e-400", 0.0},
        {"-1e-99999999999999999999999", 0.0},
        {"0e99999999999", 0.0},
        {"0.0000e-5", 0.0},
    });
}

TEST(ParseLeadingNumber, ResultIsAlwaysFinite)
{
    for (const char* text : {"1e-320", "4.9e-324", "2.4e-324", "-3e-310", "1e308", "9e308"}) {
        SCOPED_TRACE(text);
        const double value = ParseLeadingNumber(text);
        EXPECT_TRUE(std::isfinite(value));
        EXPECT_LE(std::fabs(value), DBL_MAX);
        if (text[0] == '-')
            EXPECT_LE(value, 0.0);
        else
            EXPECT_GE(value, 0.0);
    }
}

TEST(ParseLeadingNumber, HandlesVeryLongDigitStrings)
{
    const std::string zeros(100000, '0');
    ExpectReads({
        {"1" + zeros, DBL_MAX},
        {"-" + std::string(100000, '9'), -DBL_MAX},
        {"0." + zeros + "1", 0.0},
        {zeros + "42", 42.0},
        {"0." + zeros + "1e100005", 10000.0},
        {"1" + zeros + "e-100000", 1.0},
        {"3." + zeros + "abc", 3.0},
    });
}

// Digits far beyond what a double holds still decide the rounding: 1 + 2^-53 lies exactly halfway
// between 1 and the next double, so it rounds to even (1), while anything above it rounds up.
TEST(ParseLeadingNumber, RoundsCorrectlyWhenDigitsAreDropped)
{
    const std::string halfway = "1.00000000000000011102230246251565404236316680908203125";
    const double above = std::nextafter(1.0, 2.0);
    ExpectReads({
        {halfway, 1.0},
        {halfway + std::string(100000, '0'), 1.0},
        {halfway + std::string(100000, '0') + "1", above},
        {halfway + std::string(2000, '0') + "1e0", above},
    });
}

// The period stays the decimal point when the process runs under a locale whose decimal separator is
// a comma. Setting the global C++ locale to a named locale also sets the C locale.
TEST(ParseLeadingNumber, IgnoresTheProcessLocale)
{
    std::locale previous;
    try {
        previous = std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    }
    const bool commaIsDecimalPoint = std::localeconv()->decimal_point[0] == ',';

    const double period = ParseLeadingNumber("1.5");
    const double comma = ParseLeadingNumber("1,5");
    const double exponent = ParseLeadingNumber("-2.5e-1");

    std::locale::global(previous);

    EXPECT_TRUE(commaIsDecimalPoint);
    EXPECT_EQ(period, 1.5);
    EXPECT_EQ(comma, 1.0);
    EXPECT_EQ(exponent, -0.25);
    EXPECT_NE(std::localeconv()->decimal_point[0], ','); // restored
}

// The UTF-8 full-width form of an ASCII character of a printed number.
std::string FullWidth(char c)
{
    if (c >= '0' && c <= '9')
        return "\xEF\xBC" + std::string(1, static_cast<char>(0x90 + (c - '0'))); // U+FF10 … U+FF19
    switch (c) {
    case '.':
        return "\uFF0E";
    case '-':
        return "\uFF0D";
    case '+':
        return "\uFF0B";
    case 'e':
        return "\uFF45";
    default:
        return std::string(1, c);
    }
}

// Any finite double printed by std::to_chars (shortest, fixed and scientific) reads back as the
// same double: as printed, with full-width characters (all or some), with U+2212 for its minus
// signs or in front of it, and followed by a character that cannot continue a number.
TEST(ParseLeadingNumber, EveryPrintedDoubleReadsBack)
{
    const std::uint64_t seed = testing::FuzzSeed();
    SCOPED_TRACE(testing::ReplayHint(seed));
    std::mt19937_64 random(seed);
    const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };

    std::vector<double> values{0.0,
                               -0.0,
                               1.0,
                               0.1,
                               -2.5,
                               DBL_MAX,
                               -DBL_MAX,
                               DBL_MIN,
                               -DBL_MIN,
                               std::numeric_limits<double>::denorm_min(),
                               std::nextafter(DBL_MIN, 0.0),
                               9007199254740993.0,
                               1e23,
                               5e-324};
    for (int i = 0; i < 20000; ++i) {
        if (chance(60)) {
            // Any bit pattern: every exponent, subnormals included, equally likely.
            const double value = std::bit_cast<double>(random());
            if (std::isfinite(value))
                values.push_back(value);
        } else {
            // The numbers people type: a few digits at a modest scale.
            const auto digits = std::uniform_int_distribution<std::int64_t>(-99999999, 99999999)(random);
            values.push_back(static_cast<double>(digits) /
                             std::pow(10.0, std::uniform_int_distribution<int>(-6, 12)(random)));
        }
    }

    const std::vector<std::string> garbage{"x",      " ",      ",",    ".",    "e",
                                           "E",      "e+",     "-",    "+",    "\uFF0C",
                                           "\u3000", "\u2212", "\xFF", "\x01", std::string(1, '\0'),
                                           "\uFF41", "\uFF0E"};
    char buffer[1100];
    int failures = 0;
    for (const double value : values) {
        for (const auto format : {std::chars_format{}, std::chars_format::fixed, std::chars_format::scientific}) {
            const auto printed = format == std::chars_format{} ? std::to_chars(buffer, std::end(buffer), value)
                                                               : std::to_chars(buffer, std::end(buffer), value, format);
            ASSERT_EQ(printed.ec, std::errc{});
            const std::string plain(buffer, printed.ptr);

            std::string text;
            const int widths = std::uniform_int_distribution<int>(0, 2)(random); // ASCII, full width, mixed
            const bool mathMinus = chance(50);
            for (const char c : plain) {
                if (c == '-' && mathMinus)
                    text += "\u2212";
                else if (widths == 1 || (widths == 2 && chance(50)))
                    text += FullWidth(c);
                else
                    text += c;
            }
            double expected = value;
            if (plain[0] != '-' && chance(25)) {
                text = "\u2212" + text;
                expected = -value;
            }
            if (chance(50))
                text += garbage[std::uniform_int_distribution<std::size_t>(0, garbage.size() - 1)(random)];

            const double plainRead = ParseLeadingNumber(plain);
            const double variantRead = ParseLeadingNumber(text);
            if (plainRead != value || variantRead != expected) {
                ADD_FAILURE() << "\"" << plain << "\" reads " << plainRead << ", \"" << text << "\" reads "
                              << variantRead << ", expected " << expected;
                ASSERT_LT(++failures, 10);
            }
        }
    }
}

} // namespace
} // namespace morvanes
