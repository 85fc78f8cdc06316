#include "core/render/PlaneRender.h"

#include "core/plane/ScanPlane.h"
#include "core/raster/Raster.h"
#include "core/render/WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace morvanes {

// Readable bands in failure messages.
void PrintTo(const RenderBand& band, std::ostream* out)
{
    *out << "band " << band.index << ": grid columns " << band.firstGridColumn << ".." << band.endGridColumn
         << ", pixel columns " << band.firstColumn << ".." << band.endColumn;
}

namespace {

using RuleFunction = std::function<int(double, double)>;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr int Side = PlanePictureSide;

constexpr PlaneRange MandelbrotView{-2.0, 1.0, -1.5, 1.5};
constexpr PlaneRange JuliaView{-1.6, 1.6, -1.0, 1.0};
constexpr PlaneRange NewtonView{-2.0, 2.0, -2.0, 2.0};
// 2^52: the doubles there are the integers, so a step of 567 / 405 = 1.4 rounds to 1 on every
// addition and the scan makes 568 columns for 405 pixel columns.
constexpr double Two52 = 4503599627370496.0;

// A rule whose answer changes from one grid point to the next and leaves about a quarter of them
// uncoloured, so that which of several points sharing a pixel is drawn last shows in the picture.
int Speckle(double re, double im)
{
    std::uint64_t h = std::bit_cast<std::uint64_t>(re) * 0x9E3779B97F4A7C15ull;
    h ^= std::bit_cast<std::uint64_t>(im) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    return h % 4 == 0 ? 0 : static_cast<int>(h % 97) + 1;
}

ColumnEvaluator EvaluatorOf(RuleFunction rule)
{
    return [rule = std::move(rule)](double re, std::span<const double> im, std::span<int> passes) {
        for (std::size_t k = 0; k < im.size(); ++k)
            passes[k] = rule(re, im[k]);
    };
}

// The picture as the window's scan draws it: ScanPlane onto a raster of the same size.
Raster ScanReference(const PlaneRange& range, const RuleFunction& rule, int width, int height)
{
    Raster raster(width, height, PaletteColour(0));
    ScanPlane(
        range, [&](double re, double im) { return rule(re, im); }, raster);
    return raster;
}

// Pixels where the index picture, in palette colours, differs from the raster (every pixel when the
// sizes differ).
long Mismatches(const Raster& expected, const IndexImage& image)
{
    if (expected.Width() != image.Width() || expected.Height() != image.Height())
        return std::numeric_limits<long>::max();
    long mismatches = 0;
    for (int row = 0; row < image.Height(); ++row)
        for (int column = 0; column < image.Width(); ++column)
            mismatches += expected.Pixel(column, row) != PaletteColour(image.At(column, row));
    return mismatches;
}

long Coloured(const IndexImage& image)
{
    return std::count_if(image.Data(), image.Data() + image.Width() * image.Height(),
                         [](std::uint8_t index) { return index != 0; });
}

struct PictureCase {
    const char* name;
    PlaneRange range;
    RuleFunction rule;
    int width;
    int height;
    bool sharesPixels; // more grid columns land on the picture than it has pixel columns
};

std::vector<PictureCase> PictureCases()
{
    const RuleFunction mandelbrot = MandelbrotPointRule{};
    return {
        {"Mandelbrot full view", MandelbrotView, mandelbrot, Side, Side, false},
        {"Julia full view", JuliaView, JuliaPointRule{-0.8, 0.156}, Side, Side, false},
        {"Newton full view", NewtonView, NewtonPointRule{}, Side, Side, false},
        {"tiny view",
         {-0.17821788103988129, -0.17821768103988128, 0.82566328914314405, 0.82566348914314411},
         mandelbrot,
         Side,
         Side,
         false},
        {"mirrored and upside down", {1.0, -2.0, 1.5, -1.5}, mandelbrot, Side, Side, false},
        {"406 columns on 97 pixels", MandelbrotView, mandelbrot, 97, 61, true},
        {"speckles on 97 pixels", JuliaView, Speckle, 97, 61, true},
        {"speckles on 64 by 405 pixels", NewtonView, Speckle, 64, Side, true},
        {"a rounding step makes 568 columns", {Two52, Two52 + 567.0, -1.5, 1.5}, Speckle, Side, Side, true},
        {"a stalled counter makes one column", {1e17, 1e17 + 16.0, -1.5, 1.5}, mandelbrot, Side, Side, false},
        {"1e300 each way", {-1e300, 1e300, -1e300, 1e300}, Speckle, Side, Side, false},
    };
}

// The render on any number of threads and bands of any width paints what the scan paints, pixel for
// pixel, including where several grid points share a pixel and the last coloured one wins.
TEST(PlaneRender, EqualsTheScanPixelForPixel)
{
    for (const PictureCase& c : PictureCases()) {
        SCOPED_TRACE(c.name);
        const Raster expected = ScanReference(c.range, c.rule, c.width, c.height);
        const PlaneGrid grid = ScanPlaneGrid(c.range, c.width, c.height);
        if (c.sharesPixels) {
            ASSERT_GT(std::count_if(grid.column.begin(), grid.column.end(), [](int p) { return p >= 0; }), c.width);
        }
        for (int threads : {1, 2, 3, 8}) {
            for (int bandColumns : {DefaultBandColumns, WideBandColumns, 1}) {
                SCOPED_TRACE(::testing::Message() << threads << " threads, bands of " << bandColumns);
                const IndexImage image = RenderPlaneNow({grid, EvaluatorOf(c.rule), threads, bandColumns});
                EXPECT_EQ(Mismatches(expected, image), 0);
            }
        }
        // Not a blank picture agreeing with a blank one.
        const IndexImage image = RenderPlaneNow({grid, EvaluatorOf(c.rule), 2, DefaultBandColumns});
        EXPECT_GT(Coloured(image), c.height / 2);
    }
}

// The background count goes by blocks of 255 pixels: sizes on either side of a block's end, with
// background and colour mixed so that a dropped or doubled block shows.
TEST(PlaneRender, BackgroundPixelsCountsEveryBlackPixel)
{
    for (const auto& [width, height] :
         {std::pair{0, 0}, {1, 1}, {254, 1}, {255, 1}, {256, 1}, {17, 15}, {51, 10}, {405, 405}, {1001, 3}}) {
        SCOPED_TRACE(::testing::Message() << width << " x " << height);
        IndexImage image(width, height);
        long long expected = 0;
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const int n = row * width + column;
                const auto index = static_cast<std::uint8_t>(n % 7 == 0 || n % 11 == 3 ? 0 : 1 + n % 15);
                image.Set(column, row, index);
                expected += index == 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(static_cast<long long>(BackgroundPixels(image)), expected);
    }
    EXPECT_EQ(BackgroundPixels(IndexImage(300, 2)), 600U); // all background: a block sum of 255 fits its byte
}

// Ranges the scan does not walk leave the picture blank: no bands, no workers, no reports.
TEST(PlaneRender, UnscannableRangesDrawNothing)
{
    const PlaneRange ranges[] = {
        {0.0, 0.0, 0.0, 0.0},     {-2.0, 1.0, 0.5, 0.5}, {1.0, 1.0, -1.5, 1.5},
        {0.0, 1e-322, -1.0, 1.0}, {NaN, 1.0, 0.0, 1.0},  {0.0, 1.0, -Inf, 1.0},
    };
    for (const PlaneRange& range : ranges) {
        SCOPED_TRACE(::testing::Message()
                     << range.RealMin << ".." << range.RealMax << " x " << range.ImagMin << ".." << range.ImagMax);
        int reports = 0;
        PlaneRender render({ScanPlaneGrid(range, Side, Side), EvaluatorOf([](double, double) { return 1; }), 3},
                           [&](const BandReport&) { ++reports; });
        render.Wait();
        EXPECT_EQ(render.Bands(), 0);
        EXPECT_EQ(render.Threads(), 0);
        EXPECT_TRUE(render.Finished());
        EXPECT_EQ(reports, 0);
        EXPECT_EQ(render.Image()->Width(), Side);
        EXPECT_EQ(render.Image()->Height(), Side);
        EXPECT_EQ(Coloured(*render.Image()), 0);
    }
}

// Every band is reported once, one report at a time, numbered 1 … total in the order of the calls;
// the reported pixel columns cover what the picture draws and no two bands share one.
TEST(PlaneRender, ReportsEveryBandOnceAndOneAtATime)
{
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        std::mutex mutex;
        std::vector<BandReport> reports;
        std::atomic<int> inside{0};
        std::atomic<bool> overlapped{false};
        const PlaneGrid grid = ScanPlaneGrid(MandelbrotView, Side, Side);
        PlaneRender render({grid, ScalarColumnEvaluator(MandelbrotPointRule{}), threads, 4}, [&](const BandReport& r) {
            if (inside.fetch_add(1) != 0)
                overlapped = true;
            {
                const std::lock_guard lock(mutex);
                reports.push_back(r);
            }
            inside.fetch_sub(1);
        });
        render.Wait();
        EXPECT_FALSE(overlapped);
        EXPECT_TRUE(render.Finished());
        EXPECT_EQ(render.Threads(), std::min(threads, render.Bands()));
        ASSERT_EQ(static_cast<int>(reports.size()), render.Bands());
        std::vector<int> columnOwner(Side, -1);
        std::set<int> indices;
        for (std::size_t i = 0; i < reports.size(); ++i) {
            const BandReport& r = reports[i];
            EXPECT_EQ(r.bandsDone, static_cast<int>(i) + 1);
            EXPECT_EQ(r.bandsTotal, render.Bands());
            indices.insert(r.band.index);
            // The scan's columns run left to right, so every band but the last has exactly 4.
            EXPECT_LE(r.band.endColumn - r.band.firstColumn, 4);
            for (int column = r.band.firstColumn; column < r.band.endColumn; ++column) {
                ASSERT_EQ(columnOwner[static_cast<std::size_t>(column)], -1) << "column " << column;
                columnOwner[static_cast<std::size_t>(column)] = r.band.index;
            }
        }
        EXPECT_EQ(static_cast<int>(indices.size()), render.Bands());
        // The full view's 406 grid columns reach every one of the 405 pixel columns.
        EXPECT_EQ(std::count(columnOwner.begin(), columnOwner.end(), -1), 0);
    }
}

