// The lanes' passes, once per instruction set: Highway's foreach_target.h compiles this file again for
// every target it knows, and the dispatch table at the end picks the best one at the first call.
// Every operation is the double loop's own (DeepPlane.cpp), a product and a sum two roundings; the
// double-double lanes' products take their exact errors from fused multiply-adds, as the double-double
// loop does where the processor has them.

#include "core/plane/DeepLanes.h"
#include "core/plane/DeepLoopConstants.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#undef HWY_TARGET_INCLUDE
// foreach_target.h re-includes the file named here once per target, so this must be this file's
// own include path or the targets would compile something else.
#define HWY_TARGET_INCLUDE "core/plane/DeepLanes.cpp"
#include <hwy/foreach_target.h> // re-includes this file once per target

#include <hwy/highway.h>

// Everything up to HWY_AFTER_NAMESPACE is compiled with the current target's instruction-set
// attributes.
HWY_BEFORE_NAMESPACE();
namespace morvanes {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

using deep_loop::BoundSlack;
using deep_loop::CancelCheckMask;
using deep_loop::DdUnit;
using deep_loop::EscapeNorm;
using deep_loop::ModulusFloor;
using deep_loop::TinyDelta;
using deep_loop::Unit;

// The lanes of a mask as bits, lane i at bit i.
template <class DI, class M>
std::int64_t Bits(DI di, M mask)
{
    // One bit per lane, rounded up to whole bytes, zeroed so bytes past the lane count add
    // nothing; byte i is shifted by 8·i, so lane 9 (bit 1 of byte 1) lands at bit 9.
    std::uint8_t bytes[(MaxDeepLanes + 7) / 8] = {};
    hn::StoreMaskBits(di, mask, bytes);
    std::int64_t bits = 0;
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        bits |= static_cast<std::int64_t>(bytes[i]) << (8 * i);
    return bits;
}

} // namespace

// Two vectors of lanes side by side: a pass is one long chain of dependent operations (its square
// root alone takes some thirty cycles), and while one vector waits the processor works on the other.
constexpr int Slots = 2;

// Calls f once for each slot 0 … N−1 with the index as a compile-time constant, through a fold
// over an integer sequence, so each slot's code is written out separately and arrays indexed by k
// use constant indices.
template <int N, class F>
HWY_INLINE void ForEachSlot(F&& f)
{
    [&]<int... K>(std::integer_sequence<int, K...>) HWY_ATTR __attribute__((always_inline))
    {
        (f(std::integral_constant<int, K>{}), ...);
    }
    (std::make_integer_sequence<int, N>{});
}

using D = hn::CappedTag<double, MaxDeepLanes / Slots>;
using DI = hn::RebindToSigned<D>;

