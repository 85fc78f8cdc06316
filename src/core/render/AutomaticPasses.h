#pragma once
// Automatic passes: a plane picture whose pass count is chosen from what the picture needs.
//
// The drawing goes in stages, each a whole render of the picture at one count L:
//
//   - The first stage counts every point at the window's standard count S.
//   - Every later stage doubles L (at most MaxAutomaticPasses) and counts again only the points that
//     had not escaped; a point that escaped keeps its count, which is the same at any higher limit
//     (the iteration does not depend on the limit). So the last stage's picture is, pixel for pixel,
//     the picture of a drawing at the fixed count it ends at.
//   - A sample of the grid (every fourth grid column and, in it, every fourth row on the picture) is
//     counted at the probe count P instead of L; its count at L follows from that (m if m <= L, else
//     0). P is 16 L, or twice the count the previous automatic drawing of the window ended at when
//     that is more (the "previous count"; none for a first drawing), at most the maximum. Of the
//     sampled points that stayed (did not escape at L), those that escape by 2 L are the "late" ones,
//     those that escape by P the "probed" ones.
//   - After a stage, the drawing goes on to 2 L when
//       (a) the late points are at least 1 % of the sampled points that stayed and at least 0.1 % of
//           the whole sample (at least one point): more passes would show noticeably more, or
//       (b) the probed points are at least 10 % of the sampled points that stayed and at least 0.1 %
//           of the whole sample (at least one): many points escape within 16 L, though few of them
//           by 2 L (a picture black at L whose points escape a little later, as in a deep zoom);
//     otherwise it ends at L, unless
//       (c) at the first stage, the far sample (every 64th grid column and, in it, every 64th row on
//           the picture: about 50 points at 405 × 405) has points that stayed at L, and at least
//           10 % of them (at least one) escape by the far probe F = 256 L: a view black far beyond
//           16 L, as a deep view typed in is. The drawing then goes on to 2 L as if the previous
//           count were the highest count the far sample found, so the probes of the later stages
//           reach its escapes.
//     It always ends at MaxAutomaticPasses.
//
// Each drawing climbs from the standard count again, so a view that needs fewer passes than the one
// before (Full View after a deep zoom) gets fewer, and a view inside the set, where nothing escapes
// even by the far probe, stays at the standard count. The previous count lets the count follow a zoom:
// a view a little deeper than the last one needs about its count or more, often far beyond 16 times
// the standard count (a view of the seahorse valley 1e-5 wide needs thousands of passes), and the
// probe at twice the previous count sees those escapes from the first stage on, so the stages climb
// there. The points that stayed are counted again from the start at each stage: the stages together
// cost at most about twice the last one, plus the probes of the sample.
//
// Deep views (DeepPlane.h) go by the same stages on the grid of DeepPlaneJob (one grid column a pixel
// column, one row a pixel row): each stage's first worker builds a DeepPlane at L for the picture and
// one at P for the sample (the others wait for it), and the points are counted one by one with
// CountPixel. A DeepPlane counts every point as exact arithmetic does, whatever its limit, so the
// deep picture too is, pixel for pixel, the picture of DeepPlaneJob at the count it ends at.
//
// Use: make an AutomaticPasses for the picture's grid and rule, render StageJob() (a PlaneRender, or
// RenderPlaneNow); when that render has finished, Advance() says whether another stage is needed and
// makes it the current one. The stages must run one after the other, each after the previous one's
// render finished (every band reported). With a `stop` flag the evaluator stops counting once it is
// set (see KernelColumnEvaluator); a stopped drawing's picture and counts mean nothing.

#include "core/plane/DeepPlane.h"
#include "core/plane/PassKernels.h"
#include "core/render/IndexImage.h"
#include "core/render/PlaneGrid.h"
#include "core/render/PlaneRender.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace morvanes {

