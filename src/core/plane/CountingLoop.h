#pragma once
// The counting loop of the plane scan. Start, bound and step are taken once, by value; the counter
// starts at `start` and runs while it has not passed `bound` in the step's direction (a zero step
// counts upward: counter <= bound; a negative one downward: counter >= bound). After each pass the
// step is added to the counter, so the counter accumulates rounding exactly as repeated addition
// does, and whether the last nominal value is reached depends on that rounding.
//
// The loop always ends. A pass after which adding the step no longer changes the counter (a zero
// step, or a step far below the counter's precision) is the last one; otherwise the counter moves
// by at least half the step each pass, so a loop makes at most about twice its nominal passes. A NaN
// start, bound or step ends it after at most one pass, and a counter that overflows to infinity has
// passed every finite bound.

namespace morvanes {

template <class Body>
constexpr void CountingLoop(double start, double bound, double step, Body&& body)
{
    const bool upward = !(step < 0.0);
    double counter = start;
    while (upward ? counter <= bound : counter >= bound) {
        body(counter);
        const double next = counter + step;
        if (next == counter)
            break;
        counter = next;
    }
}

} // namespace morvanes
