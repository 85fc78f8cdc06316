// The vector kernels, once per instruction set: Highway's foreach_target.h compiles this file again
// for every target it knows (the part between HWY_BEFORE_NAMESPACE and HWY_AFTER_NAMESPACE), and
// the dispatch tables at the end pick the best one the processor runs at the first call.
//
// Each kernel is the scalar rule written for a vector of points, with the same operations in the
// same order: a product and a sum stay two roundings (no MulAdd; the file is compiled with
// -ffp-contract=off so that the compiler does not fuse them either), division and square root are
// the IEEE operations of the instruction set, and every test is negated where the scalar rule
// negates it, so a NaN goes the same way. Pass numbers are carried in doubles, exact far beyond
// any int limit.

#include "core/plane/PassKernels.h"

#include "core/plane/PointRules.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "core/plane/PassKernels.cpp"
#include <hwy/foreach_target.h> // re-includes this file once per target

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace morvanes {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;
using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;
using M = hn::Mask<D>;

// Vectors counted side by side, each a slot of its own: while one waits for the result of its last
// operation, the processor works on the others. A slot whose points are all done takes the next
// vector of points at once, so no slot waits for the slowest point of another, and only the last
// few vectors of a call share a wait (a full Mandelbrot view: 9 % more passes than its points
// need, where groups of four vectors ending together took 31 %). Three slots keep the vector units
// busy for both rules here: the escape rule's chain of three dependent operations and the Newton
// pass's division and square root; two are slower, four or more no faster.
constexpr int EscapeSlots = 3;
constexpr int NewtonSlots = 3;
// Passes between two looks at the stop flag: a few microseconds of work.
constexpr int StopCheckPasses = 4096;
// Points per stream: its pass clock (a double, one tick a pass of all slots) then stays below 2^51,
// an exact integer, for any int limit.
constexpr std::size_t StreamPoints = std::size_t{1} << 20;

bool Stopped(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(std::memory_order_relaxed); }

// Where a stream's points come from and where their counts go. The real parts are re[i], or
// `column` for every point when re is null.
struct Points {
    const double* re;
    double column;
    const double* im;
    int* passes;
    std::size_t count;
};

// The bookkeeping of one slot: its first point, how many of the vector's lanes are points, and the
// pass clock's reading when they were loaded (a lane's own pass is the clock minus that).
struct Slot {
    std::size_t first = 0;
    std::size_t points = 0; // 0: idle, nothing left to load
    double start = 0.0;
    double last = 0.0; // the clock's reading at the limit's pass
};

// Loads the vector of points from `first` (real and imaginary parts), the lanes past the end of the
// points left 0 and out of `running`.
HWY_INLINE void LoadPoints(D d, const Points& from, std::size_t first, std::size_t points, V& re, V& im, M& running)
{
    const std::size_t lanes = hn::Lanes(d);
    if (points == lanes) {
        re = from.re ? hn::LoadU(d, from.re + first) : hn::Set(d, from.column);
        im = hn::LoadU(d, from.im + first);
    } else {
        HWY_ALIGN double tailRe[hn::MaxLanes(D())] = {};
        HWY_ALIGN double tailIm[hn::MaxLanes(D())] = {};
        for (std::size_t j = 0; j < points; ++j) {
            tailRe[j] = from.re ? from.re[first + j] : from.column;
            tailIm[j] = from.im[first + j];
        }
        re = hn::Load(d, tailRe);
        im = hn::Load(d, tailIm);
    }
    running = hn::FirstN(d, points);
}

// Writes a finished slot's counts: `found` holds the clock's reading at each lane's last pass
// (escaped or settled), 0 for a lane that never was.
HWY_INLINE void StoreCounts(D d, const Points& to, const Slot& slot, V found)
{
    const hn::Rebind<std::int32_t, D> di;
    const V passes = hn::IfThenElseZero(found != hn::Zero(d), hn::Sub(found, hn::Set(d, slot.start)));
    const auto counts = hn::DemoteTo(di, passes);
    const std::size_t lanes = hn::Lanes(d);
    if (slot.points == lanes) {
        hn::StoreU(counts, di, to.passes + slot.first);
        return;
    }
    HWY_ALIGN std::int32_t tail[hn::MaxLanes(D())];
    hn::Store(counts, di, tail);
    for (std::size_t j = 0; j < slot.points; ++j)
        to.passes[slot.first + j] = tail[j];
}

// f(std::integral_constant<int, k>) for every slot k: the slots' vectors are then named by constants
// and stay in registers.
template <int Slots, class F>
HWY_INLINE void ForEachSlot(F&& f)
{
    [&]<int... K>(std::integer_sequence<int, K...>) HWY_ATTR __attribute__((always_inline))
    {
        (f(std::integral_constant<int, K>{}), ...);
    }
    (std::make_integer_sequence<int, Slots>{});
}

// running ∧ (norm <= bound): one masked comparison where AVX-512 has it.
HWY_INLINE M StillIn(M running, V norm, V bound)
{
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    return M{_mm512_mask_cmp_pd_mask(running.raw, norm.raw, bound.raw, _CMP_LE_OQ)};
#else
    return hn::And(running, norm <= bound);
#endif
}

// The slots of one stream: each takes the next vector of points in turn until none is left.
template <int Slots>
struct Stream {
    Points points;
    double limit;
    Slot slot[Slots];
    std::size_t next = 0;
    int busy = 0; // slots with points

    // Hands slot k the next vector of points, if any; `clock` is the pass clock's reading now.
    template <class K, class Load>
    HWY_INLINE void Refill(D d, K k, double clock, Load&& load)
    {
        const std::size_t lanes = hn::Lanes(d);
        if (next >= points.count) {
            if (slot[k].points != 0)
                --busy;
            slot[k].points = 0;
            return;
        }
        if (slot[k].points == 0)
            ++busy;
        slot[k] = {next, std::min(lanes, points.count - next), clock, clock + limit};
        next += slot[k].points;
        load(k);
    }
};

// z ← z² + c (as detail::EscapePass) for a stream of points, Slots vectors side by side. Mandelbrot
// starts every point at z = 0 with c the point; Julia at z = the point with c = A.
template <int Slots>
HWY_INLINE void EscapeStream(D d, const RuleSetup& setup, const Points& points, const std::atomic<bool>* stop)
{
    const bool julia = setup.Rule == PlaneRule::Julia;
    const V two = hn::Set(d, 2.0);
    const V bound = hn::Set(d, EscapeBound);
    const V one = hn::Set(d, 1.0);
    const double limit = setup.Limit;
    V x[Slots], y[Slots], xx[Slots], yy[Slots], cRe[Slots], cIm[Slots], found[Slots];
    M running[Slots];
    ForEachSlot<Slots>([&](auto k) HWY_ATTR __attribute__((always_inline)) {
        x[k] = y[k] = xx[k] = yy[k] = cRe[k] = cIm[k] = found[k] = hn::Zero(d);
    });
    Stream<Slots> stream{points, limit, {}};
    double clock = 0.0;
    V clockV = hn::Zero(d);
    int untilCheck = StopCheckPasses;
    const auto load = [&](auto k) HWY_ATTR __attribute__((always_inline))
    {
        V re, im;
        LoadPoints(d, points, stream.slot[k].first, stream.slot[k].points, re, im, running[k]);
        if (julia) {
            x[k] = re;
            y[k] = im;
            cRe[k] = hn::Set(d, setup.AReal);
            cIm[k] = hn::Set(d, setup.AImag);
        } else {
            x[k] = y[k] = hn::Zero(d);
            cRe[k] = re;
            cIm[k] = im;
        }
        xx[k] = hn::Mul(x[k], x[k]);
        yy[k] = hn::Mul(y[k], y[k]);
        found[k] = hn::Zero(d);
    };
    ForEachSlot<Slots>([&](auto k) HWY_ATTR __attribute__((always_inline)) {
        running[k] = hn::FirstN(d, 0);
        stream.Refill(d, k, clock, load);
    });
    while (stream.busy > 0) {
        clock += 1.0;
        clockV = hn::Add(clockV, one);
        ForEachSlot<Slots>([&](auto k) HWY_ATTR __attribute__((always_inline)) {
            const V nextX = hn::Add(hn::Sub(xx[k], yy[k]), cRe[k]);
            const V nextY = hn::Add(hn::Mul(hn::Mul(two, x[k]), y[k]), cIm[k]);
            x[k] = nextX;
            y[k] = nextY;
            xx[k] = hn::Mul(x[k], x[k]);
            yy[k] = hn::Mul(y[k], y[k]);
            // `found` keeps the pass of each lane while it runs: the escaping pass once it stops.
            found[k] = hn::IfThenElse(running[k], clockV, found[k]);
            running[k] = StillIn(running[k], hn::Add(xx[k], yy[k]), bound);
        });
        ForEachSlot<Slots>([&](auto k) HWY_ATTR __attribute__((always_inline)) {
            if ((hn::AllFalse(d, running[k]) || clock == stream.slot[k].last) && stream.slot[k].points != 0)
                [[unlikely]] {
                // A lane still running at the limit never escaped: 0.
                StoreCounts(d, points, stream.slot[k], hn::IfThenZeroElse(running[k], found[k]));
                stream.Refill(d, k, clock, load);
            }
        });
        if (--untilCheck == 0) {
            if (Stopped(stop))
                return;
            untilCheck = StopCheckPasses;
        }
    }
}

// z ← 0.67 z + 1 / (3 z²) (as NewtonPointRule) for a stream of points, Slots vectors side by side.
// Its loop over the passes is EscapeStream's, written out again: drawn into one function taking the
// pass and the hand-over as callables, the slots' vectors no longer all stayed in registers and both
// kernels lost 5 %.
template <int Slots>
HWY_INLINE void NewtonStream(D d, const RuleSetup& setup, const Points& points, const std::atomic<bool>* stop)
{
    const V tolerance = hn::Set(d, NewtonTolerance);
    const V largest = hn::Set(d, std::numeric_limits<double>::max());
    const V coefficient = hn::Set(d, NewtonCoefficient);
    const V one = hn::Set(d, 1.0);
    const V two = hn::Set(d, 2.0);
    const V three = hn::Set(d, 3.0);
    const double limit = setup.Limit;
    V x[Slots], y[Slots], previousStep[Slots], found[Slots];
    M running[Slots];
    ForEachSlot<Slots>([&](auto k) HWY_ATTR
                       __attribute__((always_inline)) { x[k] = y[k] = previousStep[k] = found[k] = hn::Zero(d); });
    Stream<Slots> stream{points, limit, {}};
    double clock = 0.0;
    V clockV = hn::Zero(d);
    int untilCheck = StopCheckPasses;
    const auto load = [&](auto k) HWY_ATTR __attribute__((always_inline))
    {
        LoadPoints(d, points, stream.slot[k].first, stream.slot[k].points, x[k], y[k], running[k]);
        // Within the tolerance of the origin on both axes: not iterated, 0.
        running[k] = hn::AndNot(hn::And(hn::Abs(x[k]) < tolerance, hn::Abs(y[k]) < tolerance), running[k]);
        previousStep[k] = hn::Zero(d);
        found[k] = hn::Zero(d);
    };
    ForEachSlot<Slots>([&](auto k) HWY_ATTR __attribute__((always_inline)) {
        running[k] = hn::FirstN(d, 0);
        stream.Refill(d, k, clock, load);
    });
    while (stream.busy > 0) {
        clock += 1.0;
        clockV = hn::Add(clockV, one);
        ForEachSlot<Slots>([&](auto k) HWY_ATTR __attribute__((always_inline)) {
            const V xx = hn::Mul(x[k], x[k]);
            const V yy = hn::Mul(y[k], y[k]);
            const V squaredModulus = hn::Add(xx, yy);
            const V threeFourth = hn::Mul(hn::Mul(squaredModulus, squaredModulus), three);
            const V q = hn::Div(one, threeFourth);
            // Fourth power out of range, an iterate of 0 or a NaN: never settles, 0.
            running[k] = hn::AndNot(hn::Or(hn::Not(threeFourth <= largest), hn::Not(q <= largest)), running[k]);
            const V nextX = hn::Add(hn::Mul(coefficient, x[k]), hn::Mul(hn::Sub(xx, yy), q));
            const V nextY = hn::Sub(hn::Mul(coefficient, y[k]), hn::Mul(hn::Mul(hn::Mul(two, x[k]), y[k]), q));
            if (clock - stream.slot[k].start >= 2.0) {
                const V dx = hn::Sub(nextX, x[k]);
                const V dy = hn::Sub(nextY, y[k]);
                const V step = hn::Sqrt(hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy)));
                running[k] = hn::AndNot(hn::Not(step <= largest), running[k]);
                const M settled = hn::And(running[k], hn::Abs(hn::Sub(step, previousStep[k])) < tolerance);
                found[k] = hn::IfThenElse(settled, clockV, found[k]);
                running[k] = hn::AndNot(settled, running[k]);
                previousStep[k] = step;
            }
            x[k] = nextX;
            y[k] = nextY;
        });
        ForEachSlot<Slots>([&](auto k) HWY_ATTR __attribute__((always_inline)) {
            if ((hn::AllFalse(d, running[k]) || clock == stream.slot[k].last) && stream.slot[k].points != 0)
                [[unlikely]] {
                StoreCounts(d, points, stream.slot[k], found[k]);
                stream.Refill(d, k, clock, load);
            }
        });
        if (--untilCheck == 0) {
            if (Stopped(stop))
                return;
            untilCheck = StopCheckPasses;
        }
    }
}