// Advances every active lane pass by pass until some lane must stop, then stores the lanes' state
// and returns a bitmask of the lanes that stopped, lane i of slot k at bit k·n + i. Lanes stop
// before a pass when past the limit or when a run of two may be taken (landed stays 0), or after a
// pass that ended them (landed 1); the other lanes keep the state they reached. Returns 0 with
// nothing stored when no lane is active, and −1 on cancellation.
std::int64_t StepLanesTarget(const DeepLaneShared& shared, DeepLanes& lanes, const std::atomic<bool>& cancel)
{
    const D d;
    const DI di;
    using V = hn::Vec<D>;
    using VI = hn::Vec<DI>;
    using MI = hn::Mask<DI>;
    const std::size_t n = hn::Lanes(d);

    const VI limit = hn::Set(di, shared.limit);
    const VI one = hn::Set(di, 1);
    const VI zeroI = hn::Zero(di);
    const V two = hn::Set(d, 2.0);
    const V four = hn::Set(d, 4.0);
    const V unit = hn::Set(d, Unit);
    const V twoUnit = hn::Set(d, 2.0 * Unit);
    const V referenceUnit = hn::Set(d, shared.referenceUnit);
    const V referenceConstant = hn::Add(two, hn::Set(d, shared.aSize)); // 2.0 + aSize, as the loop adds
    const V escapeNorm = hn::Set(d, EscapeNorm);
    const V tiny = hn::Set(d, TinyDelta);
    const V small = hn::Set(d, ModulusFloor);
    const V slack = hn::Set(d, BoundSlack);
    const V zero = hn::Zero(d);
    // size1 is the 1-norm |re| + |im| and larger the max-norm; both bound the true modulus, from
    // above and below respectively.
    const auto size1 = [&](V re, V im) HWY_ATTR { return hn::Add(hn::Abs(re), hn::Abs(im)); };
    const auto larger = [&](V re, V im) HWY_ATTR { return hn::Max(hn::Abs(re), hn::Abs(im)); };

    MI activeI[Slots];
    VI m[Slots], base[Slots], length[Slots], radiusBase[Slots], radiusCount[Slots], pass[Slots];
    V dzRe[Slots], dzIm[Slots], dcRe[Slots], dcIm[Slots], dcSize[Slots], error[Slots], size[Slots];
    V currentRe[Slots], currentIm[Slots]; // the iterate each lane stands on
    bool any = false;
    ForEachSlot<Slots>([&](auto k) HWY_ATTR __attribute__((always_inline)) {
        const std::size_t at = k * n;
        activeI[k] = hn::Ne(hn::LoadU(di, lanes.active + at), zeroI);
        any = any || !hn::AllFalse(di, activeI[k]);
        m[k] = hn::LoadU(di, lanes.m + at);
        base[k] = hn::LoadU(di, lanes.base + at);
        length[k] = hn::LoadU(di, lanes.length + at);
        radiusBase[k] = hn::LoadU(di, lanes.radiusBase + at);
        radiusCount[k] = hn::LoadU(di, lanes.radiusCount + at);
        pass[k] = hn::LoadU(di, lanes.pass + at);
        dzRe[k] = hn::LoadU(d, lanes.dzRe + at);
        dzIm[k] = hn::LoadU(d, lanes.dzIm + at);
        dcRe[k] = hn::LoadU(d, lanes.dcRe + at);
        dcIm[k] = hn::LoadU(d, lanes.dcIm + at);
        dcSize[k] = hn::LoadU(d, lanes.dcSize + at);
        error[k] = hn::LoadU(d, lanes.error + at);
        size[k] = hn::LoadU(d, lanes.size + at);
        // Inactive lanes read orbit entry 0, so every gather index is valid whatever stale base
        // and m they hold.
        const VI start = hn::IfThenElseZero(activeI[k], hn::Add(base[k], m[k]));
        currentRe[k] = hn::GatherIndex(d, shared.orbitRe, start);
        currentIm[k] = hn::GatherIndex(d, shared.orbitIm, start);
    });
    // No active lane: nothing is stored back, so the lanes' arrays are left exactly as they were.
    if (!any)
        return 0;

    std::int64_t result = 0;
    VI landedFlags[Slots];
    // landedFlags stays zero unless the loop ends after a pass; a stop before a pass or a
    // cancellation stores zeros.
    ForEachSlot<Slots>([&](auto k) HWY_ATTR __attribute__((always_inline)) { landedFlags[k] = zeroI; });
    for (std::int64_t step = 1;; ++step) {
        // The atomic flag is read only on steps whose bits under CancelCheckMask are all zero,
        // keeping the load off most passes; a cancelled call still falls through to the store
        // below, so the lanes keep the progress made.
        if ((step & CancelCheckMask) == 0 && cancel.load(std::memory_order_relaxed)) {
            result = -1;
            break;
        }
        // Before the pass: the limit, and a run of two that holds (the loop's first look for a run).
        MI before[Slots];
        bool stop = false;
        ForEachSlot<Slots>([&](auto k) HWY_ATTR __attribute__((always_inline)) {
            // A lane whose pass count already exceeds the limit stops before taking another pass.
            before[k] = hn::And(activeI[k], hn::Gt(pass[k], limit));
            const VI half = hn::ShiftRight<1>(m[k]); // the run of two from an even m
            // A run is looked for only in active lanes with even m whose halved index still has a
            // radius entry and whose pass count is below the limit.
            const auto even = hn::And(hn::And(activeI[k], hn::Eq(hn::And(m[k], one), zeroI)),
                                      hn::And(hn::Lt(half, radiusCount[k]), hn::Lt(pass[k], limit)));
            if (!hn::AllFalse(di, even)) {
                // Each lane's radius is read at radiusBase + m/2; lanes not looking read entry 0,
                // which their masks then ignore.
                const VI at = hn::IfThenElseZero(even, hn::Add(radiusBase[k], half));
                const V radius = hn::GatherIndex(d, shared.firstRadius, at);
                // |dz| is at least its larger coordinate's magnitude: a lane beyond the radius by that
                // takes no run, and only the others need the modulus and its square root.
                const V largerDz = larger(dzRe[k], dzIm[k]);
                // Written as "not greater" so a NaN lane is not ruled out here but goes on to the
                // exact test, which a NaN then fails.
                const auto near =
                    hn::And(even, hn::RebindMask(di, hn::Not(hn::Gt(hn::Add(largerDz, error[k]), radius))));
                if (!hn::AllFalse(di, near)) {
                    // Below ModulusFloor the 1-norm is used, an upper bound of the modulus with no
                    // square root; otherwise the root of the squared modulus is scaled by
                    // BoundSlack.
                    const V modulus = hn::IfThenElse(
                        hn::Lt(largerDz, small), size1(dzRe[k], dzIm[k]),
                        hn::Mul(hn::Sqrt(hn::Add(hn::Mul(dzRe[k], dzRe[k]), hn::Mul(dzIm[k], dzIm[k]))), slack));
                    const V reach = hn::Add(modulus, error[k]);
                    // A lane takes the run only when its modulus plus its error bound fits within
                    // the radius; it joins the lanes that stop before this pass.
                    before[k] = hn::Or(before[k], hn::And(near, hn::RebindMask(di, hn::Le(reach, radius))));
                }
            }
            // Any lane stopping before the pass ends the call for all: no lane advances this step,
            // and the others resume in the next call.
            stop = stop || !hn::AllFalse(di, before[k]);
        });
        if (stop) {
            ForEachSlot<Slots>([&](auto k) HWY_ATTR
                               __attribute__((always_inline)) { result |= Bits(di, before[k]) << (k * n); });
            break;
        }

        MI after[Slots];
        ForEachSlot<Slots>([&](auto k) HWY_ATTR __attribute__((always_inline)) {
            // dz ← (2Z + dz)·dz + dc, and the error bound, as the loop's single pass.
            const V zRe = currentRe[k];
            const V zIm = currentIm[k];
            // t = 2Z + dz, so t·dz + dc = 2Z·dz + dz² + dc; for example Z = 1, dz = 0.5, dc = 0
            // gives t = 2.5 and a new dz of 1.25.
            const V tRe = hn::Add(hn::Mul(two, zRe), dzRe[k]);
            const V tIm = hn::Add(hn::Mul(two, zIm), dzIm[k]);
            const V nextRe = hn::Add(hn::Sub(hn::Mul(tRe, dzRe[k]), hn::Mul(tIm, dzIm[k])), dcRe[k]);
            const V nextIm = hn::Add(hn::Add(hn::Mul(tRe, dzIm[k]), hn::Mul(tIm, dzRe[k])), dcIm[k]);
            const V zSize1 = size1(zRe, zIm);
            // The new rounding bound: Unit times 4(|t|₁ + 2|Z|₁)|dz|₁ + 2|dc| + 2|next|₁, plus the
            // reference's own error scaled by 2 + aSize + |Z|₁; the old error grows by
            // error·(2·size + error), a bound on how a product amplifies it.
            const V inner = hn::Add(
                hn::Add(hn::Mul(hn::Mul(four, hn::Add(size1(tRe, tIm), hn::Mul(two, zSize1))), size1(dzRe[k], dzIm[k])),
                        hn::Mul(two, dcSize[k])),
                hn::Mul(two, size1(nextRe, nextIm)));
            const V local = hn::Add(hn::Mul(unit, inner), hn::Mul(referenceUnit, hn::Add(referenceConstant, zSize1)));
            const V nextError = hn::Add(hn::Mul(error[k], hn::Add(hn::Mul(two, size[k]), error[k])), local);

            // The landing.
            const VI nextM = hn::Add(m[k], one);
            // The next orbit point, at base + m + 1; inactive lanes read entry 0.
            const VI landing = hn::IfThenElseZero(activeI[k], hn::Add(base[k], nextM));
            const V landRe = hn::GatherIndex(d, shared.orbitRe, landing);
            const V landIm = hn::GatherIndex(d, shared.orbitIm, landing);
            // x is the full iterate, orbit point plus delta, and norm its squared modulus.
            const V xRe = hn::Add(landRe, nextRe);
            const V xIm = hn::Add(landIm, nextIm);
            const V norm = hn::Add(hn::Mul(xRe, xRe), hn::Mul(xIm, xIm));
            const V nextSize = hn::Sqrt(norm);
            // zError adds the rounding of x and of the landing point, and margin bounds the gap
            // between norm and the true squared modulus: (|x| + e)² − |x|² = e(2|x| + e), plus the
            // norm's own rounding.
            const V zError = hn::Add(nextError, hn::Mul(twoUnit, hn::Add(size1(xRe, xIm), size1(landRe, landIm))));
            const V margin = hn::Add(hn::Mul(zError, hn::Add(hn::Mul(two, nextSize), zError)), hn::Mul(twoUnit, norm));
            const V dzSize = larger(nextRe, nextIm);
            // A lane ends after the pass when norm plus margin may exceed EscapeNorm (a NaN counts
            // as exceeding), when x's larger coordinate falls below dz's, or when dz is nonzero
            // yet below TinyDelta.
            auto out = hn::Not(hn::Le(hn::Add(norm, margin), escapeNorm));
            out = hn::Or(out, hn::Lt(larger(xRe, xIm), dzSize));
            out = hn::Or(out, hn::And(hn::Lt(dzSize, tiny), hn::Ne(dzSize, zero)));
            // A lane also ends when m + 2 equals the orbit length, as the orbit then has no entry
            // for a further landing; only active lanes can end.
            after[k] = hn::And(hn::Or(hn::RebindMask(di, out), hn::Eq(hn::Add(nextM, one), length[k])), activeI[k]);

            // Only active lanes take the new values; inactive lanes keep theirs, apart from
            // currentRe/Im, which are not stored and are gathered afresh from base + m at the next
            // call.
            const auto activeD = hn::RebindMask(d, activeI[k]);
            dzRe[k] = hn::IfThenElse(activeD, nextRe, dzRe[k]);
            dzIm[k] = hn::IfThenElse(activeD, nextIm, dzIm[k]);
            error[k] = hn::IfThenElse(activeD, nextError, error[k]);
            size[k] = hn::IfThenElse(activeD, nextSize, size[k]);
            m[k] = hn::IfThenElse(activeI[k], nextM, m[k]);
            pass[k] = hn::IfThenElse(activeI[k], hn::Add(pass[k], one), pass[k]);
            currentRe[k] = landRe;
            currentIm[k] = landIm;
        });
        ForEachSlot<Slots>([&](auto k) HWY_ATTR
                           __attribute__((always_inline)) { result |= Bits(di, after[k]) << (k * n); });
        // Any lane ending stops the loop after this pass; those lanes get landed = 1 and the
        // others, advanced by the same pass, get 0.
        if (result != 0) {
            ForEachSlot<Slots>([&](auto k) HWY_ATTR
                               __attribute__((always_inline)) { landedFlags[k] = hn::IfThenElseZero(after[k], one); });
            break;
        }
    }
    // base, length, the radius fields, dc and active are only read here, so they are not stored
    // back.
    ForEachSlot<Slots>([&](auto k) HWY_ATTR __attribute__((always_inline)) {
        const std::size_t at = k * n;
        hn::StoreU(m[k], di, lanes.m + at);
        hn::StoreU(pass[k], di, lanes.pass + at);
        hn::StoreU(dzRe[k], d, lanes.dzRe + at);
        hn::StoreU(dzIm[k], d, lanes.dzIm + at);
        hn::StoreU(error[k], d, lanes.error + at);
        hn::StoreU(size[k], d, lanes.size + at);
        hn::StoreU(landedFlags[k], di, lanes.landed + at);
    });
    return result;
}

