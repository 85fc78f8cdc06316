// The plane render's bands, workers, reports and cancellation.

#include "core/render/PlaneRender.h"

#include "core/plane/ScanPlane.h"
#include "core/render/ThreadCount.h"
#include "core/render/WorkerPool.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvanes {

std::vector<RenderBand> PlaneBands(const PlaneGrid& grid, int bandColumns)
{
    bandColumns = std::max(bandColumns, 1);
    std::vector<int> visible; // the grid columns on the picture, in scan order
    for (std::size_t g = 0; g < grid.column.size(); ++g)
        if (grid.column[g] >= 0)
            visible.push_back(static_cast<int>(g));
    std::vector<RenderBand> bands;
    const std::size_t m = visible.size();
    if (m == 0)
        return bands;
    const auto pixelColumn = [&](std::size_t k) { return grid.column[static_cast<std::size_t>(visible[k])]; };

    // The lowest and highest pixel column up to each grid column and from each one on. The scan's
    // columns run one way, so these are the first and last ones, but a cut is only made where the two
    // sides cannot share a pixel column, whatever the mapping does.
    std::vector<int> prefixMin(m), prefixMax(m), suffixMin(m), suffixMax(m);
    for (std::size_t k = 0; k < m; ++k) {
        prefixMin[k] = k == 0 ? pixelColumn(k) : std::min(prefixMin[k - 1], pixelColumn(k));
        prefixMax[k] = k == 0 ? pixelColumn(k) : std::max(prefixMax[k - 1], pixelColumn(k));
    }
    for (std::size_t k = m; k-- > 0;) {
        suffixMin[k] = k == m - 1 ? pixelColumn(k) : std::min(suffixMin[k + 1], pixelColumn(k));
        suffixMax[k] = k == m - 1 ? pixelColumn(k) : std::max(suffixMax[k + 1], pixelColumn(k));
    }
    const auto canCutBefore = [&](std::size_t k) {
        return prefixMax[k - 1] < suffixMin[k] || prefixMin[k - 1] > suffixMax[k];
    };
    const auto addBand = [&](std::size_t first, std::size_t end) {
        RenderBand band;
        band.index = static_cast<int>(bands.size());
        band.firstGridColumn = visible[first];
        band.endGridColumn = visible[end - 1] + 1;
        band.firstColumn = pixelColumn(first);
        band.endColumn = pixelColumn(first);
        for (std::size_t k = first; k < end; ++k) {
            band.firstColumn = std::min(band.firstColumn, pixelColumn(k));
            band.endColumn = std::max(band.endColumn, pixelColumn(k));
        }
        ++band.endColumn;
        bands.push_back(band);
    };

    std::size_t start = 0;
    int columns = 1; // pixel columns started in the current band
    for (std::size_t k = 1; k < m; ++k) {
        if (pixelColumn(k) == pixelColumn(k - 1))
            continue;
        if (columns >= bandColumns && canCutBefore(k)) {
            addBand(start, k);
            start = k;
            columns = 1;
        } else {
            ++columns;
        }
    }
    addBand(start, m);
    return bands;
}

