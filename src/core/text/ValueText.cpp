/*
 * Reads a value's whole text as a double. One leading '+' is dropped, and std::from_chars must
 * then consume every remaining character. A number out of the double range is refused, or, when
 * beyondDoubles is set, replaced by strtod's saturated result.
 */
#include "core/text/ValueText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace morvanes {

std::string_view WithoutLeadingPlus(std::string_view text)
{
    // Checking text[1] keeps a '+' that stands before a sign, so "+-1" reaches from_chars
    // unchanged and is refused. A lone "+" is kept as well and fails as "is not a number".
    if (text.size() > 1 && text.front() == '+' && text[1] != '+' && text[1] != '-')
        text.remove_prefix(1);
    return text;
}

std::optional<double> ParseValueText(std::string_view text, std::string* error, bool beyondDoubles)
{
    const std::string_view digits = WithoutLeadingPlus(text);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || end != digits.data() + digits.size() || ec == std::errc::invalid_argument) {
        if (error)
            *error = "is not a number";
        return std::nullopt;
    }
    if (ec == std::errc::result_out_of_range && beyondDoubles) {
        // strtod saturates where from_chars gives up: overflow to ±inf, underflow towards zero.
        const double nearest = std::strtod(std::string(digits).c_str(), nullptr);
        // For example, strtod turns 1e400 into inf, which copysign replaces with the largest
        // finite double of that sign. It turns 1e-400 into zero or a subnormal, which is returned
        // as it is.
        return std::isinf(nearest) ? std::copysign(std::numeric_limits<double>::max(), nearest) : nearest;
    }
    if (ec == std::errc::result_out_of_range || !std::isfinite(value)) {
        if (error)
            *error = "is not a finite number";
        return std::nullopt;
    }
    return value;
}

} // namespace morvanes
