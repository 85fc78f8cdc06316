// SystemClock reads the C clock once per call and splits the local broken-down time; the calendar
// date becomes a day count through std::chrono's civil calendar. The formatting
// reduces any count of seconds to a time of day first, so both patterns show at most 23 hours.

#include "core/text/Clock.h"

#include <array>
#include <chrono>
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

} // namespace

int TimeOfDayOf(const std::tm& local)
{
    const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
    return local.tm_hour * 3600 + local.tm_min * 60 + seconds;
}

std::int64_t DateTimeOf(const std::tm& local)
{
    using namespace std::chrono;
    const sys_days date{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
    return std::int64_t{date.time_since_epoch().count()} * SecondsPerDay + TimeOfDayOf(local);
}

int SystemClock::TimeOfDayNow() const { return TimeOfDayOf(LocalNow()); }

std::int64_t SystemClock::DateTimeNow() const { return DateTimeOf(LocalNow()); }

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

std::int64_t ElapsedDateTime(std::int64_t start, std::int64_t finish) { return finish - start; }

} // namespace morvanes