namespace {

// The render whose BandDone this thread is running, if any (its report lock is held).
thread_local const void* t_reporting = nullptr;

// The loops every counted point goes through, built for the widest vectors the processor has. Not
// under ThreadSanitizer, whose instrumented clone resolvers would run before its runtime is set up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define MORVANES_VECTOR_CLONES [[gnu::target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")]]
#else
#define MORVANES_VECTOR_CLONES
#endif

// The palette index of each pass count (0, the background, for a point that never escaped).
MORVANES_VECTOR_CLONES void PaletteIndices(const int* passes, std::uint8_t* indices, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
        indices[k] = passes[k] >= 1 ? static_cast<std::uint8_t>(PassPaletteIndex(passes[k])) : std::uint8_t{0};
}

// A grid column onto a pixel column whose rows are the grid's rows one for one: where two grid columns
// share the pixel column the later coloured point shows, so the background keeps what is there.
MORVANES_VECTOR_CLONES void MergeColumn(const std::uint8_t* indices, std::uint8_t* column, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
        column[k] = indices[k] != 0 ? indices[k] : column[k];
}

// The same for grid rows that run up the picture: grid row k onto the column's row count − 1 − k.
MORVANES_VECTOR_CLONES void MergeColumnReversed(const std::uint8_t* indices, std::uint8_t* column, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
        column[count - 1 - k] = indices[k] != 0 ? indices[k] : column[count - 1 - k];
}

// Eight columns of eight rows each, `height` bytes apart in `from` (a column's rows one after
// another), into eight rows of eight columns, `width` bytes apart in `to`.
#if defined(__SSE2__)
inline void Transpose8(const std::uint8_t* from, std::size_t height, std::uint8_t* to, std::size_t width)
{
    // Three rounds of interleaving, of single bytes, of pairs and of fours: the eight columns are
    // read into vector registers whole and the rows written from them (built up in memory eight
    // bytes at a time and read back sixteen, they waited for the stores each time).
    const auto column = [&](std::size_t i) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + i * height));
    };
    const __m128i bytes01 = _mm_unpacklo_epi8(column(0), column(1));
    const __m128i bytes23 = _mm_unpacklo_epi8(column(2), column(3));
    const __m128i bytes45 = _mm_unpacklo_epi8(column(4), column(5));
    const __m128i bytes67 = _mm_unpacklo_epi8(column(6), column(7));
    const __m128i rows0to3Of0to3 = _mm_unpacklo_epi16(bytes01, bytes23);
    const __m128i rows4to7Of0to3 = _mm_unpackhi_epi16(bytes01, bytes23);
    const __m128i rows0to3Of4to7 = _mm_unpacklo_epi16(bytes45, bytes67);
    const __m128i rows4to7Of4to7 = _mm_unpackhi_epi16(bytes45, bytes67);
    const __m128i rows[4] = {
        _mm_unpacklo_epi32(rows0to3Of0to3, rows0to3Of4to7), // rows 0 and 1
        _mm_unpackhi_epi32(rows0to3Of0to3, rows0to3Of4to7), // rows 2 and 3
        _mm_unpacklo_epi32(rows4to7Of0to3, rows4to7Of4to7), // rows 4 and 5
        _mm_unpackhi_epi32(rows4to7Of0to3, rows4to7Of4to7), // rows 6 and 7
    };
    for (std::size_t j = 0; j < 4; ++j) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + 2 * j * width), rows[j]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + (2 * j + 1) * width), _mm_srli_si128(rows[j], 8));
    }
}
#else
inline void Transpose8(const std::uint8_t* from, std::size_t height, std::uint8_t* to, std::size_t width)
{
    // A word per column, a byte per row, rows in ascending bytes; three rounds of swapping halves
    // of 2 × 2 blocks of 1, 2 and 4 bytes.
    std::uint64_t a[8];
    for (std::size_t i = 0; i < 8; ++i)
        std::memcpy(&a[i], from + i * height, 8);
    for (int i = 0; i < 8; i += 2) {
        const std::uint64_t t = ((a[i] >> 8) ^ a[i + 1]) & 0x00FF00FF00FF00FFull;
        a[i + 1] ^= t;
        a[i] ^= t << 8;
    }
    for (const int i : {0, 1, 4, 5}) {
        const std::uint64_t t = ((a[i] >> 16) ^ a[i + 2]) & 0x0000FFFF0000FFFFull;
        a[i + 2] ^= t;
        a[i] ^= t << 16;
    }
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t t = ((a[i] >> 32) ^ a[i + 4]) & 0x00000000FFFFFFFFull;
        a[i + 4] ^= t;
        a[i] ^= t << 32;
    }
    for (std::size_t j = 0; j < 8; ++j)
        std::memcpy(to + j * width, &a[j], 8);
}
#endif

// A tile of `columns` pixel columns, each `height` rows long, into rows of the picture (`width`
// apart) from pixel column `first` on: eight by eight where it can, the edges pixel by pixel.
void CopyColumnsIntoRows(const std::uint8_t* tile, std::size_t columns, std::size_t height, std::uint8_t* picture,
                         std::size_t width, std::size_t first)
{
    const std::size_t blockColumns = columns / 8 * 8;
    const std::size_t blockRows = height / 8 * 8;
    for (std::size_t row = 0; row < blockRows; row += 8) {
        for (std::size_t c = 0; c < blockColumns; c += 8)
            Transpose8(tile + c * height + row, height, picture + row * width + first + c, width);
        for (std::size_t j = 0; j < 8; ++j)
            for (std::size_t c = blockColumns; c < columns; ++c)
                picture[(row + j) * width + first + c] = tile[c * height + row + j];
    }
    for (std::size_t row = blockRows; row < height; ++row)
        for (std::size_t c = 0; c < columns; ++c)
            picture[row * width + first + c] = tile[c * height + row];
}

} // namespace

struct PlaneRender::State {
    PlaneJob job;
    BandDone bandDone;
    std::vector<RenderBand> bands;
    // The grid rows that land on the picture, in scan order, and their pixel rows.
    std::vector<double> rowIm;
    std::vector<int> rowPixel;
    std::shared_ptr<IndexImage> image;