// Bands are cut only where the pixel columns on either side cannot meet, worked out by hand for a
// grid whose columns share pixels, fall off the picture at both ends, or (as no scan does) step back.
TEST(PlaneBands, CutOnlyBetweenSeparatePixelColumns)
{
    PlaneGrid grid;
    grid.width = 6;
    grid.height = 1;
    grid.column = {-1, 0, 0, 1, 2, 2, 3, 4, 5, 5, -1};
    grid.re.assign(grid.column.size(), 0.0);
    const std::vector<RenderBand> two = PlaneBands(grid, 2);
    const std::vector<RenderBand> expectedTwo = {{0, 1, 4, 0, 2}, {1, 4, 7, 2, 4}, {2, 7, 10, 4, 6}};
    EXPECT_EQ(two, expectedTwo);
    const std::vector<RenderBand> whole = PlaneBands(grid, 100);
    const std::vector<RenderBand> expectedWhole = {{0, 1, 10, 0, 6}};
    EXPECT_EQ(whole, expectedWhole);

    grid.column = {0, 2, 1, 3};
    grid.re.assign(grid.column.size(), 0.0);
    // Pixel columns 2 and 1 interleave, so no cut falls between them.
    const std::vector<RenderBand> expectedStepBack = {{0, 0, 1, 0, 1}, {1, 1, 3, 1, 3}, {2, 3, 4, 3, 4}};
    EXPECT_EQ(PlaneBands(grid, 1), expectedStepBack);

    grid.column = {-1, -1};
    EXPECT_TRUE(PlaneBands(grid, 1).empty());
}

