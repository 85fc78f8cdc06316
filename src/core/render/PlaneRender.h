#pragma once
// The plane render: a plane picture computed on worker threads, band by band, into an IndexImage,
// reported band by band and cancellable at any moment. The workers run on the program's WorkerPool,
// whose threads stay between renders, so a picture of a few milliseconds starts no thread.
//
// The picture is cut into bands of whole grid columns, each covering a few pixel columns. Bands are
// cut only where the grid columns before and those after land in different pixel columns, so no
// pixel column belongs to two bands; within its band a worker visits the grid columns in scan order
// and each column's rows in scan order and writes every point the rule colours (n >= 1) as palette
// index PassPaletteIndex(n). Where several grid points land on one pixel the last coloured one in
// scan order wins, as on the scan's surface: the picture equals ScanPlane's pixel for pixel,
// whatever the number of threads and the order in which bands finish.
//
// Workers take bands in scan order from a shared counter, so the picture grows from RealMin towards
// RealMax. Each finished band is reported through the BandDone callback.
//
// Callbacks and cancellation, precisely:
//   - BandDone runs on a worker thread (or on a thread inside Help()), never two at once for one render (the calls are serialised
//     under the render's lock), after every pixel of its band is written; the band's pixels are never
//     written again. A consumer on another thread hands the report over to its own thread (a queued
//     signal, a locked queue); what it reads of the band's pixel columns after such a hand-off is
//     race-free while the other workers go on writing other columns.
//   - BandDone must be quick and must not throw. It may call Cancel() on its own render (that call
//     is then the last BandDone), but not Wait() and not the destructor.
//   - Once Cancel() has returned, no BandDone call is running and none will start. Workers notice
//     the cancellation before their next grid column, so they stop within one column of work each.
//   - Wait() returns when every worker has ended; after it nothing of the render runs (a pool thread
//     may still let go of the render's state, destroying the job's evaluator and the BandDone,
//     when it holds the last reference). The destructor
//     is Cancel() followed by Wait(), so dropping a render costs the caller at most the column each
//     worker is in the middle of. Cancel() itself waits for no worker (only for a BandDone call in
//     progress), so a caller that must not wait even that long cancels now and drops the render
//     later.
//   - The render owns what it works on: a copy of the job (its grid and evaluator) and its picture,
//     held by shared_ptr. A window can cancel a drawing and start the next one (with a picture of
//     its own) at once; a cancelled render's workers touch nothing but their own render.
//
// The column evaluator is called from several workers at once, so it must be safe to call
// concurrently (a const rule, or a kernel that keeps its state on the stack).

#include "core/plane/PassKernels.h"
#include "core/plane/PointRules.h"
#include "core/render/IndexImage.h"
#include "core/render/PlaneGrid.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace morvanes {

// Fills passes[k] with the point rule's answer for (re, im[k]); both spans have the same size. The
// im values are a column's rows on the picture, in scan order.
using ColumnEvaluator = std::function<void(double re, std::span<const double> im, std::span<int> passes)>;

// The evaluator that asks a scalar point rule about one point after another.
template <PointRule Rule>
ColumnEvaluator ScalarColumnEvaluator(Rule rule)
{
    return [rule](double re, std::span<const double> im, std::span<int> passes) {
        for (std::size_t k = 0; k < im.size(); ++k)
            passes[k] = rule(re, im[k]);
    };
}

// The evaluator that counts a column's points several at once with the vector kernels (the same
// counts as the scalar rule, on whatever instruction set the machine has). With `stop`, it gives up
// on its column within a few thousand passes once `stop` is set, leaving the column's counts
// unfinished: set it only after cancelling the render that uses the evaluator, whose picture is then
// thrown away.
ColumnEvaluator KernelColumnEvaluator(const RuleSetup& setup, std::shared_ptr<const std::atomic<bool>> stop = nullptr);