// The highest count Automatic goes to.
constexpr int MaxAutomaticPasses = 1'000'000;
// The probe count of the sample, as a multiple of the stage's count.
constexpr int AutomaticProbeFactor = 16;
// The far probe's count of the far sample at the first stage, as a multiple of the stage's count.
constexpr int AutomaticFarFactor = 256;

// What the sample of one stage showed.
struct PassSample {
    long long points = 0;    // sampled grid points (on the picture)
    long long stayed = 0;    // of those, points that had not escaped at the stage's count L
    long long late = 0;      // of those, points that escape by 2 L
    long long probed = 0;    // of those, points that escape by the probe count (late ones included)
    int highest = 0;         // the highest count at L of any point counted in the stage (0: none escaped)
    long long farStayed = 0; // far sample points that stayed at L (first stage only)
    long long farProbed = 0; // of those, points that escape by the far probe

    friend bool operator==(const PassSample&, const PassSample&) = default;
};

// Whether a stage with this sample goes on to twice its count (rules (a) and (b) above).
bool NeedsMorePasses(const PassSample& sample);

// Whether the far sample of a first stage calls for more passes (rule (c) above).
bool FarPointsEscape(const PassSample& sample);

// The count of the stage after one at `passes`: twice it, at most `maximum`.
int NextAutomaticPasses(int passes, int maximum = MaxAutomaticPasses);

// Whether the grid point in grid column `gridColumn`, `row`-th of the rows on the picture, belongs to
// the sample.
constexpr bool InPassSample(std::size_t gridColumn, std::size_t row) { return gridColumn % 4 == 2 && row % 4 == 2; }

// Whether the grid point belongs to the far sample (part of the sample).
constexpr bool InFarSample(std::size_t gridColumn, std::size_t row) { return gridColumn % 64 == 2 && row % 64 == 2; }

class AutomaticPasses {
public:
    // The stages of a picture of `grid` by the rule of `setup` (its Limit is not used), starting at
    // `standard` (clamped to 1 … maximum).
    AutomaticPasses(PlaneGrid grid, RuleSetup setup, int standard,
                    std::shared_ptr<const std::atomic<bool>> stop = nullptr, int maximum = MaxAutomaticPasses);
    // The stages of the deep picture of `setup` (its Limit is not used), counted with DeepPlane on the
    // grid of DeepPlaneJob(setup). `stop` may be null (never stopped).
    AutomaticPasses(const DeepSetup& setup, int standard, std::shared_ptr<const std::atomic<bool>> stop = nullptr,
                    int maximum = MaxAutomaticPasses);
    ~AutomaticPasses();
    AutomaticPasses(const AutomaticPasses&) = delete;
    AutomaticPasses& operator=(const AutomaticPasses&) = delete;

    // The count of the current stage: once the last stage has finished, the count of the picture.
    int Passes() const;
    // Lets the probe of every stage reach twice `previous`, the count the previous automatic drawing
    // ended at (0: none). Call before the first StageJob().
    void SetPreviousCount(int previous);
    // The probe count of the current stage.
    int ProbePasses() const;
    // The number of the current stage, from 0.
    int Stage() const { return stage_; }
    // The render of the current stage (on `threads` workers; 0 as in PlaneJob).
    PlaneJob StageJob(int threads = 0);
    // Call when the current stage's render has finished: whether another stage is needed, which then
    // becomes the current one (Passes() is its count).
    bool Advance();
    // What the sample of the last finished stage showed.
    PassSample LastSample() const { return last_; }

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    int stage_ = 0;
    PassSample last_;
};

struct AutomaticPicture {
    IndexImage image;
    int passes = 0; // the count it was drawn at
    int stages = 0;
};

// Draws the picture of `grid` with automatic passes, every stage to the end, before returning.
AutomaticPicture RenderAutomaticNow(const PlaneGrid& grid, const RuleSetup& setup, int standard, int threads = 0,
                                    int maximum = MaxAutomaticPasses);
// Draws every stage of `automatic` from its current one to the end, before returning.
AutomaticPicture RenderStagesNow(AutomaticPasses& automatic, int threads = 0);

} // namespace morvanes
