/*
 * Checks how the render's worker count is chosen: ParseThreadCount reads a count from text or
 * returns the fallback, HardwareThreadCount reads the machine, and RenderThreadCount prefers
 * MORVANES_THREADS over the hardware count. The environment test changes that variable and
 * restores any earlier value.
 */
#include "core/render/ThreadCount.h"

#include "core/plane/PointRules.h"
#include "core/render/PlaneRender.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace morvanes {
namespace {

TEST(ThreadCount, ParsesPlainPositiveCounts)
{
    constexpr int Fallback = 7;
    struct Case {
        const char* text;
        int expected;
    };
    // Only plain digits with a nonzero value make a count; signs, spaces, points, letters and zero
    // give the fallback. Large values clamp to 256 instead of wrapping: 4294967297 is 2^32 + 1,
    // which 32-bit wraparound would read as 1.
    const Case cases[] = {
        {nullptr, Fallback},
        {"", Fallback},
        {"0", Fallback},
        {"000", Fallback},
        {"1", 1},
        {"2", 2},
        {"08", 8},
        {"256", 256},
        {"257", 256},
        {"4294967297", 256},
        {"99999999999999999999999999", 256},
        {"-3", Fallback},
        {"+3", Fallback},
        {" 3", Fallback},
        {"3 ", Fallback},
        {"3x", Fallback},
        {"x3", Fallback},
        {"three", Fallback},
        {"1.5", Fallback},
        {"0x10", Fallback},
        {"1e2", Fallback},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseThreadCount(c.text, Fallback), c.expected) << '"' << (c.text ? c.text : "(null)") << '"';
}

TEST(ThreadCount, HardwareCountIsAtLeastOne)
{
    const int n = HardwareThreadCount();
    EXPECT_GE(n, 1);
    EXPECT_LE(n, MaxRenderThreads);
    // hardware_concurrency returns 0 when the count is unknown, so the exact match is checked only
    // for a value within range.
    if (std::thread::hardware_concurrency() >= 1 && std::thread::hardware_concurrency() <= 256) {
        EXPECT_EQ(n, static_cast<int>(std::thread::hardware_concurrency()));
    }
}

// The environment variable decides the workers of a render that names no count of its own.
TEST(ThreadCount, EnvironmentOverridesTheDefault)
{
    const char* saved = std::getenv("MORVANES_THREADS");
    // Copied at once, since setenv may invalidate the pointer getenv returned.
    const std::string restore = saved ? saved : "";

    ::setenv("MORVANES_THREADS", "3", 1);
    EXPECT_EQ(RenderThreadCount(), 3);
    {
        PlaneRender render({ScanPlaneGrid({-2.0, 1.0, -1.5, 1.5}, PlanePictureSide, PlanePictureSide),
                            ScalarColumnEvaluator(MandelbrotPointRule{}), 0, DefaultBandColumns},
                           {});
        EXPECT_EQ(render.Threads(), 3);
        // Lets the workers finish before the block ends and the variable changes.
        render.Wait();
        EXPECT_TRUE(render.Finished());
    }
    ::setenv("MORVANES_THREADS", "lots", 1);
    EXPECT_EQ(RenderThreadCount(), HardwareThreadCount());
    ::setenv("MORVANES_THREADS", "0", 1);
    EXPECT_EQ(RenderThreadCount(), HardwareThreadCount());
    ::setenv("MORVANES_THREADS", "1000", 1);
    EXPECT_EQ(RenderThreadCount(), MaxRenderThreads);
    ::unsetenv("MORVANES_THREADS");
    EXPECT_EQ(RenderThreadCount(), HardwareThreadCount());

    // If the variable was unset before, the unsetenv above has already left it unset.
    if (saved)
        ::setenv("MORVANES_THREADS", restore.c_str(), 1);
}

} // namespace
} // namespace morvanes
