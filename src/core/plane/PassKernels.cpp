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

// Vectors counted side by side: while one waits for the result of its last operation, the
// processor works on the others. The escape rule's step is a chain of three dependent operations
// (a product, a product, a sum) and does little else; four vectors in flight count a full view
// about a quarter faster than one. The loops over them are unrolled and the functions inlined so
// that the vectors stay in registers.
constexpr int EscapeInterleaved = 4;
// A Newton pass waits mostly on its division and square root, and its points settle at passes that
// differ much from one point to the next, so a wide group would mostly wait for its slowest lane:
// two vectors, no faster than one here, but no slower either.
constexpr int NewtonInterleaved = 2;
// Passes between two looks at the stop flag: a few microseconds of work.
constexpr int StopCheckPasses = 4096;

template <int Interleaved>
using Vectors = V[Interleaved];
template <int Interleaved>
using Masks = M[Interleaved];

bool Stopped(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(std::memory_order_relaxed); }

// z ← z² + c from (x, y) for the lanes of `running`, Interleaved vectors at a time; as
// detail::EscapePass. The pass is counted in a vector of its own (exact: every limit is an int).
template <int Interleaved>
HWY_INLINE void EscapeLanes(D d, Vectors<Interleaved>& x, Vectors<Interleaved>& y, const Vectors<Interleaved>& cRe,
                            const Vectors<Interleaved>& cIm, Masks<Interleaved>& running, int limit,
                            const std::atomic<bool>* stop, Vectors<Interleaved>& passes)
{
    const V two = hn::Set(d, 2.0);
    const V bound = hn::Set(d, EscapeBound);
    const V one = hn::Set(d, 1.0);
    Vectors<Interleaved> xx, yy;
#pragma GCC unroll 4
    for (int k = 0; k < Interleaved; ++k) {
        xx[k] = hn::Mul(x[k], x[k]);
        yy[k] = hn::Mul(y[k], y[k]);
        passes[k] = hn::Zero(d);
    }
    V pass = hn::Zero(d);
    for (int n = 1; n <= limit; ++n) {
        pass = hn::Add(pass, one);
#pragma GCC unroll 4
        for (int k = 0; k < Interleaved; ++k) {
            const V nextX = hn::Add(hn::Sub(xx[k], yy[k]), cRe[k]);
            const V nextY = hn::Add(hn::Mul(hn::Mul(two, x[k]), y[k]), cIm[k]);
            x[k] = nextX;
            y[k] = nextY;
            xx[k] = hn::Mul(x[k], x[k]);
            yy[k] = hn::Mul(y[k], y[k]);
            const M escaped = hn::And(running[k], hn::Not(hn::Add(xx[k], yy[k]) <= bound));
            passes[k] = hn::IfThenElse(escaped, pass, passes[k]);
            running[k] = hn::AndNot(escaped, running[k]);
        }
        M live = running[0];
#pragma GCC unroll 4
        for (int k = 1; k < Interleaved; ++k)
            live = hn::Or(live, running[k]);
        if (hn::AllFalse(d, live))
            break;
        if (n % StopCheckPasses == 0 && Stopped(stop))
            break;
    }
}

// z ← 0.67 z + 1 / (3 z²) from (x, y) for the lanes of `running`, Interleaved vectors at a time; as
// NewtonPointRule.
template <int Interleaved>
HWY_INLINE void NewtonLanes(D d, Vectors<Interleaved>& x, Vectors<Interleaved>& y, Masks<Interleaved>& running,
                            int limit, const std::atomic<bool>* stop, Vectors<Interleaved>& passes)
{
    const V tolerance = hn::Set(d, NewtonTolerance);
    const V largest = hn::Set(d, std::numeric_limits<double>::max());
    const V coefficient = hn::Set(d, NewtonCoefficient);
    const V one = hn::Set(d, 1.0);
    const V two = hn::Set(d, 2.0);
    const V three = hn::Set(d, 3.0);
    Vectors<Interleaved> previousStep;
#pragma GCC unroll 4
    for (int k = 0; k < Interleaved; ++k) {
        // Within the tolerance of the origin on both axes: not iterated, 0.
        running[k] = hn::AndNot(hn::And(hn::Abs(x[k]) < tolerance, hn::Abs(y[k]) < tolerance), running[k]);
        passes[k] = hn::Zero(d);
        previousStep[k] = hn::Zero(d);
    }
    V pass = hn::Zero(d);
    for (int n = 1; n <= limit; ++n) {
        M live = running[0];
#pragma GCC unroll 4
        for (int k = 1; k < Interleaved; ++k)
            live = hn::Or(live, running[k]);
        if (hn::AllFalse(d, live))
            break;
        if (n % StopCheckPasses == 0 && Stopped(stop))
            break;
        pass = hn::Add(pass, one);
#pragma GCC unroll 4
        for (int k = 0; k < Interleaved; ++k) {
            const V xx = hn::Mul(x[k], x[k]);
            const V yy = hn::Mul(y[k], y[k]);
            const V squaredModulus = hn::Add(xx, yy);
            const V threeFourth = hn::Mul(hn::Mul(squaredModulus, squaredModulus), three);
            const V q = hn::Div(one, threeFourth);
            // Fourth power out of range, an iterate of 0 or a NaN: never settles, 0.
            running[k] = hn::AndNot(hn::Or(hn::Not(threeFourth <= largest), hn::Not(q <= largest)), running[k]);
            const V nextX = hn::Add(hn::Mul(coefficient, x[k]), hn::Mul(hn::Sub(xx, yy), q));
            const V nextY = hn::Sub(hn::Mul(coefficient, y[k]), hn::Mul(hn::Mul(hn::Mul(two, x[k]), y[k]), q));
            if (n >= 2) {
                const V dx = hn::Sub(nextX, x[k]);
                const V dy = hn::Sub(nextY, y[k]);
                const V step = hn::Sqrt(hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy)));
                running[k] = hn::AndNot(hn::Not(step <= largest), running[k]);
                const M settled = hn::And(running[k], hn::Abs(hn::Sub(step, previousStep[k])) < tolerance);
                passes[k] = hn::IfThenElse(settled, pass, passes[k]);
                running[k] = hn::AndNot(settled, running[k]);
                previousStep[k] = step;
            }
            x[k] = nextX;
            y[k] = nextY;
        }
    }
}

