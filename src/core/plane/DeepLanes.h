#pragma once
// Single passes of the deep plane's double loop for several pixels at once, one a vector lane, on the
// widest vectors of the processor (Highway, chosen at run time as the plane kernels are).
//
// Far from the reference orbit a pixel goes pass by pass for hundreds of passes, and one pixel's
// passes each wait for the one before. A lane makes the pass the double loop makes, with the same
// operations in the same order (the file is compiled without floating-point contraction), so its
// difference and error bound come out bit for bit the same. A lane stops and hands its pixel back
// where the double loop would do anything but another single pass: before a pass, at the pass limit
// or where a run of two passes holds from its index; after one, where the landing escapes or may,
// is not finite, calls for a rebase or leaves a difference below the double loop's floor.

#include <atomic>
#include <cstdint>

namespace morvanes {

constexpr int MaxDeepLanes = 16;

// What every lane reads.
struct DeepLaneShared {
    const double* orbitRe = nullptr; // the orbits one after another, each lane's from its base
    const double* orbitIm = nullptr;
    const double* firstRadius = nullptr; // the radii of the runs of two, each lane's from its radiusBase
    double referenceUnit = 0.0;          // the orbits' rounding per pass, relative
    double aSize = 0.0;                  // |A| or |reference point|, |re| + |im|
    std::int64_t limit = 0;              // the last pass
};

// The lanes, one array entry each. A lane whose `active` is 0 is left as it is.
struct DeepLanes {
    std::int64_t active[MaxDeepLanes] = {};
    std::int64_t m[MaxDeepLanes] = {};      // index on its orbit
    std::int64_t base[MaxDeepLanes] = {};   // where its orbit starts
    std::int64_t length[MaxDeepLanes] = {}; // its orbit's iterates
    std::int64_t radiusBase[MaxDeepLanes] = {};
    std::int64_t radiusCount[MaxDeepLanes] = {}; // runs of two from indices 0, 2, 4, …; 0 for none
    std::int64_t pass[MaxDeepLanes] = {};        // the next pass
    double dzRe[MaxDeepLanes] = {};
    double dzIm[MaxDeepLanes] = {};
    double dcRe[MaxDeepLanes] = {};
    double dcIm[MaxDeepLanes] = {};
    double dcSize[MaxDeepLanes] = {}; // |dc|, |re| + |im|
    double error[MaxDeepLanes] = {};
    double size[MaxDeepLanes] = {}; // |z| after the last landing
    // Set for the lanes that stopped: 1 when it stopped after its pass (its landing is still to be
    // looked at), 0 before one.
    std::int64_t landed[MaxDeepLanes] = {};
};

// How many lanes StepDeepLanes uses (at most MaxDeepLanes).
int DeepLaneCount();

// Makes single passes on every active lane until one or more stop; returns the stopped lanes as
// bits (lane i: bit i), 0 when no lane is active, or -1 once `cancel` is true (looked at every 4,096
// passes), the lanes then as they stood at their last pass.
std::int64_t StepDeepLanes(const DeepLaneShared& shared, DeepLanes& lanes, const std::atomic<bool>& cancel);

// The double-double loop's passes on lanes, for the few pixels the double loop leaves undecided: each
// lane takes a pixel from its first pass to its end, with the loop's operations in the loop's order.
// A product's rounding error comes from a fused multiply-add, as in the loop on processors that have
// the instruction; where the chosen instruction set has none, DoubledLaneCount() is 0 and the loop
// counts these pixels itself.
constexpr int MaxDoubledLanes = 16;

// What every lane reads: the reference orbit's iterates in double-double, then the restart orbit's
// (from 0, Julia sets only; else the reference orbit again).
struct DoubledLaneShared {
    const double* reHi = nullptr;
    const double* reLo = nullptr;
    const double* imHi = nullptr;
    const double* imLo = nullptr;
    std::int64_t restartBase = 0;   // where the restart orbit starts
    std::int64_t restartLength = 0; // its iterates
    double referenceUnit = 0.0;
    double aSize = 0.0;
    std::int64_t limit = 0;
};

// How a lane's pixel ended: counted (escaped at `passes`, or stayed: 0), undecided by the bound, or
// out of the loop's range (not finite, or a difference below its floor).
enum DoubledLaneEnd : std::int64_t { DoubledCounted = 0, DoubledUndecided = 1, DoubledOutOfRange = 2 };

struct DoubledLanes {
    std::int64_t active[MaxDoubledLanes] = {};
    std::int64_t m[MaxDoubledLanes] = {};
    std::int64_t base[MaxDoubledLanes] = {};
    std::int64_t length[MaxDoubledLanes] = {};
    std::int64_t pass[MaxDoubledLanes] = {}; // the next pass
    double dzReHi[MaxDoubledLanes] = {};
    double dzReLo[MaxDoubledLanes] = {};
    double dzImHi[MaxDoubledLanes] = {};
    double dzImLo[MaxDoubledLanes] = {};
    double dcReHi[MaxDoubledLanes] = {};
    double dcReLo[MaxDoubledLanes] = {};
    double dcImHi[MaxDoubledLanes] = {};
    double dcImLo[MaxDoubledLanes] = {};
    double dcSize[MaxDoubledLanes] = {}; // |dc.hi|, |re| + |im|
    double error[MaxDoubledLanes] = {};
    double size[MaxDoubledLanes] = {};
    // Set for the lanes that stopped: a DoubledLaneEnd and, when counted, the pass count.
    std::int64_t end[MaxDoubledLanes] = {};
    std::int64_t passes[MaxDoubledLanes] = {};
};

// How many lanes StepDoubledLanes uses: 0 where it cannot run.
int DoubledLaneCount();

// Makes passes on every active lane until one or more pixels end; returns those lanes as bits, 0 when
// no lane is active, or -1 once `cancel` is true (looked at every 4,096 passes).
std::int64_t StepDoubledLanes(const DoubledLaneShared& shared, DoubledLanes& lanes, const std::atomic<bool>& cancel);

} // namespace morvanes
