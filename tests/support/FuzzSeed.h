#pragma once
// The seed and length of a randomized test run. CI runs the fixed default seed; any other run is
// one environment variable away, and a failure names the seed that reproduces it:
//
//   MORVANES_FUZZ_SEED=12345 MORVANES_FUZZ_STARTS=20000 build/tests/app/random_starts_test

#include <cstdint>
#include <cstdlib>
#include <string>

namespace morvanes::testing {

// The seed CI uses.
inline constexpr std::uint64_t DefaultFuzzSeed = 20240611;

// A whole number from the environment variable `name`, or `fallback` when it is unset or is not a
// whole number.
inline std::uint64_t EnvironmentNumber(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return *end == '\0' ? value : fallback;
}

inline std::uint64_t FuzzSeed() { return EnvironmentNumber("MORVANES_FUZZ_SEED", DefaultFuzzSeed); }

// How to run the same case again, for a failure message.
inline std::string ReplayHint(std::uint64_t seed)
{
    return "seed " + std::to_string(seed) + " (rerun with MORVANES_FUZZ_SEED=" + std::to_string(seed) + ")";
}

} // namespace morvanes::testing
