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

#include <string_view>

namespace morvanes {

// The number with which `utf8Text` begins, or 0. Never NaN or infinite: a number too large for a
// double gives the largest finite double of its sign, one too small gives 0. Runs in time linear in
// the length of the text.
double ParseLeadingNumber(std::string_view utf8Text);

} // namespace morvanes