// Near the end of double precision the scan's steps drift off the pixels and leave whole pixel
// columns or rows without a point (lines of background across the picture): CoversEveryPixel says
// so exactly where the scan, painting every point, leaves a pixel unpainted.
TEST(PlaneGrid, CoversEveryPixelExactlyWhereTheScanPaintsEveryPixel)
{
    constexpr double Left = -0.7436438870371587;
    constexpr double Bottom = 0.1318259042053120;
    const PlaneRange views[] = {MandelbrotView,
                                JuliaView,
                                {Left, Left + 1e-9, Bottom, Bottom + 1e-9},
                                {Left, Left + 9.3e-13, Bottom, Bottom + 9.3e-13},
                                {Left, Left + 4e-13, Bottom, Bottom + 4e-13}};
    int uncovered = 0;
    for (const PlaneRange& view : views) {
        SCOPED_TRACE(::testing::Message() << "width " << view.RealMax - view.RealMin);
        Raster painted(405, 405, PaletteColour(0));
        ScanPlane(
            view, [](double, double) { return 1; }, painted);
        const Colour* pixels = painted.Data();
        const bool everyPixel =
            std::none_of(pixels, pixels + 405 * 405, [](Colour c) { return c == PaletteColour(0); });
        EXPECT_EQ(CoversEveryPixel(ScanPlaneGrid(view, 405, 405)), everyPixel);
        uncovered += !everyPixel;
        EXPECT_TRUE(CoversEveryPixel(SizedPlaneGrid(view, 405, 405)));
    }
    EXPECT_GT(uncovered, 0); // the deepest views do leave lines
}

