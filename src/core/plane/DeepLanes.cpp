// The lanes' passes, once per instruction set: Highway's foreach_target.h compiles this file again for
// every target it knows, and the dispatch table at the end picks the best one at the first call.
// Every operation is the double loop's own (DeepPlane.cpp), a product and a sum two roundings.

#include "core/plane/DeepLanes.h"
#include "core/plane/DeepLoopConstants.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "core/plane/DeepLanes.cpp"
#include <hwy/foreach_target.h> // re-includes this file once per target

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace morvanes {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

using deep_loop::BoundSlack;
using deep_loop::CancelCheckMask;
using deep_loop::EscapeNorm;
using deep_loop::ModulusFloor;
using deep_loop::TinyDelta;
using deep_loop::Unit;

// The lanes of a mask as bits, lane i at bit i.
template <class DI, class M>
std::int64_t Bits(DI di, M mask)
{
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
        const VI start = hn::IfThenElseZero(activeI[k], hn::Add(base[k], m[k]));
        currentRe[k] = hn::GatherIndex(d, shared.orbitRe, start);
        currentIm[k] = hn::GatherIndex(d, shared.orbitIm, start);
    });
    if (!any)
        return 0;

    std::int64_t result = 0;
    VI landedFlags[Slots];
    ForEachSlot<Slots>([&](auto k) HWY_ATTR __attribute__((always_inline)) { landedFlags[k] = zeroI; });
    for (std::int64_t step = 1;; ++step) {
        if ((step & CancelCheckMask) == 0 && cancel.load(std::memory_order_relaxed)) {
            result = -1;
            break;
        }
        // Before the pass: the limit, and a run of two that holds (the loop's first look for a run).
        MI before[Slots];
        bool stop = false;
        ForEachSlot<Slots>([&](auto k) HWY_ATTR __attribute__((always_inline)) {
            before[k] = hn::And(activeI[k], hn::Gt(pass[k], limit));
            const VI half = hn::ShiftRight<1>(m[k]); // the run of two from an even m
            const auto even = hn::And(hn::And(activeI[k], hn::Eq(hn::And(m[k], one), zeroI)),
                                      hn::And(hn::Lt(half, radiusCount[k]), hn::Lt(pass[k], limit)));
            if (!hn::AllFalse(di, even)) {
                const VI at = hn::IfThenElseZero(even, hn::Add(radiusBase[k], half));
                const V radius = hn::GatherIndex(d, shared.firstRadius, at);
                // |dz| is at least its larger coordinate's magnitude: a lane beyond the radius by that
                // takes no run, and only the others need the modulus and its square root.
                const V largerDz = larger(dzRe[k], dzIm[k]);
                const auto near =
                    hn::And(even, hn::RebindMask(di, hn::Not(hn::Gt(hn::Add(largerDz, error[k]), radius))));
                if (!hn::AllFalse(di, near)) {
                    const V modulus = hn::IfThenElse(
                        hn::Lt(largerDz, small), size1(dzRe[k], dzIm[k]),
                        hn::Mul(hn::Sqrt(hn::Add(hn::Mul(dzRe[k], dzRe[k]), hn::Mul(dzIm[k], dzIm[k]))), slack));
                    const V reach = hn::Add(modulus, error[k]);
                    before[k] = hn::Or(before[k], hn::And(near, hn::RebindMask(di, hn::Le(reach, radius))));
                }
            }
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
            const V tRe = hn::Add(hn::Mul(two, zRe), dzRe[k]);
            const V tIm = hn::Add(hn::Mul(two, zIm), dzIm[k]);
            const V nextRe = hn::Add(hn::Sub(hn::Mul(tRe, dzRe[k]), hn::Mul(tIm, dzIm[k])), dcRe[k]);
            const V nextIm = hn::Add(hn::Add(hn::Mul(tRe, dzIm[k]), hn::Mul(tIm, dzRe[k])), dcIm[k]);
            const V zSize1 = size1(zRe, zIm);
            const V inner = hn::Add(
                hn::Add(hn::Mul(hn::Mul(four, hn::Add(size1(tRe, tIm), hn::Mul(two, zSize1))), size1(dzRe[k], dzIm[k])),
                        hn::Mul(two, dcSize[k])),
                hn::Mul(two, size1(nextRe, nextIm)));
            const V local = hn::Add(hn::Mul(unit, inner), hn::Mul(referenceUnit, hn::Add(referenceConstant, zSize1)));
            const V nextError = hn::Add(hn::Mul(error[k], hn::Add(hn::Mul(two, size[k]), error[k])), local);

            // The landing.
            const VI nextM = hn::Add(m[k], one);
            const VI landing = hn::IfThenElseZero(activeI[k], hn::Add(base[k], nextM));
            const V landRe = hn::GatherIndex(d, shared.orbitRe, landing);
            const V landIm = hn::GatherIndex(d, shared.orbitIm, landing);
            const V xRe = hn::Add(landRe, nextRe);
            const V xIm = hn::Add(landIm, nextIm);
            const V norm = hn::Add(hn::Mul(xRe, xRe), hn::Mul(xIm, xIm));
            const V nextSize = hn::Sqrt(norm);
            const V zError = hn::Add(nextError, hn::Mul(twoUnit, hn::Add(size1(xRe, xIm), size1(landRe, landIm))));
            const V margin = hn::Add(hn::Mul(zError, hn::Add(hn::Mul(two, nextSize), zError)), hn::Mul(twoUnit, norm));
            const V dzSize = larger(nextRe, nextIm);
            auto out = hn::Not(hn::Le(hn::Add(norm, margin), escapeNorm));
            out = hn::Or(out, hn::Lt(larger(xRe, xIm), dzSize));
            out = hn::Or(out, hn::And(hn::Lt(dzSize, tiny), hn::Ne(dzSize, zero)));
            after[k] = hn::And(hn::Or(hn::RebindMask(di, out), hn::Eq(hn::Add(nextM, one), length[k])), activeI[k]);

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
        if (result != 0) {
            ForEachSlot<Slots>([&](auto k) HWY_ATTR
                               __attribute__((always_inline)) { landedFlags[k] = hn::IfThenElseZero(after[k], one); });
            break;
        }
    }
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

std::int64_t LaneCountTarget() { return static_cast<std::int64_t>(Slots * hn::Lanes(D())); }

} // namespace HWY_NAMESPACE
} // namespace morvanes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace morvanes {

HWY_EXPORT(StepLanesTarget);
HWY_EXPORT(LaneCountTarget);

int DeepLaneCount() { return static_cast<int>(HWY_DYNAMIC_DISPATCH(LaneCountTarget)()); }

std::int64_t StepDeepLanes(const DeepLaneShared& shared, DeepLanes& lanes, const std::atomic<bool>& cancel)
{
    return HWY_DYNAMIC_DISPATCH(StepLanesTarget)(shared, lanes, cancel);
}

} // namespace morvanes
#endif // HWY_ONCE