    std::atomic<bool> cancelled{false};
    std::atomic<std::size_t> nextBand{0};
    std::atomic<int> bandsDone{0};
    std::atomic<int> working{0}; // workers that have not returned yet
    int workers = 0;             // started on the pool
    // Serialises the reports with each other and with Cancel().
    std::mutex reportMutex;
    // Wait() sleeps on `ended` until `working` is 0; the last worker to return wakes it.
    std::mutex endMutex;
    std::condition_variable ended;

    void Work();
    // Takes bands and counts them until none is left or the render is cancelled; with `until`, also
    // stops before taking a band once that time has passed.
    void CountBands(const std::chrono::steady_clock::time_point* until);
    void Report(const RenderBand& band);
};

void PlaneRender::State::Work()
{
    struct Leaving {
        State& state;
        ~Leaving()
        {
            const std::lock_guard hold(state.endMutex);
            if (state.working.fetch_sub(1, std::memory_order_release) == 1)
                state.ended.notify_all();
        }
    } leaving{*this};
    CountBands(nullptr);
}

void PlaneRender::State::CountBands(const std::chrono::steady_clock::time_point* until)
{
    const PlaneGrid& grid = job.grid;
    IndexImage& picture = *image;
    const auto height = static_cast<std::size_t>(picture.Height());
    const auto width = static_cast<std::size_t>(picture.Width());
    std::vector<int> passes(rowIm.size());
    const std::span<const double> ims(rowIm);
    // A band is drawn into a tile of its own, a pixel column after another (where a grid column's
    // points land one after another), then copied into the picture a row at a time: written
    // straight into the picture, every point of a column would land on a row, a cache line and on a
    // large picture a memory page of its own.
    std::vector<std::uint8_t> tile;
    std::vector<std::uint8_t> indices(rowPixel.size());
    // Where the grid rows land on consecutive pixel rows, one each, down or up the picture (the
    // window's counting loop runs up it), a column is merged whole; otherwise point by point.
    const std::size_t rows = rowPixel.size();
    const int step = rows > 1 && rowPixel[1] < rowPixel[0] ? -1 : 1;
    bool consecutive = rows > 0;
    for (std::size_t k = 1; k < rows && consecutive; ++k)
        consecutive = rowPixel[k] == rowPixel[k - 1] + step;
    const std::size_t firstRow =
        !consecutive ? 0 : static_cast<std::size_t>(step > 0 ? rowPixel.front() : rowPixel.back());
    for (;;) {
        if (cancelled.load(std::memory_order_relaxed))
            return;
        if (until && std::chrono::steady_clock::now() >= *until)
            return;
        if (nextBand.load(std::memory_order_relaxed) >= bands.size())
            return;
        const std::size_t b = nextBand.fetch_add(1, std::memory_order_relaxed);
        if (b >= bands.size())
            return;
        const RenderBand& band = bands[b];
        const auto firstColumn = static_cast<std::size_t>(band.firstColumn);
        const auto columns = static_cast<std::size_t>(band.endColumn - band.firstColumn);
        tile.assign(columns * height, std::uint8_t{0});
        for (int g = band.firstGridColumn; g < band.endGridColumn; ++g) {
            if (cancelled.load(std::memory_order_relaxed))
                return;
            const int column = grid.column[static_cast<std::size_t>(g)];
            if (column < 0)
                continue;
            if (job.evaluateGridColumn)
                job.evaluateGridColumn(static_cast<std::size_t>(g), grid.re[static_cast<std::size_t>(g)], ims, passes);
            else
                job.evaluate(grid.re[static_cast<std::size_t>(g)], ims, passes);
            PaletteIndices(passes.data(), indices.data(), passes.size());
            std::uint8_t* const pixels = tile.data() + (static_cast<std::size_t>(column) - firstColumn) * height;
            if (consecutive && step > 0) {
                MergeColumn(indices.data(), pixels + firstRow, rows);
            } else if (consecutive) {
                MergeColumnReversed(indices.data(), pixels + firstRow, rows);
            } else {
                // Where grid rows share a pixel the last coloured one shows.
                for (std::size_t k = 0; k < indices.size(); ++k)
                    if (indices[k] != 0)
                        pixels[static_cast<std::size_t>(rowPixel[k])] = indices[k];
            }
        }
        // The band's pixel columns belong to it alone and were blank: copied whole, background too.
        CopyColumnsIntoRows(tile.data(), columns, height, picture.Data(), width, firstColumn);
        Report(band);
    }
}

void PlaneRender::State::Report(const RenderBand& band)
{
    const std::lock_guard lock(reportMutex);
    if (cancelled.load(std::memory_order_relaxed))
        return;
    const int done = bandsDone.load(std::memory_order_relaxed) + 1;
    bandsDone.store(done, std::memory_order_release);
    if (!bandDone)
        return;
    t_reporting = this;
    bandDone(BandReport{band, done, static_cast<int>(bands.size())});
    t_reporting = nullptr;
}