// One grid point per pixel for pictures of another size, against the grid worked out here.
TEST(PlaneRender, SizedPictureHasOnePointPerPixel)
{
    struct SizedCase {
        PlaneRange range;
        int width;
        int height;
    };
    // The last picture holds more than 4 MiB, so its pixels are kept on large pages.
    const SizedCase cases[] = {
        {MandelbrotView, 120, 80}, {{1.0, -2.0, 1.5, -1.5}, 33, 47}, {JuliaView, 1, 1}, {MandelbrotView, 2500, 1700}};
    for (const SizedCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        const PlaneRange& r = c.range;
        const double reStep = (r.RealMax - r.RealMin) / c.width;
        const double imStep = (r.ImagMax - r.ImagMin) / c.height;
        const IndexImage image =
            RenderPlaneNow({PlaneGridFor(r, c.width, c.height), ScalarColumnEvaluator(MandelbrotPointRule{}), 3, 2});
        ASSERT_EQ(image.Width(), c.width);
        ASSERT_EQ(image.Height(), c.height);
        int mismatches = 0;
        for (int j = 0; j < c.height; ++j) {
            for (int i = 0; i < c.width; ++i) {
                const int n = MandelbrotPointRule{}(r.RealMin + i * reStep, r.ImagMax - j * imStep);
                mismatches += image.At(i, j) != (n == 0 ? 0 : 1 + n % 15);
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
    EXPECT_TRUE(SizedPlaneGrid({0.0, 0.0, -1.0, 1.0}, 10, 10).re.empty());
    EXPECT_TRUE(SizedPlaneGrid({0.0, 1.0, -1.0, Inf}, 10, 10).re.empty());
    // The window's own size keeps the scan's 406 × 406 grid.
    EXPECT_EQ(PlaneGridFor(MandelbrotView, Side, Side).re.size(), 406u);
    EXPECT_EQ(PlaneGridFor(MandelbrotView, Side, Side).im.size(), 406u);
}

// An evaluator that counts the columns it is asked for and those it is asked for once the test's
// Cancel() has returned. Once a band has been reported it holds every column it starts until the
// gate opens, so the test can cancel while every worker is inside a column.
struct GatedEvaluator {
    std::atomic<int>* columns;
    std::atomic<int>* reports;
    std::atomic<bool>* cancelReturned;
    std::atomic<int>* startedAfterCancel;
    std::atomic<bool>* gate;

    void operator()(double re, std::span<const double> im, std::span<int> passes) const
    {
        if (cancelReturned->load())
            startedAfterCancel->fetch_add(1);
        columns->fetch_add(1);
        if (reports->load() >= 1)
            gate->wait(false);
        for (std::size_t k = 0; k < im.size(); ++k)
            passes[k] = MandelbrotPointRule{}(re, im[k]);
    }
};

// A BandDone that cancels its own render after k bands is the last one; the render ends without
// finishing, and the bands reported before show the scan's pixels.
TEST(PlaneRenderCancel, FromABandCallbackAfterKBands)
{
    const Raster expected = ScanReference(MandelbrotView, MandelbrotPointRule{}, Side, Side);
    for (int threads : {1, 2, 3, 8}) {
        for (int k : {1, 5, 40}) {
            SCOPED_TRACE(::testing::Message() << threads << " threads, cancelled after " << k << " bands");
            std::promise<PlaneRender*> handle;
            std::shared_future<PlaneRender*> renderOf = handle.get_future().share();
            std::atomic<int> reports{0};
            std::atomic<int> afterCancel{0};
            std::atomic<bool> cancelled{false};
            std::vector<RenderBand> bands;
            auto render = std::make_unique<PlaneRender>(
                PlaneJob{ScanPlaneGrid(MandelbrotView, Side, Side), ScalarColumnEvaluator(MandelbrotPointRule{}),
                         threads, 2},
                [&](const BandReport& r) {
                    if (cancelled.load())
                        afterCancel.fetch_add(1);
                    bands.push_back(r.band); // reports never overlap
                    if (reports.fetch_add(1) + 1 == k) {
                        renderOf.get()->Cancel(); // waits for the test to hand over the render
                        cancelled = true;
                    }
                });
            handle.set_value(render.get());
            render->Wait();
            EXPECT_EQ(reports.load(), k);
            EXPECT_EQ(afterCancel.load(), 0);
            EXPECT_TRUE(render->Cancelled());
            EXPECT_FALSE(render->Finished());
            ASSERT_EQ(static_cast<int>(bands.size()), k);
            const IndexImage& image = *render->Image();
            long mismatches = 0;
            for (const RenderBand& band : bands)
                for (int column = band.firstColumn; column < band.endColumn; ++column)
                    for (int row = 0; row < Side; ++row)
                        mismatches += expected.Pixel(column, row) != PaletteColour(image.At(column, row));
            EXPECT_EQ(mismatches, 0);
        }
    }
}

// Cancel() from the owning thread while every worker is inside a column: once it returns no report
// runs; each worker starts at most the one column it was about to start and finishes none of the
// bands still open, so the render does not finish; nothing is reported after Wait().
TEST(PlaneRenderCancel, FromTheOwnerStopsWithinAColumn)
{
    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        std::atomic<int> columns{0};
        std::atomic<int> reports{0};
        std::atomic<bool> cancelReturned{false};
        std::atomic<int> startedAfterCancel{0};
        std::atomic<bool> gate{false};
        std::atomic<int> reportsAfterCancel{0};
        std::promise<void> firstReport;
        PlaneRender render({ScanPlaneGrid(MandelbrotView, Side, Side),
                            GatedEvaluator{&columns, &reports, &cancelReturned, &startedAfterCancel, &gate}, threads,
                            50},
                           [&](const BandReport&) {
                               if (cancelReturned.load())
                                   reportsAfterCancel.fetch_add(1);
                               if (reports.fetch_add(1) == 0)
                                   firstReport.set_value();
                           });
        EXPECT_EQ(render.Bands(), 9); // 8 bands of 50 grid columns and one of 6 (the gate opens whatever fails)
        firstReport.get_future().wait();
        render.Cancel();
        cancelReturned = true;
        const int reportsAtCancel = reports.load();
        gate = true;
        gate.notify_all();
        render.Wait();
        EXPECT_EQ(reports.load(), reportsAtCancel);
        EXPECT_EQ(reportsAfterCancel.load(), 0);
        // Without the check before every column a worker would go on through the rest of its band.
        EXPECT_LE(startedAfterCancel.load(), threads);
        EXPECT_GT(columns.load(), 0);
        EXPECT_TRUE(render.Cancelled());
        EXPECT_FALSE(render.Finished());
    }
}

// Dropping a running render cancels it and waits for its workers; its picture stays with whoever
// holds it, and the next render starts on a picture of its own.
TEST(PlaneRenderCancel, DestroyingARunningRenderEndsIt)
{
    std::atomic<int> reports{0};
    std::shared_ptr<const IndexImage> kept;
    {
        std::promise<void> firstReport;
        PlaneRender render(
            {ScanPlaneGrid(MandelbrotView, Side, Side), ScalarColumnEvaluator(MandelbrotPointRule{}), 3, 1},
            [&](const BandReport&) {
                if (reports.fetch_add(1) == 0)
                    firstReport.set_value();
            });
        kept = render.Image();
        firstReport.get_future().wait();
    }
    const int reportsAtEnd = reports.load();
    EXPECT_GE(reportsAtEnd, 1);
    const IndexImage next = RenderPlaneNow({ScanPlaneGrid(MandelbrotView, Side, Side),
                                            ScalarColumnEvaluator(MandelbrotPointRule{}), 3, DefaultBandColumns});
    EXPECT_EQ(Mismatches(ScanReference(MandelbrotView, MandelbrotPointRule{}, Side, Side), next), 0);
    EXPECT_NE(kept->Data(), next.Data());
    EXPECT_EQ(kept->Width(), Side);
    // Nothing of the dropped render ran on.
    EXPECT_EQ(reports.load(), reportsAtEnd);
}

// Help(): the calling thread counts the bands the workers have not begun, its reports on itself, and
// the picture is the scan's. The one worker is held inside its first column meanwhile, so the
// calling thread has every other band to itself; before its time Help() begins none.
TEST(PlaneRender, HelpCountsTheBandsLeftOnTheCallingThread)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> gate{false};
    std::atomic<int> reportsHere{0};
    std::atomic<int> reportsElsewhere{0};
    const ColumnEvaluator scan = EvaluatorOf(Speckle);
    ColumnEvaluator held = [&](double re, std::span<const double> im, std::span<int> passes) {
        if (std::this_thread::get_id() != caller)
            gate.wait(false);
        scan(re, im, passes);
    };
    PlaneRender render({ScanPlaneGrid(JuliaView, Side, Side), held, 1, DefaultBandColumns}, [&](const BandReport&) {
        (std::this_thread::get_id() == caller ? reportsHere : reportsElsewhere).fetch_add(1);
    });
    ASSERT_GT(render.Bands(), 2);
    EXPECT_TRUE(render.Help(std::chrono::steady_clock::now() - std::chrono::seconds(1)));
    EXPECT_EQ(reportsHere.load(), 0);
    EXPECT_FALSE(render.Help(std::chrono::steady_clock::now() + std::chrono::hours(1)));
    // The worker holds at most its one band, unless it came too late to take any.
    EXPECT_GE(reportsHere.load(), render.Bands() - 1);
    gate = true;
    gate.notify_all();
    render.Wait();
    EXPECT_TRUE(render.Finished());
    EXPECT_EQ(reportsHere.load() + reportsElsewhere.load(), render.Bands());
    EXPECT_EQ(Mismatches(ScanReference(JuliaView, Speckle, Side, Side), *render.Image()), 0);
}

// Every task handed to the pool starts at once on a thread of its own: three tasks that each wait
// until all three have begun all end. (Queued behind one another they would wait for ever; the
// minute only turns that into a failure.) So too when threads were woken ahead of the tasks, more
// of them than tasks or fewer, and when a woken thread has given up looking and sleeps again.
TEST(WorkerPool, TasksNeverWaitForOneAnother)
{
    for (const auto& [primes, pause] : {std::pair{0, 0}, {0, 0}, {1, 0}, {2, 0}, {5, 0}, {1, 2}, {3, 2}}) {
        SCOPED_TRACE(::testing::Message() << primes << " threads woken ahead, " << pause << " ms before the tasks");
        for (int prime = 0; prime < primes; ++prime)
            WorkerPool::Instance().Prime();
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        auto begun = std::make_shared<std::atomic<int>>(0);
        std::vector<std::future<void>> ended;
        for (int task = 0; task < 3; ++task) {
            auto end = std::make_shared<std::promise<void>>();
            ended.push_back(end->get_future());
            WorkerPool::Instance().Run([begun, end] {
                begun->fetch_add(1);
                begun->notify_all();
                for (int seen = begun->load(); seen < 3; seen = begun->load())
                    begun->wait(seen);
                end->set_value();
            });
        }
        for (std::future<void>& end : ended)
            ASSERT_EQ(end.wait_for(std::chrono::minutes(1)), std::future_status::ready);
    }
}

} // namespace
} // namespace morvanes
