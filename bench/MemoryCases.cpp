// The program's resident memory under a long random session: one process, every window, the random
// user of the window test (hostile texts typed and pasted into the fields, "start", "clear", "menu",
// closing and reopening), reported after 100 starts, after 500 and at the end (5,000 starts). The
// first hundred starts still open windows and fill caches; a program whose memory levels off shows
// about the same figure after 500 starts and at the end.

#include "Cases.h"

#include "app/Windows.h"
#include "support/FuzzSeed.h"
#include "support/RandomUser.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace morvanes::bench {

namespace {

// The resident set of this process in megabytes, from /proc/self/statm (its second field, in pages).
double ResidentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace

void RunMemoryCases(const char* filter)
{
    if (!Selected("random_starts_memory", filter))
        return;
    const std::uint64_t seed = testing::FuzzSeed();
    const std::uint64_t starts = testing::EnvironmentNumber("MORVANES_FUZZ_STARTS", 5000);
    Windows windows([] {});
    windows.ShowMenu();
    QCoreApplication::processEvents();
    testing::RandomUser user(windows, seed);
    std::uint64_t done = 0;
    const auto count = [&](FigureWindow&, testing::StartCost) { ++done; };
    const auto begin = std::chrono::steady_clock::now();
    while (done < 100)
        user.Round(count);
    const double early = ResidentMegabytes();
    while (done < 500 && done < starts)
        user.Round(count);
    const double settled = ResidentMegabytes();
    while (done < starts)
        user.Round(count);
    const double late = ResidentMegabytes();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("random_starts_memory rss_mb_after_100=%.1f rss_mb_after_500=%.1f rss_mb_after_%llu=%.1f seconds=%.1f "
                "seed=%llu\n",
                early, settled, static_cast<unsigned long long>(starts), late, seconds,
                static_cast<unsigned long long>(seed));
    std::fflush(stdout);
}

} // namespace morvanes::bench
