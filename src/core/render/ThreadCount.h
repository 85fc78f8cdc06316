#pragma once
// How many worker threads a render uses: as many as the machine runs at once, unless the environment
// variable MORVANES_THREADS names a count.

namespace morvanes {

constexpr int MaxRenderThreads = 256;

// The count a text names: a plain decimal number (digits only, nothing around them) of at least 1,
// clamped to MaxRenderThreads. A null or empty text, 0, a sign, spaces or anything else that is not
// such a number gives `fallback`.
int ParseThreadCount(const char* text, int fallback);

// std::thread::hardware_concurrency(), clamped to 1 … MaxRenderThreads (it may report 0).
int HardwareThreadCount();

// ParseThreadCount(getenv("MORVANES_THREADS"), HardwareThreadCount()), read at every call.
int RenderThreadCount();

} // namespace morvanes
