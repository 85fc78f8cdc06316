#pragma once
// A small harness for the benchmark program: each case is timed against the bare computation it
// wraps, both in the same run, alternating round by round so that a slower moment of the machine
// hits both; the report is the ratio of the two medians.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace morvanes::bench {

struct Timing {
    double caseNs;
    double bareNs;
};

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double TimeNs(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

inline Timing Compare(const std::function<void()>& measured, const std::function<void()>& bare, int rounds)
{
    measured(); // warm caches and lazy initialisation
    bare();
    std::vector<double> caseTimes, bareTimes;
    for (int round = 0; round < rounds; ++round) {
        bareTimes.push_back(TimeNs(bare));
        caseTimes.push_back(TimeNs(measured));
    }
    return {Median(caseTimes), Median(bareTimes)};
}

// One line per case: "<case> ratio=<R> case_ms=<…> bare_ms=<…> [extra]".
inline void Report(const std::string& name, Timing timing, const std::string& extra = {})
{
    std::printf("%s ratio=%.2f case_ms=%.3f bare_ms=%.3f%s%s\n", name.c_str(), timing.caseNs / timing.bareNs,
                timing.caseNs / 1e6, timing.bareNs / 1e6, extra.empty() ? "" : " ", extra.c_str());
    std::fflush(stdout);
}

} // namespace morvanes::bench