// A column evaluator that is also told the column's index in PlaneGrid::re, for one that keeps
// something of its own for every grid point (see AutomaticPasses.h). It is called for the grid
// columns on the picture only, each once, and from several workers at once for different columns.
using GridColumnEvaluator =
    std::function<void(std::size_t gridColumn, double re, std::span<const double> im, std::span<int> passes)>;

// Pixel columns a band spans at most (a band is cut at the first grid column past this many that
// starts a pixel column of its own): narrow enough for the picture to grow visibly.
constexpr int DefaultBandColumns = 8;
// The same for a picture nobody watches grow: one drawn whole before it is shown, or a file. Each
// band costs a few microseconds of its own (its tile, its report, a copy a row), and two bands
// counted at once share the picture's cache lines where they meet; wider bands halve a short
// drawing's overhead.
constexpr int WideBandColumns = 32;

struct PlaneJob {
    PlaneGrid grid;
    ColumnEvaluator evaluate;
    int threads = 0; // 0: RenderThreadCount(); otherwise clamped to 1 … MaxRenderThreads
    int bandColumns = DefaultBandColumns;
    GridColumnEvaluator evaluateGridColumn = nullptr; // when set, used instead of `evaluate`
};

// A band of the picture: grid columns [firstGridColumn, endGridColumn) and the pixel columns
// [firstColumn, endColumn) they land in. Index counts the bands in scan order from 0.
struct RenderBand {
    int index = 0;
    int firstGridColumn = 0;
    int endGridColumn = 0;
    int firstColumn = 0;
    int endColumn = 0;

    friend bool operator==(const RenderBand&, const RenderBand&) = default;
};

// The bands of a grid, in scan order. Grid columns off the picture belong to no band (a band may
// still span some between its first and last column; they are skipped). No pixel column lies in two
// bands: a band ends only where the pixel columns of all grid columns before it lie on one side of
// those of all grid columns after it. bandColumns < 1 counts as 1.
std::vector<RenderBand> PlaneBands(const PlaneGrid& grid, int bandColumns);

struct BandReport {
    RenderBand band;
    int bandsDone = 0; // reported so far, this one included: bandsDone == bandsTotal on the last one
    int bandsTotal = 0;
};

using BandDone = std::function<void(const BandReport&)>;

class PlaneRender {
public:
    // Starts the render at once and returns: a blank picture of the grid's size, split into bands,
    // min(threads, bands) workers. A grid without points has no bands and starts no worker.
    // `bandDone` may be empty.
    PlaneRender(PlaneJob job, BandDone bandDone);
    ~PlaneRender();
    PlaneRender(const PlaneRender&) = delete;
    PlaneRender& operator=(const PlaneRender&) = delete;

    // Asks the workers to stop; see above for what holds once it returns. Harmless when repeated or
    // after the render has finished.
    void Cancel();
    // The calling thread counts bands as one more worker (its BandDone calls run on it) until no band
    // is left to begin, the render is cancelled or `until` has passed (looked at before each band, so
    // a band begun is finished: meant for pictures whose bands take a fraction of a millisecond).
    // Returns whether bands are left to begin. A thread that waits for a short picture anyway
    // shortens it so, and does not depend on the workers being woken quickly on a busy machine.
    // Call from the thread that owns the render, never from a BandDone.
    bool Help(std::chrono::steady_clock::time_point until);
    // Waits until every worker has ended (finished or cancelled). Call from the thread that owns the
    // render, never from a BandDone.
    void Wait();

    bool Cancelled() const;
    // Whether every worker has returned (finished or cancelled): Wait() would not wait.
    bool Ended() const;
    // Whether every band has been reported (true at once for a picture without bands).
    bool Finished() const;
    int Threads() const;
    int Bands() const;
    // The picture; while the render runs only the pixel columns of reported bands may be read.
    std::shared_ptr<const IndexImage> Image() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// How many pixels of `image` are the background (index 0): the black part of a plane picture.
std::size_t BackgroundPixels(const IndexImage& image);

// Renders `job` completely before returning (on `job.threads` workers) and gives the picture.
IndexImage RenderPlaneNow(PlaneJob job);

} // namespace morvanes