// Counts `count` points a stream of StreamPoints at a time (a limit below 1 counts nothing: 0).
// With `stop`, no stream is begun once it is set, and one under way ends within StopCheckPasses
// passes, its counts then unfinished.
void CountAny(const RuleSetup& setup, const double* re, double column, const double* im, int* passes, std::size_t count,
              const std::atomic<bool>* stop)
{
    if (setup.Limit < 1) {
        std::fill(passes, passes + count, 0);
        return;
    }
    const D d;
    for (std::size_t first = 0; first < count; first += StreamPoints) {
        if (Stopped(stop))
            return;
        const Points points{re ? re + first : nullptr, column, im + first, passes + first,
                            std::min(StreamPoints, count - first)};
        if (setup.Rule == PlaneRule::Newton)
            NewtonStream<NewtonSlots>(d, setup, points, stop);
        else
            EscapeStream<EscapeSlots>(d, setup, points, stop);
    }
}

} // namespace

void CountPassesTarget(const RuleSetup& setup, const double* re, const double* im, int* passes, std::size_t count)
{
    CountAny(setup, re, 0.0, im, passes, count, nullptr);
}

void CountColumnTarget(const RuleSetup& setup, double re, const double* im, int* passes, std::size_t count,
                       const std::atomic<bool>* stop)
{
    CountAny(setup, nullptr, re, im, passes, count, stop);
}

