// The row mapper, once per instruction set (Highway's foreach_target.h, as in the pass kernels): a
// vector of indices widened to 32 bits, its colours gathered from the table (or, for indices below
// 16 in sixteen lanes, permuted from a vector), blended over the row where the index is not 0.

#include "core/raster/IndexedRow.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "core/raster/IndexedRow.cpp"
#include <hwy/foreach_target.h> // re-includes this file once per target

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace morvanes {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

std::size_t PutIndexedRowTarget(const std::uint8_t* from, Colour* to, std::size_t count, const Colour* colours)
{
    const hn::ScalableTag<std::int32_t> d;
    const hn::Rebind<std::uint8_t, decltype(d)> d8;
    const std::size_t lanes = hn::Lanes(d);
    const auto zero = hn::Zero(d);
    const auto* table = reinterpret_cast<const std::int32_t*>(colours);
    auto* out = reinterpret_cast<std::int32_t*>(to);
    // With sixteen lanes a vector holds the first sixteen colours, all a plane picture uses: a
    // vector of indices below 16 takes its colours from it in one permutation, not sixteen loads.
    constexpr bool Sixteen = hn::MaxLanes(decltype(d)()) == 16;
    const auto firstColours = Sixteen ? hn::LoadU(d, table) : zero;
    const auto sixteen = hn::Set(d, 16);
    std::size_t painted = 0;
    std::size_t k = 0;
    for (; k + lanes <= count; k += lanes) {
        const auto index =
            hn::BitCast(d, hn::PromoteTo(hn::Rebind<std::uint32_t, decltype(d8)>(), hn::LoadU(d8, from + k)));
        const auto paint = hn::Ne(index, zero);
        const auto colour = Sixteen && hn::AllTrue(d, hn::Lt(index, sixteen))
            ? hn::TableLookupLanes(firstColours, hn::IndicesFromVec(d, index))
            : hn::GatherIndex(d, table, index);
        hn::StoreU(hn::IfThenElse(paint, colour, hn::LoadU(d, out + k)), d, out + k);
        painted += hn::CountTrue(d, paint);
    }
    for (; k < count; ++k) {
        const std::uint8_t index = from[k];
        to[k] = index != 0 ? colours[index] : to[k];
        painted += index != 0;
    }
    return painted;
}

} // namespace HWY_NAMESPACE
} // namespace morvanes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace morvanes {

HWY_EXPORT(PutIndexedRowTarget);

std::size_t PutIndexedRow(const std::uint8_t* from, Colour* to, std::size_t count, const Colour (&colours)[256])
{
    return HWY_DYNAMIC_DISPATCH(PutIndexedRowTarget)(from, to, count, colours);
}

} // namespace morvanes
#endif // HWY_ONCE
