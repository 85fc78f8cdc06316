#pragma once
// A plane render of a deep view: the job that PlaneRender runs to count a picture with DeepPlane.
//
// Its grid has one grid column per pixel column and one grid row per pixel row; the "re" of grid
// column i is i itself and the "im" of row j is j, so the evaluator learns which pixel column it
// counts. The first worker to ask builds the DeepPlane (its reference orbits) while the others wait
// for it; `stop`, set after cancelling the render, stops that computation as well as the counting.
// Every pixel gets the pass count DeepPlane gives it, palette index 1 + (n mod 15) as everywhere. A
// plane whose reference orbits do not fit in memory (72 bytes a pass) leaves the picture black.

#include "core/plane/DeepPlane.h"
#include "core/render/PlaneRender.h"

#include <atomic>
#include <memory>

namespace morvanes {

// A deep column takes milliseconds, and a wheel turn should show something within a tenth of a
// second: a deep drawing's band is one column, reported as soon as it is counted.
constexpr int DeepBandColumns = 1;

// The grid of a deep picture of width × height pixels: grid column i has "re" i, row j "im" j.
PlaneGrid DeepPlaneGrid(int width, int height);

// The job that counts `setup` (its Width × Height picture) on `threads` workers (0: the machine's
// count). `stop` must not be null.
PlaneJob DeepPlaneJob(const DeepSetup& setup, std::shared_ptr<const std::atomic<bool>> stop, int threads = 0);

} // namespace morvanes