// Slots vectors side by side, each capped at MaxDeepLanes / Slots doubles: a target whose vectors
// hold 4 doubles gives 8 lanes when that cap allows 4.
std::int64_t LaneCountTarget() { return static_cast<std::int64_t>(Slots * hn::Lanes(D())); }

#if HWY_NATIVE_FMA

// A double-double number hi + lo as two vectors, and the loop's operations on it.
template <class V>
struct DdV {
    // The value is hi + lo, with lo holding what hi's rounding lost.
    V hi;
    V lo;
};

// s is the rounded sum and the second part its exact rounding error, whichever of a and b is
// larger in magnitude.
template <class D, class V = hn::Vec<D>>
HWY_INLINE DdV<V> TwoSumV(V a, V b)
{
    const V s = hn::Add(a, b);
    const V bb = hn::Sub(s, a);
    return {s, hn::Add(hn::Sub(a, hn::Sub(s, bb)), hn::Sub(b, bb))};
}

// The cheaper error-free sum: exact only when |a| is at least |b| (or a is zero), which holds here
// because a is always the just-rounded larger part.
template <class D, class V = hn::Vec<D>>
HWY_INLINE DdV<V> QuickTwoSumV(V a, V b)
{
    const V s = hn::Add(a, b);
    return {s, hn::Sub(b, hn::Sub(s, a))};
}

