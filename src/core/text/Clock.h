#pragma once
// Clock readings and their text forms for the timing panels. A window reads the clock once before it
// clears its picture and once after the last drawing operation, subtracts, and hands all three
// values to FormatClock. Readings come through the abstract Clock so that windows and their tests
// can run on a fixed clock; SystemClock reads the local clock of the machine.

#include <cstdint>
#include <ctime>
#include <string>

namespace morvanes {

constexpr int SecondsPerDay = 24 * 60 * 60;

class Clock {
public:
    virtual ~Clock() = default;
    // The local time of day in whole seconds since midnight, 0 … 86399.
    virtual int TimeOfDayNow() const = 0;
    // The local date and time in whole seconds, counted from 1970-01-01 00:00:00 local time, so that
    // the difference of two readings is the elapsed wall-clock time.
    virtual std::int64_t DateTimeNow() const = 0;
};

// The local clock of the machine; fractions of a second are dropped.
class SystemClock final : public Clock {
public:
    int TimeOfDayNow() const override;
    std::int64_t DateTimeNow() const override;
};

// The two readings of one broken-down local time, as localtime_r gives it (a valid date, tm_sec up
// to 60). SystemClock reads the clock and hands the result to these two.
// Seconds since midnight; a leap second (tm_sec = 60) reads as the last second of its minute.
int TimeOfDayOf(const std::tm& local);
// Seconds since 1970-01-01 00:00:00 of the same calendar (proleptic Gregorian), counted as if every
// day had 86400 seconds; dates before 1970 give negative counts.
std::int64_t DateTimeOf(const std::tm& local);

// The two text forms of a reading. Only these two exist, so the pattern is a closed set rather than
// a format string.
enum class ClockPattern {
    HhMmSs, // "hh:mm:ss": hours of the day as two digits 00 … 23 (start and finish times)
    HMmSs,  // "h:mm:ss": hours without a leading zero (elapsed times)
};

// Formats `seconds` as a time of day: whole days are not shown (25 hours read as 1:00:00), and a
// negative value counts back from midnight (−1 reads as 23:59:59). Minutes and seconds always take
// two digits.
std::string FormatClock(std::int64_t seconds, ClockPattern pattern);

// Elapsed time between two time-of-day readings. A drawing that ran past midnight gives a finish
// earlier than its start; the day it crossed is added back, so 23:59:58 to 00:00:03 is 5 seconds.
int ElapsedTimeOfDay(int start, int finish);

// Elapsed time between two date-and-time readings: the plain difference.
std::int64_t ElapsedDateTime(std::int64_t start, std::int64_t finish);

} // namespace morvanes
