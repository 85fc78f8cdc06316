// The text is walked once, character by character, through a small decoder that folds the
// full-width forms onto ASCII. The significant digits are collected into a bounded buffer together
// with a decimal exponent, and the final conversion is left to std::from_chars, which rounds
// correctly and ignores the locale. Keeping at most KeptDigits digits plus one "sticky" digit for
// anything non-zero beyond them keeps the conversion correctly rounded (a double's halfway points
// need fewer than 770 significant digits) and the work linear however long the text is.

#include "core/text/ParseLeadingNumber.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace morvanes {
namespace {

constexpr std::size_t KeptDigits = 780;
// Exponents beyond this are far outside the double range either way; clamping keeps the arithmetic
// on the decimal exponent inside std::int64_t.
constexpr std::int64_t ExponentClamp = 1'000'000'000;
// Stands for every character that can be no part of a number.
constexpr char Other = '\x01';

struct Decoded {
    char ascii;         // the ASCII meaning, '\0' at the end of the text, Other if none
    std::size_t length; // bytes the character takes in the text
};

Decoded DecodeAt(std::string_view text, std::size_t pos)
{
    if (pos >= text.size())
        return {'\0', 0};
    const auto byte = [&](std::size_t i) {
        return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0u;
    };
    const unsigned b0 = byte(0);
    if (b0 < 0x80)
        return {b0 == 0 ? Other : static_cast<char>(b0), 1};
    const unsigned b1 = byte(1);
    const unsigned b2 = byte(2);
    if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) // U+3000 IDEOGRAPHIC SPACE
        return {' ', 3};
    if (b0 == 0xE2 && b1 == 0x88 && b2 == 0x92) // U+2212 MINUS SIGN
        return {'-', 3};
    if (b0 == 0xEF && b1 == 0xBC) {
        if (b2 >= 0x90 && b2 <= 0x99) // U+FF10..U+FF19 FULLWIDTH DIGIT ZERO..NINE
            return {static_cast<char>('0' + (b2 - 0x90)), 3};
        switch (b2) {
        case 0x8B:
            return {'+', 3}; // U+FF0B FULLWIDTH PLUS SIGN
        case 0x8D:
            return {'-', 3}; // U+FF0D FULLWIDTH HYPHEN-MINUS
        case 0x8E:
            return {'.', 3}; // U+FF0E FULLWIDTH FULL STOP
        case 0xA5:
            return {'E', 3}; // U+FF25 FULLWIDTH LATIN CAPITAL LETTER E
        default:
            break;
        }
    }
    if (b0 == 0xEF && b1 == 0xBD && b2 == 0x85) // U+FF45 FULLWIDTH LATIN SMALL LETTER E
        return {'e', 3};
    return {Other, 1};
}

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text), current_(DecodeAt(text, 0)) { }

    char Peek() const { return current_.ascii; }
    void Advance()
    {
        pos_ += current_.length;
        current_ = DecodeAt(text_, pos_);
    }
    bool PeekDigit() const { return Peek() >= '0' && Peek() <= '9'; }

    // Lets a look-ahead (an 'e' that turns out not to start an exponent) be undone.
    std::size_t Position() const { return pos_; }
    void Rewind(std::size_t pos)
    {
        pos_ = pos;
        current_ = DecodeAt(text_, pos_);
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    Decoded current_;
};

// The significant digits of the number read so far: value = digits × 10^exponent.
struct Significand {
    std::size_t keptDigits = KeptDigits;
    std::string digits; // from the first non-zero digit on, at most keptDigits
    std::int64_t exponent = 0;
    bool droppedNonZero = false; // a non-zero digit beyond keptDigits was dropped

    void AddIntegerDigit(char d)
    {
        if (digits.empty() && d == '0')
            return;
        if (digits.size() < keptDigits) {
            digits.push_back(d);
        } else {
            ++exponent;
            droppedNonZero |= d != '0';
        }
    }

    void AddFractionDigit(char d)
    {
        if (digits.empty() && d == '0') {
            --exponent;
        } else if (digits.size() < keptDigits) {
            digits.push_back(d);
            --exponent;
        } else {
            droppedNonZero |= d != '0';
        }
    }
};

// Reads the digits and optional sign of an exponent after 'e'/'E'; leaves the reader where it was
// and returns 0 when no digit follows.
std::int64_t ReadExponent(Reader& reader)
{
    const std::size_t start = reader.Position();
    reader.Advance(); // the 'e' or 'E'
    bool negative = false;
    if (reader.Peek() == '+' || reader.Peek() == '-') {
        negative = reader.Peek() == '-';
        reader.Advance();
    }
    if (!reader.PeekDigit()) {
        reader.Rewind(start);
        return 0;
    }
    std::int64_t value = 0;
    while (reader.PeekDigit()) {
        if (value < ExponentClamp)
            value = value * 10 + (reader.Peek() - '0');
        reader.Advance();
    }
    return negative ? -value : value;
}

double Convert(Significand& sig)
{
    if (sig.droppedNonZero) {
        sig.digits.push_back('1');
        --sig.exponent;
    }
    // The value lies in [10^(order-1), 10^order).
    const std::int64_t order = static_cast<std::int64_t>(sig.digits.size()) + sig.exponent;
    constexpr double Largest = std::numeric_limits<double>::max();
    if (order > 310)
        return Largest;
    if (order < -330)
        return 0.0;

    std::string buffer = sig.digits;
    buffer += 'e';
    buffer += std::to_string(sig.exponent);
    double value = 0.0;
    const auto result = std::from_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return order > 0 ? Largest : 0.0;
    if (result.ec != std::errc{} || std::isnan(value))
        return 0.0;
    return std::isinf(value) ? Largest : value;
}

// Reads the sign, digits and exponent of the number at the start of the text; false when the text
// does not begin with a number.
bool ReadNumber(std::string_view utf8Text, bool& negative, Significand& sig)
{
    Reader reader(utf8Text);
    while (reader.Peek() == ' ' || reader.Peek() == '\t')
        reader.Advance();

    negative = false;
    if (reader.Peek() == '+' || reader.Peek() == '-') {
        negative = reader.Peek() == '-';
        reader.Advance();
    }

    bool sawDigit = false;
    while (reader.PeekDigit()) {
        sig.AddIntegerDigit(reader.Peek());
        sawDigit = true;
        reader.Advance();
    }
    if (reader.Peek() == '.') {
        reader.Advance();
        while (reader.PeekDigit()) {
            sig.AddFractionDigit(reader.Peek());
            sawDigit = true;
            reader.Advance();
        }
    }
    if (!sawDigit)
        return false;

    if (reader.Peek() == 'e' || reader.Peek() == 'E')
        sig.exponent += ReadExponent(reader);
    return true;
}

} // namespace

double ParseLeadingNumber(std::string_view utf8Text)
{
    bool negative = false;
    Significand sig;
    if (!ReadNumber(utf8Text, negative, sig) || sig.digits.empty())
        return 0.0;
    const double magnitude = Convert(sig);
    return negative ? -magnitude : magnitude;
}

LeadingDecimal ReadLeadingDecimal(std::string_view utf8Text, std::size_t keptDigits)
{
    LeadingDecimal result;
    Significand sig;
    sig.keptDigits = keptDigits;
    if (!ReadNumber(utf8Text, result.negative, sig) || sig.digits.empty())
        return {};
    result.digits = std::move(sig.digits);
    result.exponent = sig.exponent;
    result.droppedNonZero = sig.droppedNonZero;
    return result;
}

} // namespace morvanes
