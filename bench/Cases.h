#pragma once
// The benchmark's groups of cases; each runs the cases whose name contains `filter`.

#include <cstdint>
#include <string>

namespace morvanes::bench {

inline bool Selected(const std::string& name, const char* filter) { return name.find(filter) != std::string::npos; }

// A sink the optimiser cannot see through.
inline volatile std::uint32_t g_sink;

void RunSurfaceCases(const char* filter);
void RunPlaneCases(const char* filter);
void RunSubdivisionCases(const char* filter);

} // namespace morvanes::bench