// Adds the high parts and low parts each exactly, folds the low sums in, and renormalises twice so
// lo stays small beside hi.
template <class D, class V = hn::Vec<D>>
HWY_INLINE DdV<V> AddV(DdV<V> a, DdV<V> b)
{
    DdV<V> s = TwoSumV<D>(a.hi, b.hi);
    const DdV<V> t = TwoSumV<D>(a.lo, b.lo);
    s.lo = hn::Add(s.lo, t.hi);
    s = QuickTwoSumV<D>(s.hi, s.lo);
    s.lo = hn::Add(s.lo, t.lo);
    return QuickTwoSumV<D>(s.hi, s.lo);
}

// The loop's fused product: p = a.hi·b.hi with its exact error a.hi·b.hi − p, plus the cross terms.
template <class D, class V = hn::Vec<D>>
HWY_INLINE DdV<V> TimesV(DdV<V> a, DdV<V> b)
{
    // MulSub gives a.hi·b.hi − p in one rounding, the product's exact error; lo·lo is dropped as
    // below the result's precision.
    const V p = hn::Mul(a.hi, b.hi);
    const V error = hn::MulSub(a.hi, b.hi, p);
    const V lo = hn::Add(error, hn::Add(hn::Mul(a.hi, b.lo), hn::Mul(a.lo, b.hi)));
    return QuickTwoSumV<D>(p, lo);
}

