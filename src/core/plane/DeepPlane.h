#pragma once
// Pass counts of the Mandelbrot and filled-Julia rules on views far deeper than double precision
// reaches, by perturbation around reference orbits computed in MPFR.
//
// The grid. A picture of Width × Height pixels has one grid point per pixel: column i (0 … Width−1)
// lies at RealMin + i·(RealMax − RealMin) / Width and row j (0 … Height−1) at
// ImagMax − j·(ImagMax − ImagMin) / Height, computed at the plane's precision.
//
// The rules are those of PointRules.h: Mandelbrot z ← z² + c from z = 0 with c the grid point,
// Julia z ← z² + A from z = the grid point; a point escapes at the first pass n (1 … Limit) after
// which x² + y² > 4, and a point that never escapes within Limit passes counts 0.
//
// Precision. The plane works at PrecisionBits() = 112 + ⌈log2(M / s)⌉, where s is the smaller
// non-zero pixel spacing of the two axes and M the largest magnitude among the bounds and 2 (orbits
// stay within radius 2 until they escape): enough bits to place every grid point and to carry the
// reference orbits with 112 bits to spare below a pixel. It is clamped to MaxDeepPrecisionBits; a view
// that needs more is not Resolved() (its pixels are still counted, with grid points rounded to that
// precision, so neighbours may coincide).
//
// The method. One reference orbit is iterated in MPFR from the grid point of the centre pixel
// (Width/2, Height/2); for Julia a second one from the critical point 0. Every pixel then iterates
// only its difference dz from the reference, dz ← (2Z + dz)·dz + dc (Mandelbrot: dc = c − reference;
// Julia: dc = 0 and dz starts at the grid point minus the reference), in double precision, and tests
// Z + dz for escape. Whenever |Z + dz| < |dz| (measured as the larger of the two coordinates'
// magnitudes), or the reference orbit has escaped before the pixel, the pixel rebases: dz becomes
// Z + dz and it continues along the orbit that starts at 0 (for Mandelbrot the reference orbit
// itself, for Julia the second one), from its start. Rebasing keeps |Z + dz| >= |dz|, so every
// rounding error stays a small fraction of the distance between neighbouring grid points' orbits.
//
// Runs. While dz is tiny beside Z, the double loop takes runs of passes at once: over l passes from
// orbit index m, dz_{m+l} = A·dz_m + B·dc + D·dz_m² + R with A = Π 2Z_k, B_{k+1} = 2Z_k·B_k + 1 (B_m = 0)
// and D_{k+1} = 2Z_k·D_k + A_k² (D_m = 0), R what is left: third powers of dz and products with dc. Each
// orbit holds a table of runs of 2, 4, 8, … passes starting at multiples of their length, built pairwise
// from single passes (A = A2·A1, B = A2·B1 + B2, D = A2·D1 + D2·A1²), each with a radius r: a pixel at
// index m whose |dz| + error is at most r takes the longest run from m that ends by Limit, then tests
// its landing index as after any pass (escape, rebase). The radius starts at t·|Z_k| for a single pass
// and shrinks pairwise so that each half's incoming difference stays within the half's own radius.
// Three tables, t = 2^-12, 2^-24 and 2^-46: a pixel goes with the widest first (the most passes
// skipped, the most error added), and one that its error leaves undecided goes again with the next,
// then on as below.
//
// Guarding the answer. Every pixel carries, pass by pass, a bound on how far its computed z may lie
// from the true orbit of its grid point: each pass multiplies the bound by |2z| + bound (the most a
// pass can stretch a difference) and adds the pass's own rounding and the reference orbit's. A pass
// counts only when x² + y² lies beyond 4 by more than the bound can reach. A linear run is guarded
// as strictly: the true difference δ from the MPFR orbit starts within p = |dz| + error <= r, so after
// the run it is A·δ + B·dc + e, and |e| is bounded by iterating e ← |2Z|·e + Δ² + (the orbit's
// rounding) with Δ = |A_k|·p + |B_k|·(the picture's largest |dc|) + e over the run's passes. The run
// exists only if every pass inside it has |Z_k| + Δ_k < 2 (no escape can happen there) and Δ_k <=
// |Z_k| / 4 (no rebase is due). Of e, D·δ² is taken by the run itself; the rest R is bounded as e is,
// with Δ² less (|A_k|·p)², kept as e0 + e1·p + e2·p² (its value and slope at p = 0, and all higher terms
// bounded at p = r). The pixel's error becomes |A|·error (the incoming error, stretched exactly as the
// linear map stretches it) + |A − A~|·|dz| + |D|·error·(2|dz| + error) + |D − D~|·|dz|² + |B − B~|·|dc| +
// |B|·(dc's rounding) + |R| + the rounding of A~·dz + B~·dc + D~·dz², where A~, B~, D~ are the doubles
// held (their distance from the products on the MPFR orbit bounded at each pairwise step, with
// 4·2^-53 per product and sum where 2^-53 would do).
// So no pass inside a run can escape or need a rebase, the landing pass is tested as any other, and
// the bound stays a bound: a pixel's count with runs is the count without them. A pixel the double loop
// cannot decide is counted again with double-double differences (about 106 bits, around a
// double-double copy of the reference orbit); one that loop cannot decide either is iterated
// directly from its grid point in MPFR, with its own rounding bound, at PrecisionBits() + 32 bits,
// doubled until every pass is decided (up to max(4·PrecisionBits(), PrecisionBits() + 1024) bits,
// at most MaxDeepPrecisionBits; a pixel still undecided there, such as a grid point whose orbit
// meets radius 2 exactly after an inexact step, keeps that count and is reported in DeepCounts).
// Far from its reference a pixel goes pass by pass for hundreds of passes, each waiting for the one
// before. CountColumns hands a pixel that has gone eight single passes in a row to a vector lane
// (DeepLanes.h), which makes the same passes with the same operations, several pixels at once, and
// hands it back where the double loop would do anything else: take a run, rebase, decide or hand it on.
// Views with a pixel spacing below about 1e-280 start every pixel in a loop on numbers with a double
// mantissa and a 64-bit exponent, which hands it to the double loop once its difference has grown
// past 1e-280 (for Mandelbrot, if its dc is at least 1e-305); the double loop sends a pixel whose
// difference falls below 1e-290 back to that loop, from the start. So 1e-300 and 1e-1000 views are
// counted alike. That loop takes the double loop's runs too, as dz ← A·dz + B·dc: so far below the
// doubles the square and every term left out are bounded together, by the run's length, its stretches
// and its largest |A_k| + |B_k|, a few parts in 10^300 of the step (see WideRun). The count of every pixel is thus the pass count of exact arithmetic on its grid
// point (the grid point's rounding is part of the bound), as far as the rounding bounds hold: they
// are worst-case bounds, with a factor 2 or more to spare on each rounding term.
//
// Memory: about 88 bytes per pass of Limit for each reference orbit (double, double-double and
// wide copies, and the lanes' copy), about 450 more for its three tables of runs, and 40 bytes per
// row and column.