PlaneRender::PlaneRender(PlaneJob job, BandDone bandDone) : state_(std::make_shared<State>())
{
    State& s = *state_;
    s.job = std::move(job);
    s.bandDone = std::move(bandDone);
    const PlaneGrid& grid = s.job.grid;
    s.image = std::make_shared<IndexImage>(grid.width, grid.height);
    for (std::size_t k = 0; k < grid.row.size(); ++k) {
        if (grid.row[k] >= 0) {
            s.rowIm.push_back(grid.im[k]);
            s.rowPixel.push_back(grid.row[k]);
        }
    }
    s.bands = PlaneBands(grid, s.job.bandColumns);
    if (!s.job.evaluate && !s.job.evaluateGridColumn)
        s.bands.clear();
    const int threads = s.job.threads == 0 ? RenderThreadCount() : std::clamp(s.job.threads, 1, MaxRenderThreads);
    const std::size_t workers = std::min(static_cast<std::size_t>(threads), s.bands.size());
    try {
        // Each worker holds the state, so a render dropped right after Wait() leaves nothing behind
        // that a pool thread is still touching.
        for (std::size_t i = 0; i < workers; ++i) {
            s.working.fetch_add(1, std::memory_order_relaxed);
            try {
                WorkerPool::Instance().Run([state = state_] { state->Work(); });
            } catch (...) {
                s.working.fetch_sub(1, std::memory_order_relaxed);
                throw;
            }
            ++s.workers;
        }
    } catch (...) {
        Cancel();
        Wait();
        throw;
    }
}

PlaneRender::~PlaneRender()
{
    Cancel();
    Wait();
}

void PlaneRender::Cancel()
{
    State& s = *state_;
    if (t_reporting == &s) { // inside this render's own BandDone, under its lock
        s.cancelled.store(true, std::memory_order_relaxed);
        return;
    }
    const std::lock_guard lock(s.reportMutex);
    s.cancelled.store(true, std::memory_order_relaxed);
}

bool PlaneRender::Help(std::chrono::steady_clock::time_point until)
{
    State& s = *state_;
    s.CountBands(&until);
    return !s.cancelled.load(std::memory_order_relaxed) && s.nextBand.load(std::memory_order_relaxed) < s.bands.size();
}

void PlaneRender::Wait()
{
    State& s = *state_;
    std::unique_lock hold(s.endMutex);
    s.ended.wait(hold, [&s] { return s.working.load(std::memory_order_acquire) == 0; });
}

bool PlaneRender::Cancelled() const { return state_->cancelled.load(std::memory_order_relaxed); }

bool PlaneRender::Finished() const
{
    return state_->bandsDone.load(std::memory_order_acquire) == static_cast<int>(state_->bands.size());
}

bool PlaneRender::Ended() const { return state_->working.load(std::memory_order_acquire) == 0; }

int PlaneRender::Threads() const { return state_->workers; }

int PlaneRender::Bands() const { return static_cast<int>(state_->bands.size()); }

std::shared_ptr<const IndexImage> PlaneRender::Image() const { return state_->image; }

std::size_t BackgroundPixels(const IndexImage& image)
{
    // Counted in blocks whose sums fit a byte, in a loop the compiler turns into vector instructions:
    // a byte at a time, a 405 × 405 picture took a tenth of a short drawing.
    const std::uint8_t* pixels = image.Data();
    const std::size_t size = static_cast<std::size_t>(image.Width()) * static_cast<std::size_t>(image.Height());
    constexpr std::size_t Block = 255;
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + Block <= size; i += Block) {
        std::uint8_t block = 0;
        for (std::size_t k = 0; k < Block; ++k)
            block = static_cast<std::uint8_t>(block + (pixels[i + k] == 0 ? 1 : 0));
        count += block;
    }
    for (; i < size; ++i)
        count += pixels[i] == 0 ? 1 : 0;
    return count;
}

IndexImage RenderPlaneNow(PlaneJob job)
{
    PlaneRender render(std::move(job), {});
    render.Wait();
    return *render.Image();
}

ColumnEvaluator KernelColumnEvaluator(const RuleSetup& setup, std::shared_ptr<const std::atomic<bool>> stop)
{
    if (!stop)
        return [setup](double re, std::span<const double> im, std::span<int> passes) {
            CountColumn(setup, re, im, passes);
        };
    // The kernel itself looks at the flag every few thousand passes, so a stop is seen within
    // microseconds of work even where every point takes millions of passes.
    return [setup, stop](double re, std::span<const double> im, std::span<int> passes) {
        CountColumn(setup, re, im, passes, stop.get());
    };
}

} // namespace morvanes
