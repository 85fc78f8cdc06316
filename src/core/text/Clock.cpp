// SystemClock reads the C clock once per call and splits the local broken-down time; the formatting
// reduces any count of seconds to a time of day first, so both patterns show at most 23 hours.

#include "core/text/Clock.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace morvanes {
namespace {

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// A leap second (tm_sec = 60) reads as the last second of its minute.
int SecondsSinceMidnight(const std::tm& local)
{
    const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
    return local.tm_hour * 3600 + local.tm_min * 60 + seconds;
}

} // namespace

int SystemClock::TimeOfDayNow() const
{
    return SecondsSinceMidnight(LocalNow());
}

std::int64_t SystemClock::DateTimeNow() const
{
    const std::tm local = LocalNow();
    // Days since 1970-01-01 of the local civil date (proleptic Gregorian calendar).
    std::int64_t y = static_cast<std::int64_t>(local.tm_year) + 1900;
    const int m = local.tm_mon + 1;
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + local.tm_mday - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const std::int64_t days = era * 146097 + dayOfEra - 719468;
    return days * SecondsPerDay + SecondsSinceMidnight(local);
}

std::string FormatClock(std::int64_t seconds, ClockPattern pattern)
{
    const auto ofDay = static_cast<int>((seconds % SecondsPerDay + SecondsPerDay) % SecondsPerDay);
    const int hours = ofDay / 3600;
    const int minutes = ofDay / 60 % 60;
    const int secs = ofDay % 60;
    std::array<char, 16> text{};
    if (pattern == ClockPattern::HhMmSs)
        std::snprintf(text.data(), text.size(), "%02d:%02d:%02d", hours, minutes, secs);
    else
        std::snprintf(text.data(), text.size(), "%d:%02d:%02d", hours, minutes, secs);
    return text.data();
}

int ElapsedTimeOfDay(int start, int finish)
{
    const int difference = finish - start;
    return difference < 0 ? difference + SecondsPerDay : difference;
}

std::int64_t ElapsedDateTime(std::int64_t start, std::int64_t finish)
{
    return finish - start;
}

} // namespace morvanes
