#pragma once
// A clock for tests: each reading returns the next value of its list and then keeps returning the
// last one, so a test can script the start and finish readings of a drawing.

#include "core/text/Clock.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace morvanes::testing {

class FixedClock final : public Clock {
public:
    FixedClock(std::vector<int> timesOfDay, std::vector<std::int64_t> dateTimes = {0})
        : timesOfDay_(std::move(timesOfDay)), dateTimes_(std::move(dateTimes))
    { }

    int TimeOfDayNow() const override { return Next(timesOfDay_, timeIndex_); }
    std::int64_t DateTimeNow() const override { return Next(dateTimes_, dateIndex_); }

private:
    template <class T>
    static T Next(const std::vector<T>& values, std::size_t& index)
    {
        if (values.empty())
            return T{};
        const T value = values[index];
        if (index + 1 < values.size())
            ++index;
        return value;
    }

    std::vector<int> timesOfDay_;
    std::vector<std::int64_t> dateTimes_;
    mutable std::size_t timeIndex_ = 0;
    mutable std::size_t dateIndex_ = 0;
};

} // namespace morvanes::testing
