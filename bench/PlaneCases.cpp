#include "Cases.h"

namespace morvanes::bench {

void RunPlaneCases(const char*) {}

} // namespace morvanes::bench
