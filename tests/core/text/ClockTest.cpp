#include "core/text/Clock.h"

#include "support/FixedClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace morvanes {
namespace {

constexpr int Hms(int h, int m, int s)
{
    return h * 3600 + m * 60 + s;
}

struct FormatCase {
    std::int64_t seconds;
    const char* twoDigitHours; // ClockPattern::HhMmSs
    const char* plainHours;    // ClockPattern::HMmSs
};

TEST(FormatClock, FormatsBothPatterns)
{
    const FormatCase cases[] = {
        {0, "00:00:00", "0:00:00"},
        {Hms(9, 5, 3), "09:05:03", "9:05:03"},
        {75, "00:01:15", "0:01:15"},
        {Hms(1, 2, 5), "01:02:05", "1:02:05"},
        {Hms(10, 0, 0), "10:00:00", "10:00:00"},
        {Hms(23, 59, 59), "23:59:59", "23:59:59"},
        {Hms(25, 0, 0), "01:00:00", "1:00:00"},    // whole days are not shown
        {Hms(24, 0, 0), "00:00:00", "0:00:00"},
        {Hms(48, 0, 59) + 86400LL * 1000000, "00:00:59", "0:00:59"},
        {-1, "23:59:59", "23:59:59"},              // counts back from midnight
        {-Hms(25, 0, 0), "23:00:00", "23:00:00"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FormatClock(c.seconds, ClockPattern::HhMmSs), c.twoDigitHours);
        EXPECT_EQ(FormatClock(c.seconds, ClockPattern::HMmSs), c.plainHours);
    }
}

TEST(FormatClock, ExtremeValuesStayWithinADay)
{
    for (const std::int64_t seconds : {INT64_MIN, INT64_MAX}) {
        const std::string text = FormatClock(seconds, ClockPattern::HhMmSs);
        EXPECT_EQ(text.size(), 8u) << text;
    }
}

// A drawing from one second before ten to one second after ten in the morning.
TEST(ElapsedTimeOfDay, DrawingAcrossTenOClock)
{
    const testing::FixedClock clock({Hms(9, 59, 59), Hms(10, 0, 1)});
    const int start = clock.TimeOfDayNow();
    const int finish = clock.TimeOfDayNow();
    EXPECT_EQ(FormatClock(start, ClockPattern::HhMmSs), "09:59:59");
    EXPECT_EQ(FormatClock(finish, ClockPattern::HhMmSs), "10:00:01");
    EXPECT_EQ(FormatClock(ElapsedTimeOfDay(start, finish), ClockPattern::HMmSs), "0:00:02");
}

TEST(ElapsedTimeOfDay, AddsTheDayBackWhenTheDrawingRanPastMidnight)
{
    EXPECT_EQ(ElapsedTimeOfDay(Hms(23, 59, 58), Hms(0, 0, 3)), 5);
    EXPECT_EQ(ElapsedTimeOfDay(Hms(12, 0, 0), Hms(11, 59, 59)), Hms(23, 59, 59));
    EXPECT_EQ(ElapsedTimeOfDay(Hms(8, 0, 0), Hms(8, 0, 0)), 0);
    EXPECT_EQ(ElapsedTimeOfDay(0, Hms(23, 59, 59)), Hms(23, 59, 59));
    EXPECT_EQ(FormatClock(ElapsedTimeOfDay(Hms(23, 0, 0), Hms(1, 30, 0)), ClockPattern::HMmSs), "2:30:00");
}

TEST(ElapsedDateTime, IsThePlainDifference)
{
    const std::int64_t day = 19000LL * 86400;
    EXPECT_EQ(ElapsedDateTime(day + Hms(23, 59, 58), day + 86400 + 3), 5);
    EXPECT_EQ(FormatClock(ElapsedDateTime(day, day + Hms(25, 0, 0)), ClockPattern::HMmSs), "1:00:00");
    EXPECT_EQ(ElapsedDateTime(day + 10, day + 4), -6);
}

TEST(FixedClock, ReplaysItsReadingsAndKeepsTheLast)
{
    const testing::FixedClock clock({5, 7}, {100, 200});
    EXPECT_EQ(clock.TimeOfDayNow(), 5);
    EXPECT_EQ(clock.TimeOfDayNow(), 7);
    EXPECT_EQ(clock.TimeOfDayNow(), 7);
    EXPECT_EQ(clock.DateTimeNow(), 100);
    EXPECT_EQ(clock.DateTimeNow(), 200);
    EXPECT_EQ(clock.DateTimeNow(), 200);
}

// Both readings come from the same local clock: the date-and-time count, taken in the same second,
// falls on the time of day.
TEST(SystemClock, ReadingsAgreeWithEachOther)
{
    const SystemClock clock;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int before = clock.TimeOfDayNow();
        const std::int64_t dateTime = clock.DateTimeNow();
        const int after = clock.TimeOfDayNow();
        ASSERT_GE(before, 0);
        ASSERT_LT(before, SecondsPerDay);
        if (before != after)
            continue; // a second boundary fell between the readings
        EXPECT_EQ(dateTime % SecondsPerDay, before);
        EXPECT_GT(dateTime, 1'600'000'000); // after September 2020
        return;
    }
    FAIL() << "the clock never held still for one second";
}

} // namespace
} // namespace morvanes
