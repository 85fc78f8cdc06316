#pragma once
// The constants of the deep plane's double loop (DeepPlane.cpp), which its vector lanes
// (DeepLanes.cpp) must share exactly to make the same passes.

#include <cstdint>

namespace morvanes::deep_loop {

// A point escapes once x² + y² > 4.
constexpr double EscapeNorm = 4.0;
// A difference smaller than this (but not 0) leaves the double loop: below it products would lose
// bits to the subnormal range.
constexpr double TinyDelta = 1e-290;
// The unit roundoff of a double.
constexpr double Unit = 0x1p-53;
// Room for the rounding of the bounds' own arithmetic: a few hundred roundings of relative size 2^-53
// at most between two uses.
constexpr double BoundSlack = 1.0 + 0x1p-44;
// Below this larger coordinate a modulus is bounded by |re| + |im| (the squares could fall below the
// normal doubles).
constexpr double ModulusFloor = 0x1p-500;
// A bound on a double-double operation's relative error, with room to spare.
constexpr double DdUnit = 0x1p-100;
// Steps between two looks at the cancel flag.
constexpr int CancelCheckMask = 4095;

} // namespace morvanes::deep_loop
