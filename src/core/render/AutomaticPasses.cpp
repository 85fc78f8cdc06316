// The stages of a drawing with automatic passes: what each counts, and when the next one is needed.

#include "core/render/AutomaticPasses.h"

#include "core/plane/ScanPlane.h"
#include "core/render/DeepJob.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace morvanes {

bool NeedsMorePasses(const PassSample& sample)
{
    if (sample.points == 0)
        return false;
    // At least 0.1 % of the sample, and at least one point.
    const long long enough = std::max<long long>(1, sample.points / 1000);
    const bool noticeable = sample.late >= enough && sample.late * 100 >= sample.stayed;
    const bool probed = sample.probed >= enough && sample.probed * 10 >= sample.stayed;
    return noticeable || probed;
}

bool FarPointsEscape(const PassSample& sample)
{
    return sample.farProbed >= 1 && sample.farProbed * 10 >= sample.farStayed;
}

int NextAutomaticPasses(int passes, int maximum)
{
    if (passes >= maximum / 2)
        return maximum;
    return passes * 2;
}

namespace {

void RaiseTo(std::atomic<int>& highest, int value)
{
    int seen = highest.load(std::memory_order_relaxed);
    while (value > seen && !highest.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

// The DeepPlanes of one deep stage, built by the first worker that asks.
struct DeepStage {
    std::once_flag built;
    std::unique_ptr<DeepPlane> picture; // at the stage's count
    std::unique_ptr<DeepPlane> probe;   // at the probe count (null when that is the stage's count)
    std::once_flag farBuilt;
    std::unique_ptr<DeepPlane> far; // at the far probe's count, built by the first worker that needs it

    // The plane at the far probe's count; null when it cannot count.
    const DeepPlane* Far(DeepSetup setup, int limit, const std::atomic<bool>* stop)
    {
        std::call_once(farBuilt, [&] {
            try {
                setup.Limit = limit;
                far = std::make_unique<DeepPlane>(setup, stop);
            } catch (const std::bad_alloc&) {
                far.reset();
            }
        });
        return far && !far->Cancelled() ? far.get() : nullptr;
    }

    // Builds the planes; false when they cannot count (stopped, or too long for the memory).
    bool Build(DeepSetup setup, int limit, int probeLimit, const std::atomic<bool>* stop)
    {
        std::call_once(built, [&] {
            try {
                setup.Limit = limit;
                picture = std::make_unique<DeepPlane>(setup, stop);
                if (probeLimit != limit && !picture->Cancelled()) {
                    setup.Limit = probeLimit;
                    probe = std::make_unique<DeepPlane>(setup, stop);
                }
            } catch (const std::bad_alloc&) {
                picture.reset(); // orbits too long for the memory
                probe.reset();
            }
        });
        return picture && !picture->Cancelled() && (probeLimit == limit || (probe && !probe->Cancelled()));
    }
    const DeepPlane& Probe() const { return probe ? *probe : *picture; }
};

} // namespace

struct AutomaticPasses::Shared {
    PlaneGrid grid;
    RuleSetup setup;
    std::optional<DeepSetup> deep; // counted with DeepPlane when set
    std::shared_ptr<const std::atomic<bool>> stop;
    int maximum = MaxAutomaticPasses;
    int previous = 0;           // the count the previous automatic drawing ended at (0: none)
    std::size_t rows = 0;       // grid rows on the picture
    long long samplePoints = 0; // grid points of the sample on the picture
    // For every grid point (grid column × row on the picture): 0 while it has not escaped, else the
    // palette index of its count. Each grid column is written by the one worker that evaluates it.
    std::vector<std::uint8_t> escaped;

    // The current stage; written between stages only.
    int passes = 0;
    int far = 0; // the far probe's count (0: no far probe this stage)
    std::shared_ptr<DeepStage> deepStage;
    // The current stage's sample, summed by the workers.
    std::atomic<long long> stayed{0};
    std::atomic<long long> late{0};
    std::atomic<long long> probed{0};
    std::atomic<int> highest{0};
    // The far sample's points that stayed at the stage's count, those of them that escape by the far
    // probe, and the highest count among those.
    std::atomic<long long> farStayed{0};
    std::atomic<long long> farProbed{0};
    std::atomic<int> farHighest{0};

    int Probe() const
    {
        const long long probe =
            std::max(static_cast<long long>(passes) * AutomaticProbeFactor, 2 * static_cast<long long>(previous));
        return static_cast<int>(std::min<long long>(probe, maximum));
    }
    void Init(std::shared_ptr<const std::atomic<bool>> stopFlag, int standard, int most);
    void Evaluate(std::size_t gridColumn, double re, std::span<const double> im, std::span<int> counts,
                  DeepStage* stage);
};

void AutomaticPasses::Shared::Evaluate(std::size_t gridColumn, double re, std::span<const double> im,
                                       std::span<int> counts, DeepStage* stage)
{
    const int limit = passes;
    const int probe = Probe();
    std::fill(counts.begin(), counts.end(), 0);
    if (stage && !stage->Build(*deep, limit, probe, stop.get()))
        return; // stopped, or beyond the memory: the picture stays black and the stages end
    std::uint8_t* known = escaped.data() + gridColumn * rows;
    // The points to count, at the stage's count and (the sample) at the probe count.
    std::vector<std::size_t> plain;
    std::vector<std::size_t> sampled;
    for (std::size_t k = 0; k < im.size(); ++k) {
        if (known[k] != 0) {
            // Escaped at an earlier stage: the same count now, shown by any count of its colour.
            const int index = known[k];
            counts[k] = index == 1 ? 15 : index - 1;
        } else if (InPassSample(gridColumn, k)) {
            sampled.push_back(k);
        } else {
            plain.push_back(k);
        }
    }
    bool stopped = false;
    const auto countAt = [&](int at, const std::vector<std::size_t>& which) {
        std::vector<int> found(which.size(), 0);
        if (stage) {
            // One pixel at a time: the plane at the stage's count or at the probe's.
            const DeepPlane& plane = at == limit ? *stage->picture : stage->Probe();
            const std::atomic<bool> never{false};
            const std::atomic<bool>& cancel = stop ? *stop : never;
            const int column = static_cast<int>(re);
            for (std::size_t i = 0; i < which.size() && !stopped; ++i) {
                const int n = plane.CountPixel(column, static_cast<int>(im[which[i]]), cancel);
                stopped = n < 0;
                found[i] = std::max(n, 0);
            }
            return found;
        }
        std::vector<double> ims(which.size());
        for (std::size_t i = 0; i < which.size(); ++i)
            ims[i] = im[which[i]];
        KernelColumnEvaluator(RuleSetup{setup.Rule, at, setup.AReal, setup.AImag}, stop)(re, ims, found);
        return found;
    };
    int top = 0;
    const std::vector<int> plainCounts = countAt(limit, plain);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const int n = plainCounts[i];
        counts[plain[i]] = n;
        known[plain[i]] = n >= 1 ? static_cast<std::uint8_t>(PassPaletteIndex(n)) : 0;
        top = std::max(top, n);
    }
    long long stayedHere = 0;
    long long lateHere = 0;
    long long probedHere = 0;
    const std::vector<int> sampleCounts = countAt(probe, sampled);
    for (std::size_t i = 0; i < sampled.size(); ++i) {
        const int m = sampleCounts[i];
        const int n = m >= 1 && m <= limit ? m : 0;
        counts[sampled[i]] = n;
        known[sampled[i]] = n >= 1 ? static_cast<std::uint8_t>(PassPaletteIndex(n)) : 0;
        top = std::max(top, n);
        if (n == 0) {
            ++stayedHere;
            if (m >= 1) {
                ++probedHere;
                if (m <= 2 * static_cast<long long>(limit))
                    ++lateHere;
            }
        }
    }
    stayed.fetch_add(stayedHere, std::memory_order_relaxed);
    late.fetch_add(lateHere, std::memory_order_relaxed);
    probed.fetch_add(probedHere, std::memory_order_relaxed);
    RaiseTo(highest, top);

    // The far sample: its points that stayed at the stage's count, counted again at the far probe's.
    if (far <= probe || stopped)
        return;
    std::vector<std::size_t> farPoints;
    for (std::size_t i = 0; i < sampled.size(); ++i)
        if (InFarSample(gridColumn, sampled[i]) && counts[sampled[i]] == 0)
            farPoints.push_back(sampled[i]);
    if (farPoints.empty())
        return;
    std::vector<int> farCounts(farPoints.size(), 0);
    if (stage) {
        const DeepPlane* plane = stage->Far(*deep, far, stop.get());
        if (!plane)
            return;
        const std::atomic<bool> never{false};
        const std::atomic<bool>& cancel = stop ? *stop : never;
        for (std::size_t i = 0; i < farPoints.size(); ++i) {
            const int n = plane->CountPixel(static_cast<int>(re), static_cast<int>(im[farPoints[i]]), cancel);
            if (n < 0)
                return;
            farCounts[i] = n;
        }
    } else {
        std::vector<double> ims(farPoints.size());
        for (std::size_t i = 0; i < farPoints.size(); ++i)
            ims[i] = im[farPoints[i]];
        KernelColumnEvaluator(RuleSetup{setup.Rule, far, setup.AReal, setup.AImag}, stop)(re, ims, farCounts);
    }
    long long farProbedHere = 0;
    int farTop = 0;
    for (const int n : farCounts) {
        farProbedHere += n >= 1;
        farTop = std::max(farTop, n);
    }
    farStayed.fetch_add(static_cast<long long>(farPoints.size()), std::memory_order_relaxed);
    farProbed.fetch_add(farProbedHere, std::memory_order_relaxed);
    RaiseTo(farHighest, farTop);
}

void AutomaticPasses::Shared::Init(std::shared_ptr<const std::atomic<bool>> stopFlag, int standard, int most)
{
    stop = std::move(stopFlag);
    maximum = std::max(most, 1);
    passes = std::clamp(standard, 1, maximum);
    std::size_t sampleRows = 0;
    for (int row : grid.row) {
        if (row < 0)
            continue;
        if (InPassSample(2, rows))
            ++sampleRows;
        ++rows;
    }
    std::size_t sampleColumns = 0;
    for (std::size_t g = 0; g < grid.column.size(); ++g)
        if (grid.column[g] >= 0 && InPassSample(g, 2))
            ++sampleColumns;
    samplePoints = static_cast<long long>(sampleRows) * static_cast<long long>(sampleColumns);
    escaped.assign(grid.re.size() * rows, std::uint8_t{0});
}

AutomaticPasses::AutomaticPasses(PlaneGrid grid, RuleSetup setup, int standard,
                                 std::shared_ptr<const std::atomic<bool>> stop, int maximum)
    : shared_(std::make_shared<Shared>())
{
    shared_->grid = std::move(grid);
    shared_->setup = setup;
    shared_->Init(std::move(stop), standard, maximum);
}

AutomaticPasses::AutomaticPasses(const DeepSetup& setup, int standard, std::shared_ptr<const std::atomic<bool>> stop,
                                 int maximum)
    : shared_(std::make_shared<Shared>())
{
    shared_->grid = DeepPlaneGrid(setup.Width, setup.Height);
    shared_->deep = setup;
    shared_->Init(std::move(stop), standard, maximum);
}

AutomaticPasses::~AutomaticPasses() = default;

int AutomaticPasses::Passes() const { return shared_->passes; }

void AutomaticPasses::SetPreviousCount(int previous) { shared_->previous = std::max(previous, 0); }

int AutomaticPasses::ProbePasses() const { return shared_->Probe(); }

PlaneJob AutomaticPasses::StageJob(int threads)
{
    Shared& s = *shared_;
    s.stayed.store(0, std::memory_order_relaxed);
    s.late.store(0, std::memory_order_relaxed);
    s.probed.store(0, std::memory_order_relaxed);
    s.highest.store(0, std::memory_order_relaxed);
    s.farStayed.store(0, std::memory_order_relaxed);
    s.farProbed.store(0, std::memory_order_relaxed);
    s.farHighest.store(0, std::memory_order_relaxed);
    const long long far = static_cast<long long>(s.passes) * AutomaticFarFactor;
    s.far = stage_ == 0 ? static_cast<int>(std::min<long long>(far, s.maximum)) : 0;
    s.deepStage = s.deep ? std::make_shared<DeepStage>() : nullptr;
    PlaneJob job;
    job.grid = s.grid;
    job.threads = threads;
    if (s.deep)
        job.bandColumns = DeepBandColumns;
    job.evaluateGridColumn = [shared = shared_, stage = s.deepStage](
                                 std::size_t gridColumn, double re, std::span<const double> im, std::span<int> counts) {
        shared->Evaluate(gridColumn, re, im, counts, stage.get());
    };
    return job;
}

bool AutomaticPasses::Advance()
{
    Shared& s = *shared_;
    last_ = {.points = s.samplePoints,
             .stayed = s.stayed.load(std::memory_order_relaxed),
             .late = s.late.load(std::memory_order_relaxed),
             .probed = s.probed.load(std::memory_order_relaxed),
             .highest = s.highest.load(std::memory_order_relaxed),
             .farStayed = s.farStayed.load(std::memory_order_relaxed),
             .farProbed = s.farProbed.load(std::memory_order_relaxed)};
    if (s.passes >= s.maximum)
        return false;
    if (!NeedsMorePasses(last_)) {
        if (!FarPointsEscape(last_))
            return false;
        // Black far beyond the probe, with escapes by the far one: the later probes reach them.
        s.previous = std::max(s.previous, s.farHighest.load(std::memory_order_relaxed));
    }
    s.passes = NextAutomaticPasses(s.passes, s.maximum);
    ++stage_;
    return true;
}

AutomaticPicture RenderAutomaticNow(const PlaneGrid& grid, const RuleSetup& setup, int standard, int threads,
                                    int maximum)
{
    AutomaticPasses automatic(grid, setup, standard, nullptr, maximum);
    return RenderStagesNow(automatic, threads);
}

AutomaticPicture RenderStagesNow(AutomaticPasses& automatic, int threads)
{
    AutomaticPicture picture;
    do {
        picture.image = RenderPlaneNow(automatic.StageJob(threads));
        ++picture.stages;
    } while (automatic.Advance());
    picture.passes = automatic.Passes();
    return picture;
}

} // namespace morvanes