template <class V>
HWY_INLINE DdV<V> NegV(DdV<V> a)
{
    // Negating both parts is exact.
    return {hn::Neg(a.hi), hn::Neg(a.lo)};
}

// One vector only: the double-double pass is long enough to use the processor on its own.
constexpr int DoubledSlots = 1;
using DD = hn::CappedTag<double, MaxDoubledLanes / DoubledSlots>;
using DDI = hn::RebindToSigned<DD>;

// Runs the double-double lanes until at least one lane stops, rebasing lanes onto the restart
// orbit as they go, and returns the bitmask of stopped lanes, whose active flags are cleared in
// the store. A lane stops past the limit, when escape is proven (passes holds its count), when
// escape cannot be decided, or when out of range (end holds which). A cancelled call returns −1
// straight away without storing the lanes' state.
std::int64_t StepDoubledTarget(const DoubledLaneShared& shared, DoubledLanes& lanes, const std::atomic<bool>& cancel)
{
    const DD d;
    const DDI di;
    using V = hn::Vec<DD>;
    using VI = hn::Vec<DDI>;
    using MI = hn::Mask<DDI>;
    using Ddv = DdV<V>;
    const std::size_t n = hn::Lanes(d);

    const VI limit = hn::Set(di, shared.limit);
    const VI one = hn::Set(di, 1);
    const VI zeroI = hn::Zero(di);
    const VI restartBase = hn::Set(di, shared.restartBase);
    const VI restartLength = hn::Set(di, shared.restartLength);
    const V two = hn::Set(d, 2.0);
    const V four = hn::Set(d, 4.0);
    const V unit = hn::Set(d, DdUnit);
    const V twoUnit = hn::Set(d, 2.0 * DdUnit);
    const V referenceUnit = hn::Set(d, shared.referenceUnit);
    const V referenceConstant = hn::Add(two, hn::Set(d, shared.aSize)); // 2.0 + aSize, as the loop adds
    const V escapeNorm = hn::Set(d, EscapeNorm);
    const V minusEscape = hn::Set(d, -EscapeNorm);
    const V tiny = hn::Set(d, TinyDelta);
    const V zero = hn::Zero(d);
    // The restart point is the orbit's value at restartBase, the same for every lane.
    const Ddv restartRe{hn::Set(d, shared.reHi[shared.restartBase]), hn::Set(d, shared.reLo[shared.restartBase])};
    const Ddv restartIm{hn::Set(d, shared.imHi[shared.restartBase]), hn::Set(d, shared.imLo[shared.restartBase])};
    const auto size1 = [&](V re, V im) HWY_ATTR { return hn::Add(hn::Abs(re), hn::Abs(im)); };
    const auto larger = [&](V re, V im) HWY_ATTR { return hn::Max(hn::Abs(re), hn::Abs(im)); };
    const auto gather = [&](const double* values, VI at) HWY_ATTR { return hn::GatherIndex(d, values, at); };

    MI activeI[DoubledSlots];
    VI m[DoubledSlots], base[DoubledSlots], length[DoubledSlots], pass[DoubledSlots], end[DoubledSlots],
        passes[DoubledSlots];
    Ddv dzRe[DoubledSlots], dzIm[DoubledSlots], dcRe[DoubledSlots], dcIm[DoubledSlots], zRe[DoubledSlots],
        zIm[DoubledSlots];
    V dcSize[DoubledSlots], error[DoubledSlots], size[DoubledSlots];
    bool any = false;
    ForEachSlot<DoubledSlots>([&](auto k) HWY_ATTR __attribute__((always_inline)) {
        const std::size_t at = k * n;
        activeI[k] = hn::Ne(hn::LoadU(di, lanes.active + at), zeroI);
        any = any || !hn::AllFalse(di, activeI[k]);
        m[k] = hn::LoadU(di, lanes.m + at);
        base[k] = hn::LoadU(di, lanes.base + at);
        length[k] = hn::LoadU(di, lanes.length + at);
        pass[k] = hn::LoadU(di, lanes.pass + at);
        end[k] = zeroI;
        passes[k] = zeroI;
        dzRe[k] = {hn::LoadU(d, lanes.dzReHi + at), hn::LoadU(d, lanes.dzReLo + at)};
        dzIm[k] = {hn::LoadU(d, lanes.dzImHi + at), hn::LoadU(d, lanes.dzImLo + at)};
        dcRe[k] = {hn::LoadU(d, lanes.dcReHi + at), hn::LoadU(d, lanes.dcReLo + at)};
        dcIm[k] = {hn::LoadU(d, lanes.dcImHi + at), hn::LoadU(d, lanes.dcImLo + at)};
        dcSize[k] = hn::LoadU(d, lanes.dcSize + at);
        error[k] = hn::LoadU(d, lanes.error + at);
        size[k] = hn::LoadU(d, lanes.size + at);
        const VI start = hn::IfThenElseZero(activeI[k], hn::Add(base[k], m[k]));
        zRe[k] = {gather(shared.reHi, start), gather(shared.reLo, start)};
        zIm[k] = {gather(shared.imHi, start), gather(shared.imLo, start)};
    });
    if (!any)
        return 0;

    std::int64_t result = 0;
    // Unlike StepLanesTarget, a stopped lane is simply dropped from activeI and the loop continues
    // until the result has a bit set.
    for (std::int64_t step = 1; result == 0; ++step) {
        if ((step & CancelCheckMask) == 0 && cancel.load(std::memory_order_relaxed))
            return -1;
        ForEachSlot<DoubledSlots>([&](auto k) HWY_ATTR __attribute__((always_inline)) {
            // Past the last pass: counted, having stayed.
            const MI stayed = hn::And(activeI[k], hn::Gt(pass[k], limit));
            // going: the active lanes that still take this pass.
            const MI going = hn::AndNot(stayed, activeI[k]);
            const auto goingD = hn::RebindMask(d, going);

            // dz ← (2Z + dz)·dz + dc, and the error bound.
            const Ddv tRe = AddV<DD>(Ddv{hn::Mul(two, zRe[k].hi), hn::Mul(two, zRe[k].lo)}, dzRe[k]);
            const Ddv tIm = AddV<DD>(Ddv{hn::Mul(two, zIm[k].hi), hn::Mul(two, zIm[k].lo)}, dzIm[k]);
            const Ddv nextRe = AddV<DD>(AddV<DD>(TimesV<DD>(tRe, dzRe[k]), NegV(TimesV<DD>(tIm, dzIm[k]))), dcRe[k]);
            const Ddv nextIm = AddV<DD>(AddV<DD>(TimesV<DD>(tRe, dzIm[k]), TimesV<DD>(tIm, dzRe[k])), dcIm[k]);
            const V zSize1 = size1(zRe[k].hi, zIm[k].hi);
            const V inner = hn::Add(hn::Add(hn::Mul(hn::Mul(four, hn::Add(size1(tRe.hi, tIm.hi), hn::Mul(two, zSize1))),
                                                    size1(dzRe[k].hi, dzIm[k].hi)),
                                            hn::Mul(two, dcSize[k])),
                                    hn::Mul(two, size1(nextRe.hi, nextIm.hi)));
            const V local = hn::Add(hn::Mul(unit, inner), hn::Mul(referenceUnit, hn::Add(referenceConstant, zSize1)));
            V nextError = hn::Add(hn::Mul(error[k], hn::Add(hn::Mul(two, size[k]), error[k])), local);

            // The landing.
            VI nextM = hn::Add(m[k], one);
            const VI at = hn::IfThenElseZero(going, hn::Add(base[k], nextM));
            const Ddv landRe{gather(shared.reHi, at), gather(shared.reLo, at)};
            const Ddv landIm{gather(shared.imHi, at), gather(shared.imLo, at)};
            const Ddv xRe = AddV<DD>(landRe, nextRe);
            const Ddv xIm = AddV<DD>(landIm, nextIm);
            // The squared modulus is formed in double-double and only then folded into one double
            // for the bound tests.
            const Ddv normDd = AddV<DD>(TimesV<DD>(xRe, xRe), TimesV<DD>(xIm, xIm));
            const V norm = hn::Add(normDd.hi, normDd.lo);
            const V nextSize = hn::Sqrt(norm);
            const V landing = hn::Add(size1(xRe.hi, xIm.hi), size1(landRe.hi, landIm.hi));
            const V zError = hn::Add(nextError, hn::Mul(twoUnit, landing));
            const V margin = hn::Add(hn::Mul(zError, hn::Add(hn::Mul(two, nextSize), zError)), hn::Mul(twoUnit, norm));
            MI escaped = hn::FirstN(di, 0);
            MI undecided = escaped;
            MI outOfRange = escaped;
            // Only lanes whose bound does not rule out exceeding EscapeNorm take the rare branch,
            // which decides them with the exact gap norm − EscapeNorm.
            const auto suspect = hn::And(goingD, hn::Not(hn::Le(hn::Add(norm, margin), escapeNorm)));
            if (!hn::AllFalse(d, suspect)) [[unlikely]] {
                const Ddv gapDd = AddV<DD>(normDd, Ddv{minusEscape, zero});
                const V gap = hn::Add(gapDd.hi, gapDd.lo);
                const auto notFinite = hn::And(suspect, hn::Not(hn::IsFinite(norm)));
                // With margin 1e-10, a gap of 2e-10 proves escape, a gap of −2e-10 keeps the lane
                // going, and a gap of 5e-11 leaves it undecided; a non-finite norm makes the lane
                // out of range.
                const auto counted = hn::AndNot(notFinite, hn::And(suspect, hn::Gt(gap, margin)));
                const auto open =
                    hn::AndNot(hn::Or(notFinite, counted), hn::And(suspect, hn::Not(hn::Ge(hn::Neg(gap), margin))));
                outOfRange = hn::RebindMask(di, notFinite);
                escaped = hn::RebindMask(di, counted);
                undecided = hn::RebindMask(di, open);
            }
            const MI ended = hn::Or(hn::Or(escaped, undecided), outOfRange);
            // goes: lanes that took the pass and neither escaped, stayed undecided nor ran out of
            // range.
            const MI goes = hn::AndNot(ended, going);
            const auto goesD = hn::RebindMask(d, goes);

            // Rebase where the pixel lies nearer 0 than the orbit, or the orbit ends.
            const V zSize = larger(xRe.hi, xIm.hi);
            V dzSize = larger(nextRe.hi, nextIm.hi);
            // A lane rebases when its full iterate is smaller than its delta or when the orbit has
            // no entry past the next landing.
            const auto rebase = hn::And(
                goesD, hn::Or(hn::Lt(zSize, dzSize), hn::RebindMask(d, hn::Eq(hn::Add(nextM, one), length[k]))));
            const auto rebaseI = hn::RebindMask(di, rebase);
            // On rebase the delta becomes the full iterate x, so the error grows by the rounding
            // of that landing, the size tested becomes x's, m restarts at 0, and base, length and
            // Z switch to the restart orbit.
            nextError = hn::IfThenElse(rebase, hn::Add(nextError, hn::Mul(unit, landing)), nextError);
            dzSize = hn::IfThenElse(rebase, zSize, dzSize);
            // The too-small test runs after rebasing, on the delta the lane will actually continue
            // with.
            const auto tooSmall = hn::And(goesD, hn::And(hn::Lt(dzSize, tiny), hn::Ne(dzSize, zero)));
            outOfRange = hn::Or(outOfRange, hn::RebindMask(di, tooSmall));

            const MI stopped = hn::Or(hn::Or(stayed, ended), hn::RebindMask(di, tooSmall));
            const auto nextRe2 =
                Ddv{hn::IfThenElse(rebase, xRe.hi, nextRe.hi), hn::IfThenElse(rebase, xRe.lo, nextRe.lo)};
            const auto nextIm2 =
                Ddv{hn::IfThenElse(rebase, xIm.hi, nextIm.hi), hn::IfThenElse(rebase, xIm.lo, nextIm.lo)};
            nextM = hn::IfThenElse(rebaseI, zeroI, nextM);
            // Every going lane takes the new delta, error and size, including lanes that ended
            // this pass, so their stored state is the one they ended in.
            dzRe[k] = {hn::IfThenElse(goingD, nextRe2.hi, dzRe[k].hi), hn::IfThenElse(goingD, nextRe2.lo, dzRe[k].lo)};
            dzIm[k] = {hn::IfThenElse(goingD, nextIm2.hi, dzIm[k].hi), hn::IfThenElse(goingD, nextIm2.lo, dzIm[k].lo)};
            error[k] = hn::IfThenElse(goingD, nextError, error[k]);
            size[k] = hn::IfThenElse(goingD, nextSize, size[k]);
            zRe[k] = {hn::IfThenElse(rebase, restartRe.hi, landRe.hi), hn::IfThenElse(rebase, restartRe.lo, landRe.lo)};
            zIm[k] = {hn::IfThenElse(rebase, restartIm.hi, landIm.hi), hn::IfThenElse(rebase, restartIm.lo, landIm.lo)};
            m[k] = hn::IfThenElse(going, nextM, m[k]);
            base[k] = hn::IfThenElse(rebaseI, restartBase, base[k]);
            length[k] = hn::IfThenElse(rebaseI, restartLength, length[k]);
            // passes records the pass count before its increment for escaped lanes; end records
            // DoubledUndecided or DoubledOutOfRange, and stays zero otherwise.
            passes[k] = hn::IfThenElse(escaped, pass[k], passes[k]);
            end[k] = hn::IfThenElse(undecided, hn::Set(di, DoubledUndecided), end[k]);
            end[k] = hn::IfThenElse(outOfRange, hn::Set(di, DoubledOutOfRange), end[k]);
            pass[k] = hn::IfThenElse(going, hn::Add(pass[k], one), pass[k]);
            // Stopped lanes leave the active set here, so later passes of this call leave them
            // unchanged.
            activeI[k] = hn::AndNot(stopped, activeI[k]);
            result |= Bits(di, stopped) << (k * n);
        });
    }
    ForEachSlot<DoubledSlots>([&](auto k) HWY_ATTR __attribute__((always_inline)) {
        const std::size_t at = k * n;
        hn::StoreU(m[k], di, lanes.m + at);
        hn::StoreU(base[k], di, lanes.base + at);
        hn::StoreU(length[k], di, lanes.length + at);
        hn::StoreU(pass[k], di, lanes.pass + at);
        hn::StoreU(dzRe[k].hi, d, lanes.dzReHi + at);
        hn::StoreU(dzRe[k].lo, d, lanes.dzReLo + at);
        hn::StoreU(dzIm[k].hi, d, lanes.dzImHi + at);
        hn::StoreU(dzIm[k].lo, d, lanes.dzImLo + at);
        hn::StoreU(error[k], d, lanes.error + at);
        hn::StoreU(size[k], d, lanes.size + at);
        hn::StoreU(end[k], di, lanes.end + at);
        hn::StoreU(passes[k], di, lanes.passes + at);
        // active is written back as 1 or 0, so the caller sees which lanes this call stopped.
        hn::StoreU(hn::IfThenElseZero(activeI[k], one), di, lanes.active + at);
    });
    return result;
}

