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

// z ← z² + c from (x, y) for the lanes of `running`; as detail::EscapePass.
V EscapeLanes(D d, V x, V y, V cRe, V cIm, M running, int limit)
{
    const V two = hn::Set(d, 2.0);
    const V bound = hn::Set(d, EscapeBound);
    V passes = hn::Zero(d);
    V xx = hn::Mul(x, x);
    V yy = hn::Mul(y, y);
    for (int n = 1; n <= limit; ++n) {
        const V nextX = hn::Add(hn::Sub(xx, yy), cRe);
        const V nextY = hn::Add(hn::Mul(hn::Mul(two, x), y), cIm);
        x = nextX;
        y = nextY;
        xx = hn::Mul(x, x);
        yy = hn::Mul(y, y);
        const M escaped = hn::And(running, hn::Not(hn::Add(xx, yy) <= bound));
        passes = hn::IfThenElse(escaped, hn::Set(d, static_cast<double>(n)), passes);
        running = hn::AndNot(escaped, running);
        if (hn::AllFalse(d, running))
            break;
    }
    return passes;
}

// z ← 0.67 z + 1 / (3 z²) from (x, y) for the lanes of `running`; as NewtonPointRule.
V NewtonLanes(D d, V x, V y, M running, int limit)
{
    const V tolerance = hn::Set(d, NewtonTolerance);
    const V largest = hn::Set(d, std::numeric_limits<double>::max());
    const V coefficient = hn::Set(d, NewtonCoefficient);
    const V one = hn::Set(d, 1.0);
    const V two = hn::Set(d, 2.0);
    const V three = hn::Set(d, 3.0);
    // Within the tolerance of the origin on both axes: not iterated, 0.
    running = hn::AndNot(hn::And(hn::Abs(x) < tolerance, hn::Abs(y) < tolerance), running);
    V passes = hn::Zero(d);
    V previousStep = hn::Zero(d);
    for (int n = 1; n <= limit; ++n) {
        if (hn::AllFalse(d, running))
            break;
        const V xx = hn::Mul(x, x);
        const V yy = hn::Mul(y, y);
        const V squaredModulus = hn::Add(xx, yy);
        const V threeFourth = hn::Mul(hn::Mul(squaredModulus, squaredModulus), three);
        const V q = hn::Div(one, threeFourth);
        // Fourth power out of range, an iterate of 0 or a NaN: never settles, 0.
        running = hn::AndNot(hn::Or(hn::Not(threeFourth <= largest), hn::Not(q <= largest)), running);
        const V nextX = hn::Add(hn::Mul(coefficient, x), hn::Mul(hn::Sub(xx, yy), q));
        const V nextY = hn::Sub(hn::Mul(coefficient, y), hn::Mul(hn::Mul(hn::Mul(two, x), y), q));
        if (n >= 2) {
            const V dx = hn::Sub(nextX, x);
            const V dy = hn::Sub(nextY, y);
            const V step = hn::Sqrt(hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy)));
            running = hn::AndNot(hn::Not(step <= largest), running);
            const M settled = hn::And(running, hn::Abs(hn::Sub(step, previousStep)) < tolerance);
            passes = hn::IfThenElse(settled, hn::Set(d, static_cast<double>(n)), passes);
            running = hn::AndNot(settled, running);
            previousStep = step;
        }
        x = nextX;
        y = nextY;
    }
    return passes;
}

V RuleLanes(D d, const RuleSetup& setup, V re, V im, M running)
{
    switch (setup.Rule) {
    case PlaneRule::Mandelbrot:
        return EscapeLanes(d, hn::Zero(d), hn::Zero(d), re, im, running, setup.Limit);
    case PlaneRule::Julia:
        return EscapeLanes(d, re, im, hn::Set(d, setup.AReal), hn::Set(d, setup.AImag), running, setup.Limit);
    case PlaneRule::Newton:
        return NewtonLanes(d, re, im, running, setup.Limit);
    }
    return hn::Zero(d);
}

// Counts `count` points, a vector at a time; the last, partial vector is filled up with zeros whose
// lanes are left out of the iteration. `realParts(i, tail)` gives the real parts of points i … as a
// vector, reading them from `tail` for the last vector.
template <class RealParts>
void CountLanes(const RuleSetup& setup, RealParts realParts, const double* im, int* passes, std::size_t count)
{
    const D d;
    constexpr std::size_t MaxLanes = hn::MaxLanes(D());
    const std::size_t lanes = hn::Lanes(d);
    HWY_ALIGN double counts[MaxLanes];
    const auto store = [&](V result, std::size_t first, std::size_t n) {
        hn::Store(result, d, counts);
        for (std::size_t k = 0; k < n; ++k)
            passes[first + k] = static_cast<int>(counts[k]);
    };
    std::size_t i = 0;
    for (; i + lanes <= count; i += lanes)
        store(RuleLanes(d, setup, realParts(i, nullptr), hn::LoadU(d, im + i), hn::FirstN(d, lanes)), i, lanes);
    if (i < count) {
        const std::size_t rest = count - i;
        HWY_ALIGN double tailRe[MaxLanes] = {};
        HWY_ALIGN double tailIm[MaxLanes] = {};
        std::copy(im + i, im + count, tailIm);
        store(RuleLanes(d, setup, realParts(i, tailRe), hn::Load(d, tailIm), hn::FirstN(d, rest)), i, rest);
    }
}

} // namespace

void CountPassesTarget(const RuleSetup& setup, const double* re, const double* im, int* passes, std::size_t count)
{
    const D d;
    CountLanes(
        setup,
        [&](std::size_t i, double* tail) {
            if (!tail)
                return hn::LoadU(d, re + i);
            std::copy(re + i, re + count, tail);
            return hn::Load(d, tail);
        },
        im, passes, count);
}

void CountColumnTarget(const RuleSetup& setup, double re, const double* im, int* passes, std::size_t count)
{
    const V column = hn::Set(D(), re);
    CountLanes(
        setup, [&](std::size_t, double*) { return column; }, im, passes, count);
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

void CountColumn(const RuleSetup& setup, double re, std::span<const double> im, std::span<int> passes)
{
    const std::size_t count = std::min(im.size(), passes.size());
    if (count > 0)
        HWY_DYNAMIC_DISPATCH(CountColumnTarget)(setup, re, im.data(), passes.data(), count);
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