template <int Interleaved>
HWY_INLINE void RuleLanes(D d, const RuleSetup& setup, Vectors<Interleaved>& re, Vectors<Interleaved>& im,
                          Masks<Interleaved>& running, const std::atomic<bool>* stop, Vectors<Interleaved>& passes)
{
    if (setup.Rule == PlaneRule::Newton) {
        NewtonLanes<Interleaved>(d, re, im, running, setup.Limit, stop, passes);
        return;
    }
    Vectors<Interleaved> x, y, cRe, cIm;
#pragma GCC unroll 4
    for (int k = 0; k < Interleaved; ++k) {
        if (setup.Rule == PlaneRule::Mandelbrot) {
            x[k] = y[k] = hn::Zero(d);
            cRe[k] = re[k];
            cIm[k] = im[k];
        } else {
            x[k] = re[k];
            y[k] = im[k];
            cRe[k] = hn::Set(d, setup.AReal);
            cIm[k] = hn::Set(d, setup.AImag);
        }
    }
    EscapeLanes<Interleaved>(d, x, y, cRe, cIm, running, setup.Limit, stop, passes);
}

// Counts `count` points, Interleaved vectors at a time; the last group is filled up with zeros whose
// lanes are left out of the iteration. The real parts are re[i], or `column` for every point when re
// is null. With `stop`, a group is not begun once it is set, and a group under way ends within
// StopCheckPasses passes, its counts then unfinished.
template <int Interleaved>
void CountLanes(const RuleSetup& setup, const double* re, double column, const double* im, int* passes,
                std::size_t count, const std::atomic<bool>* stop)
{
    const D d;
    constexpr std::size_t MaxLanes = hn::MaxLanes(D());
    const std::size_t lanes = hn::Lanes(d);
    const std::size_t group = Interleaved * lanes;
    HWY_ALIGN double counts[MaxLanes];
    const auto countGroup = [&](const double* groupRe, const double* groupIm, std::size_t points, int* to) {
        Vectors<Interleaved> res, ims, results;
        Masks<Interleaved> running;
#pragma GCC unroll 4
        for (int k = 0; k < Interleaved; ++k) {
            const std::size_t first = static_cast<std::size_t>(k) * lanes;
            res[k] = groupRe ? hn::LoadU(d, groupRe + first) : hn::Set(d, column);
            ims[k] = hn::LoadU(d, groupIm + first);
            running[k] = hn::FirstN(d, points > first ? points - first : 0);
        }
        RuleLanes<Interleaved>(d, setup, res, ims, running, stop, results);
#pragma GCC unroll 4
        for (int k = 0; k < Interleaved; ++k) {
            const std::size_t first = static_cast<std::size_t>(k) * lanes;
            hn::Store(results[k], d, counts);
            for (std::size_t j = 0; j < lanes && first + j < points; ++j)
                to[first + j] = static_cast<int>(counts[j]);
        }
    };
    std::size_t i = 0;
    for (; i + group <= count; i += group) {
        if (Stopped(stop))
            return;
        countGroup(re ? re + i : nullptr, im + i, group, passes + i);
    }
    if (i < count && !Stopped(stop)) {
        HWY_ALIGN double tailRe[Interleaved * MaxLanes] = {};
        HWY_ALIGN double tailIm[Interleaved * MaxLanes] = {};
        if (re)
            std::copy(re + i, re + count, tailRe);
        std::copy(im + i, im + count, tailIm);
        countGroup(re ? tailRe : nullptr, tailIm, count - i, passes + i);
    }
}

void CountAny(const RuleSetup& setup, const double* re, double column, const double* im, int* passes, std::size_t count,
              const std::atomic<bool>* stop)
{
    if (setup.Rule == PlaneRule::Newton)
        CountLanes<NewtonInterleaved>(setup, re, column, im, passes, count, stop);
    else
        CountLanes<EscapeInterleaved>(setup, re, column, im, passes, count, stop);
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
