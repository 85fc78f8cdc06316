#pragma once
// Vector kernels for the three point rules of the plane windows: many points at once, each answer
// exactly the scalar rule's (PointRules.h) for the same point and limit. The points of a vector run
// side by side; a point that escaped or settled keeps its pass while the others go on, and a vector
// ends when all its points are done or the limit is reached.
//
// The instruction set is chosen once, at the first call, from what the processor offers: AVX-512,
// AVX2, SSE4 or SSSE3 vectors, or else one point at a time with the x86-64 baseline (SSE2); the
// kernels are compiled without contracting a
// product and a sum into one fused operation, so every rounding is the scalar rule's.

#include <atomic>
#include <span>

namespace morvanes {

enum class PlaneRule { Mandelbrot, Julia, Newton };

// A rule, its pass limit (the scalar rule's Limit) and, for Julia, its constant A.
struct RuleSetup {
    PlaneRule Rule;
    int Limit;
    double AReal = 0.0;
    double AImag = 0.0;
};

// passes[i] = the scalar rule's answer for the point (re[i], im[i]). The three spans are meant to be
// of the same length; if they are not, the first min(lengths) points are counted and nothing else
// is written.
void CountPasses(const RuleSetup& setup, std::span<const double> re, std::span<const double> im, std::span<int> passes);

// The same for one grid column: every point has real part `re`. With `stop`, the count gives up
// soon after `stop` is set (within a few thousand passes of the points under way), leaving the
// counts of the column unfinished: for work whose result is thrown away once it is stopped.
void CountColumn(const RuleSetup& setup, double re, std::span<const double> im, std::span<int> passes,
                 const std::atomic<bool>* stop = nullptr);

// The instruction set the kernels run on here: "AVX-512", "AVX2", "SSE4", "SSSE3" or "scalar" (one
// point at a time, for a processor without SSSE3); elsewhere Highway's name of its target.
const char* KernelTarget();

} // namespace morvanes
