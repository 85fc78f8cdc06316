#include "core/render/ThreadCount.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace morvanes {

int ParseThreadCount(const char* text, int fallback)
{
    if (text == nullptr || *text == '\0')
        return fallback;
    long count = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return fallback;
        // Past the cap the exact value no longer matters; stopping there keeps it from overflowing.
        count = std::min<long>(count * 10 + (*p - '0'), MaxRenderThreads + 1L);
    }
    if (count == 0)
        return fallback;
    return static_cast<int>(std::min<long>(count, MaxRenderThreads));
}

int HardwareThreadCount()
{
    // Asking the system costs a read of /sys each time, a good part of a short drawing's start.
    static const unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(n, 1u, static_cast<unsigned>(MaxRenderThreads)));
}

int RenderThreadCount()
{
    // getenv is read-only here; the program sets no environment variables while it runs.
    return ParseThreadCount(std::getenv("MORVANES_THREADS"), HardwareThreadCount());
}

} // namespace morvanes