std::int64_t TargetOfKernels() { return HWY_TARGET; }

} // namespace HWY_NAMESPACE
} // namespace morvanes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace morvanes {

HWY_EXPORT(CountPassesTarget);
HWY_EXPORT(CountColumnTarget);
HWY_EXPORT(TargetOfKernels);

void CountPasses(const RuleSetup& setup, std::span<const double> re, std::span<const double> im, std::span<int> passes)
{
    const std::size_t count = std::min({re.size(), im.size(), passes.size()});
    if (count > 0)
        HWY_DYNAMIC_DISPATCH(CountPassesTarget)(setup, re.data(), im.data(), passes.data(), count);
}

void CountColumn(const RuleSetup& setup, double re, std::span<const double> im, std::span<int> passes,
                 const std::atomic<bool>* stop)
{
    const std::size_t count = std::min(im.size(), passes.size());
    if (count > 0)
        HWY_DYNAMIC_DISPATCH(CountColumnTarget)(setup, re, im.data(), passes.data(), count, stop);
}

const char* KernelTarget()
{
    const std::int64_t target = HWY_DYNAMIC_DISPATCH(TargetOfKernels)();
    switch (target) {
#if HWY_ARCH_X86
    case HWY_AVX3:
    case HWY_AVX3_DL:
        return "AVX-512";
    case HWY_AVX2:
        return "AVX2";
    case HWY_SSE4:
        return "SSE4";
    case HWY_SSSE3:
        return "SSSE3";
#endif
    // One point at a time, with the baseline instructions (SSE2 on x86-64).
    case HWY_SCALAR:
        return "scalar";
    default:
        return hwy::TargetName(target);
    }
}

} // namespace morvanes
#endif // HWY_ONCE
