#include "core/text/Clock.h"

#include "support/FixedClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace morvanes {
namespace {

constexpr int Hms(int h, int m, int s) { return h * 3600 + m * 60 + s; }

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
        {Hms(25, 0, 0), "01:00:00", "1:00:00"}, // whole days are not shown
        {Hms(24, 0, 0), "00:00:00", "0:00:00"},
        {Hms(48, 0, 59) + 86400LL * 1000000, "00:00:59", "0:00:59"},
        {-1, "23:59:59", "23:59:59"}, // counts back from midnight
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

std::tm LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    return local;
}

struct DateCase {
    int year, month, day, hour, minute, second;
    std::int64_t days; // whole days since 1970-01-01
    int timeOfDay;     // seconds since midnight
};

// Day numbers counted by hand: 365 a year plus one for each leap year passed (every fourth year,
// except century years that 400 does not divide), then the days of the months before.
TEST(DateTimeOf, CountsRealCalendarDays)
{
    const DateCase cases[] = {
        {1970, 1, 1, 0, 0, 0, 0, 0},                     // the epoch, at midnight
        {1969, 12, 31, 23, 59, 59, -1, Hms(23, 59, 59)}, // the second before it
        // 1970 … 1999: 30 years, 7 leap years (1972 … 1996), so 30 · 365 + 7 = 10957 days to 2000.
        {1999, 12, 31, 23, 59, 59, 10956, Hms(23, 59, 59)},
        {2000, 1, 1, 0, 0, 0, 10957, 0},
        // 2000 is a leap year (400 divides it): January 31 + February 29 days.
        {2000, 3, 1, 0, 0, 0, 10957 + 31 + 29, 0},
        // 1970 … 2023: 54 years, 13 leap years (1972 … 2020): 19723 days to 2024-01-01; then
        // January 31 days and February 28 more reach February 29.
        {2024, 2, 28, 23, 59, 59, 19723 + 31 + 27, Hms(23, 59, 59)},
        {2024, 2, 29, 0, 0, 0, 19723 + 31 + 28, 0},
        {2024, 2, 29, 12, 30, 15, 19723 + 31 + 28, Hms(12, 30, 15)},
        {2024, 3, 1, 0, 0, 0, 19723 + 31 + 29, 0},
        // 1970 … 2099: 130 years, 32 leap years (1972 … 2096): 47482 days to 2100-01-01. 2100 is no
        // leap year (100 divides it, 400 does not): February 28 is followed by March 1.
        {2100, 2, 28, 23, 59, 59, 47482 + 31 + 27, Hms(23, 59, 59)},
        {2100, 3, 1, 0, 0, 0, 47482 + 31 + 28, 0},
        // A leap second reads as the last second of its minute. 1970 … 2015: 46 years, 11 leap
        // years: 16801 days to 2016-01-01; December 31 of the leap year 2016 is 365 days later.
        {2016, 12, 31, 23, 59, 60, 16801 + 365, Hms(23, 59, 59)},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":"
                                          << c.minute << ":" << c.second);
        const std::tm local = LocalTime(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(TimeOfDayOf(local), c.timeOfDay);
        EXPECT_EQ(DateTimeOf(local), c.days * SecondsPerDay + c.timeOfDay);
    }
}

// Both readings come from the same local clock: the date-and-time count, taken in the same second,
// falls on the time of day, and it is the C library's count of seconds since 1970 (UTC) moved by the
// zone's offset from UTC.
TEST(SystemClock, ReadingsAgreeWithEachOtherAndWithTheCLibrary)
{
    const SystemClock clock;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::time_t utc = std::time(nullptr);
        const int before = clock.TimeOfDayNow();
        const std::int64_t dateTime = clock.DateTimeNow();
        const int after = clock.TimeOfDayNow();
        ASSERT_GE(before, 0);
        ASSERT_LT(before, SecondsPerDay);
        if (before != after || std::time(nullptr) != utc)
            continue; // a second boundary fell between the readings
        std::tm local{};
        localtime_r(&utc, &local);
        EXPECT_EQ(dateTime % SecondsPerDay, before);
        EXPECT_EQ(dateTime, static_cast<std::int64_t>(utc) + local.tm_gmtoff);
        return;
    }
    FAIL() << "the clock never held still for one second";
}

} // namespace
} // namespace morvanes