// One vector capped at MaxDoubledLanes doubles; without native FMA the count is 0 instead.
std::int64_t DoubledLaneCountTarget() { return static_cast<std::int64_t>(DoubledSlots * hn::Lanes(DD())); }

#else

// Without fused multiply-add the double-double lanes are unavailable: the count is 0 and a step
// returns 0 at once.
std::int64_t StepDoubledTarget(const DoubledLaneShared&, DoubledLanes&, const std::atomic<bool>&) { return 0; }

std::int64_t DoubledLaneCountTarget() { return 0; }

#endif // HWY_NATIVE_FMA

} // namespace HWY_NAMESPACE
} // namespace morvanes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace morvanes {

// HWY_ONCE code is compiled a single time; HWY_EXPORT builds each function's table of per-target
// versions.
HWY_EXPORT(StepLanesTarget);
HWY_EXPORT(LaneCountTarget);
HWY_EXPORT(StepDoubledTarget);
HWY_EXPORT(DoubledLaneCountTarget);

// The lane count depends on the chosen target's vector width, so it goes through the same dispatch
// as the steps and agrees with the lanes they process.
int DeepLaneCount() { return static_cast<int>(HWY_DYNAMIC_DISPATCH(LaneCountTarget)()); }

std::int64_t StepDeepLanes(const DeepLaneShared& shared, DeepLanes& lanes, const std::atomic<bool>& cancel)
{
    return HWY_DYNAMIC_DISPATCH(StepLanesTarget)(shared, lanes, cancel);
}

int DoubledLaneCount() { return static_cast<int>(HWY_DYNAMIC_DISPATCH(DoubledLaneCountTarget)()); }

std::int64_t StepDoubledLanes(const DoubledLaneShared& shared, DoubledLanes& lanes, const std::atomic<bool>& cancel)
{
    return HWY_DYNAMIC_DISPATCH(StepDoubledTarget)(shared, lanes, cancel);
}

} // namespace morvanes
#endif // HWY_ONCE
