#pragma once
// The shortest decimal text that reads back as exactly the same double: what the fields show for a
// value the program set itself, and what a saved picture records of every value.

#include <string>

namespace morvanes {

// "-0.5", "1e-07", "1e+300"; "nan", "inf" and "-inf" for the values that are not finite.
std::string ShortestText(double value);

} // namespace morvanes
