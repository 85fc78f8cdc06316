#pragma once
// Turns the text of a parameter field into the number it begins with. The field's Enter handler
// passes its whole text here and stores whatever comes back, so the result is always a finite double:
// text that does not begin with a number reads 0, and numbers beyond the double range saturate.
//
// Grammar, after any blanks (space, tab, ideographic space): an optional sign, digits with an
// optional fraction after a period (at least one digit in all), then an optional exponent
// (e or E, optional sign, at least one digit). Reading stops at the first character that cannot
// continue the number; the rest of the text is ignored. The period is the decimal point whatever the
// process locale. The full-width digits, signs, period and e/E that a Japanese input method types
// read as their ASCII counterparts, and U+2212 MINUS SIGN reads as '-'.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvanes {

// The number with which `utf8Text` begins, or 0. Never NaN or infinite: a number too large for a
// double gives the largest finite double of its sign, one too small gives 0. Runs in time linear in
// the length of the text.
double ParseLeadingNumber(std::string_view utf8Text);

// The decimal number with which `utf8Text` begins, by the same grammar, before any rounding: its
// value is ±digits × 10^exponent. `digits` holds the significant digits from the first non-zero one
// on, at most `keptDigits` of them; `droppedNonZero` tells that a non-zero digit beyond those was
// dropped. Text that does not begin with a number, and every form of zero, gives no digits. The
// exponent is kept within about ±10^9 (an exponent written larger is clamped). Linear in the length
// of the text.
struct LeadingDecimal {
    bool negative = false;
    std::string digits;
    std::int64_t exponent = 0;
    bool droppedNonZero = false;
};
LeadingDecimal ReadLeadingDecimal(std::string_view utf8Text, std::size_t keptDigits);

} // namespace morvanes
