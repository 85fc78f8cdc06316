#include "Cases.h"

namespace morvanes::bench {

void RunSubdivisionCases(const char*) {}

} // namespace morvanes::bench
