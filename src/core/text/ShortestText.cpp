#include "core/text/ShortestText.h"

#include <charconv>

namespace morvanes {

std::string ShortestText(double value)
{
    // 24 characters hold any double's shortest form ("-2.2250738585072014e-308" is the longest).
    char text[32];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

} // namespace morvanes
