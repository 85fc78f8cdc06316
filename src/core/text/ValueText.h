#pragma once
// A value written out as text, as the render command's NAME=VALUE and a saved picture's texts give
// it: the whole text is one decimal number (std::from_chars: 1.5, -2, 1e-10; one leading '+' is
// allowed), and it must be a finite double. Unlike a field, which reads the number its text begins
// with, nothing may follow the number.

#include <optional>
#include <string>
#include <string_view>

namespace morvanes {

// The text without one leading '+' (a '+' before a sign stays, and is refused by the readers).
std::string_view WithoutLeadingPlus(std::string_view text);

// The whole text as a finite double; otherwise nothing, and `error` (when not null) says "is not a
// number" or "is not a finite number". With `beyondDoubles`, a number too large or too small for a
// double (a bound of a deep view, 1e-400) is taken as its nearest finite double instead (±max, or
// zero and the subnormals below the smallest normal), for values whose text is kept beside them.
std::optional<double> ParseValueText(std::string_view text, std::string* error = nullptr, bool beyondDoubles = false);

} // namespace morvanes