#include "core/plane/DeepNumber.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

namespace morvanes {

struct DeepSetup {
    bool Julia = false;
    DeepNumber AReal; // the Julia constant A (ignored for Mandelbrot)
    DeepNumber AImag;
    DeepRange View;
    int Width = 0; // pixels, 1 … MaxDeepPictureSide
    int Height = 0;
    int Limit = 0; // passes, >= 0
    // Runs of passes taken at once by their linear part where that is guarded (see above); false counts
    // every pass one by one (the same counts, more slowly: for comparison).
    bool Skipping = true;
    // Pixels far from the reference go pass by pass on vector lanes, several at once (DeepLanes.h);
    // false keeps every pixel on the double loop (the same counts, more slowly: for comparison).
    bool Lanes = true;
};

constexpr int MaxDeepPictureSide = 1 << 16;

// How the pixels of a CountColumns call were counted.
struct DeepCounts {
    std::int64_t doublePixels = 0;    // by the double perturbation loop alone
    std::int64_t doubledPixels = 0;   // by the double-double loop, after the double loop could not decide
    std::int64_t extendedPixels = 0;  // by the wide-exponent loop (after or instead of the double loop)
    std::int64_t exactPixels = 0;     // counted again by direct MPFR iteration (the bound could not decide)
    std::int64_t uncertainPixels = 0; // of those, undecided even at the direct iteration's largest precision
    std::int64_t skippedPasses = 0;   // passes the double loop took within linear runs rather than one by one
};

// The repelling fixed point (1 + √(1 − 4A)) / 2 of z ← z² + A, at `bits` bits (clamped as
// DeepNumber precisions are): a point of the Julia set's boundary worth zooming into at any depth.
std::pair<DeepNumber, DeepNumber> RepellingFixedPoint(const DeepNumber& aReal, const DeepNumber& aImag, int bits);

class DeepPlane {
public:
    // Computes the reference orbit(s). Throws std::invalid_argument for a Width or Height outside
    // 1 … MaxDeepPictureSide or a negative Limit. When `cancel` is given and becomes true while the
    // orbits are computed, the plane stops and is Cancelled(): it counts nothing.
    explicit DeepPlane(const DeepSetup& setup, const std::atomic<bool>* cancel = nullptr);
    ~DeepPlane();
    DeepPlane(const DeepPlane&) = delete;
    DeepPlane& operator=(const DeepPlane&) = delete;

    int Width() const;
    int Height() const;
    int PrecisionBits() const;
    bool Resolved() const;
    bool Cancelled() const;
    // Passes the reference orbits hold (the first reaches Limit unless its point escapes).
    int ReferenceLength() const;

    // Writes the pass counts of columns [first, last) into passes[column·Height + row]; `passes`
    // covers the whole picture (Width·Height entries). Safe to call from several threads at once on
    // disjoint column ranges (MPFR is built thread-safe on Debian). Returns false (leaving the range
    // partly written) when `cancel` becomes true, which is checked at least every 4,096 steps of a
    // pixel's loop (a step is one pass or one linear run), or
    // when the plane is Cancelled(). `counts`, if given, has the pixels of this call added to it.
    bool CountColumns(int first, int last, std::span<int> passes, const std::atomic<bool>& cancel,
                      DeepCounts* counts = nullptr) const;
    // The pass count of one pixel (0 for a Cancelled() plane).
    int CountPixel(int column, int row) const;
    // The same, or -1 once `cancel` is true (checked as in CountColumns).
    int CountPixel(int column, int row, const std::atomic<bool>& cancel) const;

private:
    struct Data;
    std::unique_ptr<Data> data_;
};

} // namespace morvanes
