/*
 * Turns a render request into a picture and writes it to a file, for the `render` command and for
 * pictures read back from their recipes. A fixed table of figures links command names and window
 * captions to each figure's default values and pass limit: RequestForPicture builds a request from
 * a saved picture's title and values, and RenderTexts gives the text chunks that describe it.
 * RenderToFile checks the output kind and the memory needed, opens a QSaveFile, renders through
 * RenderImage and writes through WritePicture or WriteVectorPicture. Plane figures go through
 * RenderPlane, RenderIndices and RenderJob, which polls a shared cancellation flag, and line
 * figures are drawn on a raster or a vector canvas. It returns 0 on success, 2 on a failure with a
 * reason, and 130 when cancelled.
 */
#include "ui/PictureRender.h"

#include "core/automaton/CellularAutomaton.h"
#include "core/plane/DeepView.h"
#include "core/plane/PassKernels.h"
#include "core/plane/PlaneRange.h"
#include "core/plane/PointRules.h"
#include "core/raster/Palette.h"
#include "core/raster/Raster.h"
#include "core/render/Antialias.h"
#include "core/render/AutomaticPasses.h"
#include "core/render/DeepJob.h"
#include "core/render/PlaneGrid.h"
#include "core/render/PlaneRender.h"
#include "core/subdivision/DragonCurve.h"
#include "core/subdivision/KochCurve.h"
#include "core/subdivision/RecursiveCircles.h"
#include "core/text/ShortestText.h"
#include "core/text/ValueText.h"
#include "core/vector/VectorCanvas.h"
#include "ui/PictureFile.h"
#include "ui/Program.h"

#include <QSaveFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
namespace morvanes {

namespace {

// The grey the line figures' windows show as their background: the window colour of Qt's standard
// palette, which a window without a desktop theme (and the offscreen platform) has.
constexpr Colour LineFigureBackground = MakeColour(0xEF, 0xEF, 0xEF);

// The sub-samples an antialiased picture computes at once, at most (a band of whole pixel rows,
// at least one).
constexpr std::uint64_t SampleBandBytes = 16ULL << 20;

// The pixel rows of one band of an antialiased picture.
int AntialiasBandRows(const RenderRequest& request)
{
    // Counts one byte per sub-sample, so a row of pixels costs width × antialias² bytes. For
    // example, width 4000 at antialias 4 gives 64,000 bytes a row, and 16 MiB / 64,000 gives 262
    // rows. The result is clamped to at least one row and at most the picture's height.
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(request.width) *
        static_cast<unsigned>(request.antialias) * static_cast<unsigned>(request.antialias);
    return static_cast<int>(
        std::clamp<std::uint64_t>(SampleBandBytes / rowBytes, 1, static_cast<unsigned>(request.height)));
}

// MemAvailable of /proc/meminfo in bytes; nothing where it cannot be read.
std::optional<std::uint64_t> AvailableMemory()
{
    // Each line reads as a key, a number in kB and a unit. The loop returns at the first
    // MemAvailable. If the file cannot be opened, as off Linux, the loop never runs and the result
    // is nothing.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes >> unit)
        if (key == "MemAvailable:")
            return kilobytes * 1024;
    return std::nullopt;
}

// The exact value `name` of a request: the text given, or the double.
DeepNumber ExactValue(const RenderRequest& request, const char* name)
{
    // An empty text means no exact text was given, so the double is used. Value gives NaN for a
    // name the request lacks.
    const std::string given = request.Text(name);
    return given.empty() ? DeepNumber(request.Value(name)) : DeepNumber::FromText(given);
}

// The four bounds in the order RealMin, RealMax, ImagMin, ImagMax, each taken from its exact text
// where one was given.
DeepRange ExactRange(const RenderRequest& request)
{
    return {ExactValue(request, "RealMin"), ExactValue(request, "RealMax"), ExactValue(request, "ImagMin"),
            ExactValue(request, "ImagMax")};
}

PlaneRange DoubleRange(const RenderRequest& request)
{
    return {request.Value("RealMin"), request.Value("RealMax"), request.Value("ImagMin"), request.Value("ImagMax")};
}

// Whether the plane picture of `request` is drawn with DeepPlane.
bool DrawsDeep(const RenderRequest& request)
{
    // Only Mandelbrot and Julia have a deep drawing; Newton and the line figures never take it.
    if (request.figure != RenderFigure::Mandelbrot && request.figure != RenderFigure::Julia)
        return false;
    const DeepRange exact = ExactRange(request);
    const PlaneRange range = DoubleRange(request);
    // Drawn deep only when the exact range can be scanned and DrawsInDoubles, given the double
    // range, the exact one and whether the double grid covers every pixel, says doubles will not
    // do.
    return DeepScannable(exact) &&
        !DrawsInDoubles({range, exact}, CoversEveryPixel(PlaneGridFor(range, request.width, request.height)));
}

} // namespace

const std::vector<FigureInfo>& Figures()
{
    // Built once, on first use. A pass limit of 0 marks a figure without Passes: RequestForPicture
    // and RenderTexts read it that way, as shown for the four line figures. The title is the
    // window caption that a picture's Title chunk carries.
    static const std::vector<FigureInfo> figures = {
        {"mandelbrot",
         RenderFigure::Mandelbrot,
         "Mandelbrot Set",
         405,
         405,
         MandelbrotPassLimit,
         {{"RealMin", -2.0}, {"RealMax", 1.0}, {"ImagMin", -1.5}, {"ImagMax", 1.5}}},
        {"julia",
         RenderFigure::Julia,
         "Complex Numbers",
         405,
         405,
         JuliaPassLimit,
         {{"RealMin", -1.6}, {"RealMax", 1.6}, {"ImagMin", -1.0}, {"ImagMax", 1.0}, {"AReal", -0.8}, {"AImag", 0.156}}},
        {"newton",
         RenderFigure::Newton,
         "Julia Set",
         405,
         405,
         NewtonPassLimit,
         {{"RealMin", -2.0}, {"RealMax", 2.0}, {"ImagMin", -2.0}, {"ImagMax", 2.0}}},
        {"koch", RenderFigure::Koch, "Koch Curve", 385, 385, 0, {{"Level", 4.0}}},
        {"dragon", RenderFigure::Dragon, "Dragon Curve", 385, 385, 0, {{"Level", 12.0}}},
        {"circles",
         RenderFigure::Circles,
         "Recursive Figure",
         385,
         385,
         0,
         {{"RadiusRatio", 3.0}, {"InscribedCount", 6.0}, {"Level", 3.0}}},
        {"automaton", RenderFigure::Automaton, "Cellular Automata", 533, 261, 0, {}},
    };
    // A reference to the static table, valid for the rest of the program.
    return figures;
}

// Finds a figure by its command name with a linear search. Gives nullptr for an unknown name.
const FigureInfo* FindFigure(std::string_view name)
{
    for (const FigureInfo& info : Figures())
        if (name == info.name)
            return &info;
    return nullptr;
}

// Falls back to the first entry, Mandelbrot, when no entry has this figure.
const FigureInfo& InfoOf(RenderFigure figure)
{
    for (const FigureInfo& info : Figures())
        if (info.figure == figure)
            return info;
    return Figures().front();
}

// Matches the caption exactly, as a picture's Title gives it. Gives nullptr when no figure has it.
const FigureInfo* FindFigureTitled(std::string_view title)
{
    for (const FigureInfo& info : Figures())
        if (title == info.title)
            return &info;
    return nullptr;
}

bool IsPlaneFigure(RenderFigure figure)
{
    return figure == RenderFigure::Mandelbrot || figure == RenderFigure::Julia || figure == RenderFigure::Newton;
}

// Estimates the bytes a picture needs. A line figure takes 4 bytes a pixel and a plane picture 1.
// Antialiasing adds 3 bytes a pixel for the RGB result, plus the whole sub-sample grid when drawn
// deep, or one band otherwise. For example, 1000×1000 at antialias 3 in doubles: the band is
// min(1864, 1000) rows × 1000 × 9 = 9,000,000, and the total is 3,000,000 + 9,000,000 =
// 12,000,000.
std::uint64_t PictureBytes(const RenderRequest& request)
{
    const std::uint64_t pixels = static_cast<std::uint64_t>(request.width) * static_cast<std::uint64_t>(request.height);
    if (!IsPlaneFigure(request.figure))
        return pixels * 4;
    if (request.antialias <= 1)
        return pixels;
    if (DrawsDeep(request))
        return pixels * 3 + pixels * static_cast<unsigned>(request.antialias * request.antialias);
    const std::uint64_t band = static_cast<std::uint64_t>(AntialiasBandRows(request)) *
        static_cast<std::uint64_t>(request.width) * static_cast<unsigned>(request.antialias * request.antialias);
    return pixels * 3 + band;
}

std::string PictureMemoryProblem(const RenderRequest& request)
{
    const std::uint64_t bytes = PictureBytes(request);
    // Rounds up to whole MiB, so 12,000,000 bytes shows as 12 MB.
    const std::uint64_t megabytes = (bytes + (1ULL << 20) - 1) >> 20;
    std::string picture =
        "a picture of " + std::to_string(request.width) + "x" + std::to_string(request.height) + " pixels";
    if (IsPlaneFigure(request.figure) && request.antialias > 1)
        picture += " with antialiasing " + std::to_string(request.antialias);
    // The fixed cap is checked first. Free memory is compared only where it can be read. An empty
    // result means the picture may be drawn.
    if (bytes > MaxPictureBytes)
        return picture + " would take " + std::to_string(megabytes) + " MB, more than the " +
            std::to_string(MaxPictureBytes >> 20) + " MB a picture may take";
    const std::optional<std::uint64_t> available = AvailableMemory();
    if (available && bytes > *available)
        return picture + " would take " + std::to_string(megabytes) + " MB, more than the " +
            std::to_string(*available >> 20) + " MB of memory available";
    return {};
}

// Gives nothing for an unknown title. The request starts from the figure's defaults, and only
// names the figure has are overwritten; other values are ignored. Passes is taken only for a
// figure with a pass limit and a value of at least 1, truncated to a whole number. Antialiasing is
// forced to 1 for line figures.
std::optional<RenderRequest> RequestForPicture(const QString& title,
                                               const std::vector<std::pair<const char*, double>>& values,
                                               const std::vector<std::pair<const char*, std::string>>& texts, int width,
                                               int height, int antialias)
{
    const FigureInfo* info = FindFigureTitled(title.toStdString());
    if (!info)
        return std::nullopt;
    RenderRequest request;
    request.figure = info->figure;
    request.passes = info->passes;
    request.width = width;
    request.height = height;
    request.antialias = IsPlaneFigure(info->figure) ? antialias : 1;
    for (const auto& [name, value] : info->defaults)
        request.values.emplace_back(name, value);
    for (const auto& [name, value] : values) {
        if (std::string_view(name) == "Passes" && info->passes > 0 && value >= 1.0)
            request.passes = static_cast<int>(value);
        for (auto& [known, kept] : request.values)
            if (known == name)
                kept = value;
    }
    // Exact texts are kept only for the two figures that can draw deep. Passes is left out of the
    // texts because it lives in request.passes.
    if (info->figure == RenderFigure::Mandelbrot || info->figure == RenderFigure::Julia)
        for (const auto& [name, text] : texts)
            if (std::string_view(name) != "Passes")
                request.texts.emplace_back(name, text);
    return request;
}
// Per IsSvgPath, the output is SVG when it ends in ".svg" in any case.
bool OutputIsSvg(const std::string& output) { return IsSvgPath(QString::fromStdString(output)); }

// Looks a name up with a linear search. A missing name gives NaN, which then flows into any range
// or setup built from it.
double RenderRequest::Value(const char* name) const
{
    for (const auto& [known, value] : values)
        if (known == name)
            return value;
    return std::nan("");
}

// An empty string stands for "no exact text"; ExactValue and RenderTexts rely on this.
std::string RenderRequest::Text(const char* name) const
{
    for (const auto& [known, text] : texts)
        if (known == name)
            return text;
    return {};
}

// The chunks come in this order: Software, Title, each value in the request's order, then Passes.
// A value with an exact text is written through ExactText; otherwise it is written as the shortest
// text of its double.
std::vector<std::pair<QString, QString>> RenderTexts(const RenderRequest& request)
{
    const FigureInfo& info = InfoOf(request.figure);
    std::vector<std::pair<QString, QString>> texts{{QStringLiteral("Software"), PictureSoftwareText()},
                                                   {QStringLiteral("Title"), QString::fromLatin1(info.title)}};
    for (const auto& [name, value] : request.values) {
        const std::string given = request.Text(name.c_str());
        texts.emplace_back(QString::fromStdString(name),
                           QString::fromStdString(given.empty() ? ShortestText(value)
                                                                : ExactText(DeepNumber::FromText(given), value)));
    }
    // Passes is written only when it differs from the figure's default, so a picture at the
    // default count carries none.
    if (info.passes > 0 && request.passes != info.passes)
        texts.emplace_back(QStringLiteral("Passes"), QString::number(request.passes));
    return texts;
}

namespace {

// Mandelbrot is the starting point. Julia replaces the whole setup to add its constant, and Newton
// changes only the rule, keeping the limit.
RuleSetup SetupOf(const RenderRequest& request)
{
    RuleSetup setup{.Rule = PlaneRule::Mandelbrot, .Limit = request.passes};
    if (request.figure == RenderFigure::Julia)
        setup = {.Rule = PlaneRule::Julia,
                 .Limit = request.passes,
                 .AReal = request.Value("AReal"),
                 .AImag = request.Value("AImag")};
    else if (request.figure == RenderFigure::Newton)
        setup.Rule = PlaneRule::Newton;
    return setup;
}

// Renders `job` on the workers; this thread waits for them, passes the band count on and watches
// for a cancellation in between, then sets `stop` so that the kernels give up the columns under way
// within a few thousand passes rather than finishing them (a column of 100,000,000-pass points
// would take minutes). Nothing when cancelled.
std::shared_ptr<const IndexImage> RenderJob(PlaneJob job, const std::shared_ptr<std::atomic<bool>>& stop,
                                            const std::atomic<bool>* cancelled,
                                            const std::function<void(int, int)>& progress)
{
    // These guard done and total, which the report callback writes and this thread reads.
    std::mutex lock;
    std::condition_variable reported;
    int done = 0;
    int total = 0;
    // The callback captures these locals by reference, so every path below waits for the render
    // before returning.
    PlaneRender render(std::move(job), [&](const BandReport& report) {
        {
            const std::lock_guard guard(lock);
            done = report.bandsDone;
            total = report.bandsTotal;
        }
        reported.notify_one();
    });
    // Starts at -1 so that the first report, even 0 bands done, is passed on.
    int shown = -1;
    while (!render.Finished()) {
        std::unique_lock guard(lock);
        // Wakes at a report or after 50 ms at the latest, so a cancellation is noticed even while
        // no band finishes.
        reported.wait_for(guard, std::chrono::milliseconds(50));
        // The counts are copied and the lock is released before progress runs, so a slow callback
        // never holds up the reporting side.
        const int now = done;
        const int bands = total;
        guard.unlock();
        // Cancel stops the render, the stop flag makes the kernels abandon their columns, and Wait
        // makes sure no worker still uses the captured locals once this returns.
        if (cancelled && cancelled->load()) {
            render.Cancel();
            stop->store(true, std::memory_order_relaxed);
            render.Wait();
            return nullptr;
        }
        // Progress is called only when the band count changes, not on each 50 ms timeout.
        if (progress && now != shown) {
            progress(now, bands);
            shown = now;
        }
    }
    // The image is taken only after Wait.
    render.Wait();
    return render.Image();
}

// The deep picture of `request` at width × height.
DeepSetup DeepSetupOf(const RenderRequest& request, int width, int height)
{
    // The sizes come from the caller: for a deep antialiased picture they are the sub-sample
    // grid's, width × antialias by height × antialias.
    return {.Julia = request.figure == RenderFigure::Julia,
            .AReal = ExactValue(request, "AReal"),
            .AImag = ExactValue(request, "AImag"),
            .View = ExactRange(request),
            .Width = width,
            .Height = height,
            .Limit = request.passes};
}

// The picture of `request` at its own passes, or stage by stage at the count Automatic chooses
// (given back in `passes`), from `grid` in doubles or from DeepPlane.
std::shared_ptr<const IndexImage> RenderIndices(const RenderRequest& request, PlaneGrid grid, bool deep,
                                                const std::atomic<bool>* cancelled,
                                                const std::function<void(int, int)>& progress, int* passes)
{
    // A fresh flag for each call, shared by the kernels and RenderJob so that a cancellation
    // reaches columns already under way.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    *passes = request.passes;
    const RuleSetup setup = SetupOf(request);
    // A fixed count renders once, deep or in doubles, and leaves `passes` as the request's.
    if (!request.automaticPasses) {
        if (deep)
            return RenderJob(DeepPlaneJob(DeepSetupOf(request, grid.width, grid.height), stop), stop, cancelled,
                             progress);
        return RenderJob(PlaneJob{.grid = std::move(grid),
                                  .evaluate = KernelColumnEvaluator(setup, stop),
                                  .bandColumns = WideBandColumns},
                         stop, cancelled, progress);
    }
    // Stage after stage, each counting again only the points that stayed (with DeepPlane on a deep view).
    AutomaticPasses automatic = deep
        ? AutomaticPasses(DeepSetupOf(request, grid.width, grid.height), request.passes, stop)
        : AutomaticPasses(std::move(grid), setup, request.passes, stop);
    // Holds the last finished stage, which is the picture returned.
    std::shared_ptr<const IndexImage> picture;
    // A cancelled stage gives nullptr and ends the whole picture. Advance returning false means
    // the count is settled.
    do {
        picture = RenderJob(automatic.StageJob(), stop, cancelled, progress);
        if (!picture)
            return nullptr;
    } while (automatic.Advance());
    *passes = automatic.Passes();
    return picture;
}

// An antialiased plane picture: the sub-sample grid of request.antialias² points a pixel, rendered a
// band of pixel rows at a time and averaged into the RGB picture.
std::optional<QImage> RenderAntialiased(const RenderRequest& request, const std::atomic<bool>* cancelled,
                                        const std::function<void(int, int)>& progress)
{
    // Always drawn in doubles: RenderPlane sends deep antialiased views elsewhere.
    const int n = request.antialias;
    const PlaneRange range{request.Value("RealMin"), request.Value("RealMax"), request.Value("ImagMin"),
                           request.Value("ImagMax")};
    // A null image means allocation failed; it becomes bad_alloc, which RenderToFile reports as a
    // lack of memory.
    QImage image(request.width, request.height, QImage::Format_RGB888);
    if (image.isNull())
        throw std::bad_alloc();
    // The sub-sample coordinates are laid out once for the whole picture, and each band takes its
    // rows from them.
    const PlaneGrid samples = SizedPlaneGrid(range, request.width * n, request.height * n);
    const int bandRows = AntialiasBandRows(request);
    // Rounded up: a height of 1000 in bands of 262 rows gives 4 bands, the last of 214 rows.
    const int bands = (request.height + bandRows - 1) / bandRows;
    constexpr int Steps = 1000; // progress steps a band
    for (int band = 0; band < bands; ++band) {
        const int first = band * bandRows;
        const int rows = std::min(bandRows, request.height - first);
        PlaneGrid grid;
        grid.width = samples.width;
        grid.height = rows * n;
        grid.re = samples.re;
        grid.column = samples.column;
        // A band shares every column and copies its own rows × antialias rows of imaginary parts,
        // starting at sub-sample row first × antialias, with row indices counted from 0 within the
        // band.
        if (!samples.im.empty())
            for (int k = 0; k < rows * n; ++k) {
                grid.im.push_back(samples.im[static_cast<std::size_t>(first * n + k)]);
                grid.row.push_back(k);
            }
        // Gives each band 1000 steps, so progress runs over the whole picture. In band 1 of 4,
        // half done, it reports 1500 of 4000. The long long keeps 1000 × done from overflowing.
        const auto inner = [&](int done, int total) {
            if (progress && total > 0)
                progress(band * Steps + static_cast<int>(static_cast<long long>(Steps) * done / total), bands * Steps);
        };
        // Antialiased pictures always use the request's own pass count; RenderPlane reports that
        // count for them.
        RenderRequest fixed = request;
        fixed.automaticPasses = false;
        int passes = 0;
        const std::shared_ptr<const IndexImage> indices =
            RenderIndices(fixed, std::move(grid), false, cancelled, inner, &passes);
        if (!indices)
            return std::nullopt;
        // Each antialias × antialias block becomes one RGB pixel. Writing starts at the band's
        // first row and steps by the image's line length.
        AverageSampleBlocks(*indices, n, image.scanLine(first), static_cast<std::size_t>(image.bytesPerLine()));
    }
    return image;
}

std::optional<QImage> RenderPlane(const RenderRequest& request, const std::atomic<bool>* cancelled,
                                  const std::function<void(int, int)>& progress, int* passes)
{
    // Three cases: an antialiased picture in doubles is drawn band by band; a deep picture is
    // drawn whole at the sub-sample size; otherwise one grid of pixels is drawn in doubles.
    const bool deep = DrawsDeep(request);
    const int n = request.antialias;
    if (n > 1 && !deep) {
        *passes = request.passes;
        return RenderAntialiased(request, cancelled, progress);
    }
    PlaneGrid grid;
    if (deep) {
        // For a deep picture the grid carries only its size; DeepSetupOf takes the width and
        // height from it, and the coordinates come from the exact range.
        grid.width = request.width * n;
        grid.height = request.height * n;
    } else {
        grid = PlaneGridFor(DoubleRange(request), request.width, request.height);
    }
    const std::shared_ptr<const IndexImage> picture =
        RenderIndices(request, std::move(grid), deep, cancelled, progress, passes);
    if (!picture)
        return std::nullopt;
    if (n > 1) {
        // A deep view's sub-samples come all at once, averaged here.
        QImage image(request.width, request.height, QImage::Format_RGB888);
        if (image.isNull())
            throw std::bad_alloc();
        AverageSampleBlocks(*picture, n, image.scanLine(0), static_cast<std::size_t>(image.bytesPerLine()));
        return image;
    }

    // The finished picture is handed to the image as it is, one byte a pixel: nothing writes it any
    // more, and the image (which only reads it) keeps the render and so the picture alive.
    auto* keeper = new std::shared_ptr<const IndexImage>(picture);
    QImage image(
        const_cast<uchar*>(picture->Data()), picture->Width(), picture->Height(), picture->Width(),
        QImage::Format_Indexed8, [](void* held) { delete static_cast<std::shared_ptr<const IndexImage>*>(held); },
        keeper);
    // A null image gets no cleanup call, so the copy is deleted here.
    if (image.isNull()) {
        delete keeper;
        throw std::bad_alloc();
    }
    // Indices 0 to 15 map to the palette's colours.
    QList<QRgb> colours;
    for (int index = 0; index < 16; ++index)
        colours.push_back(PaletteColour(index));
    image.setColorTable(colours);
    return image;
}

// The background of a line figure's picture: the automaton's window is black.
Colour LineBackground(const RenderRequest& request)
{
    // Every other line figure uses the light grey constant.
    return request.figure == RenderFigure::Automaton ? PaletteColour(0) : LineFigureBackground;
}

// The line figure of `request` on `canvas`, as its window draws it.
template <class Surface>
void DrawLineFigure(Surface& canvas, const RenderRequest& request)
{
    // Koch's level is truncated to an int, while Dragon and Circles take their doubles. Any other
    // figure gets the automaton, which uses no values.
    switch (request.figure) {
    case RenderFigure::Koch:
        Draw(canvas, KochParams{.Level = static_cast<int>(request.Value("Level"))});
        break;
    case RenderFigure::Dragon:
        Draw(canvas, DragonParams{.Level = request.Value("Level")});
        break;
    case RenderFigure::Circles:
        Draw(canvas,
             CircleParams{.RadiusRatio = request.Value("RadiusRatio"),
                          .InscribedCount = request.Value("InscribedCount"),
                          .Level = request.Value("Level")});
        break;
    default:
        CellularAutomaton().Start(canvas);
        break;
    }
}

// The line figure of `request` on a bare raster of the picture's size.
QImage RenderLines(const RenderRequest& request)
{
    // Held in a unique_ptr until the image takes it, so an exception while drawing still frees it.
    auto raster = std::make_unique<Raster>(request.width, request.height, LineBackground(request));
    DrawLineFigure(*raster, request);
    // The raster's pixels are already RGB32; the image reads them where they are.
    Raster* held = raster.release();
    // Rows are width × 4 bytes, as RGB32 needs, and the image's cleanup function deletes the
    // raster.
    QImage image(
        reinterpret_cast<const uchar*>(held->Data()), held->Width(), held->Height(),
        static_cast<qsizetype>(held->Width()) * 4, QImage::Format_RGB32,
        [](void* owned) { delete static_cast<Raster*>(owned); }, held);
    if (image.isNull()) {
        delete held;
        throw std::bad_alloc();
    }
    return image;
}

} // namespace

// `passes` may be null. Line figures leave it untouched.
std::optional<QImage> RenderImage(const RenderRequest& request, const std::atomic<bool>* cancelled,
                                  const std::function<void(int, int)>& progress, int* passes)
{
    int drawnPasses = 0;
    if (IsPlaneFigure(request.figure)) {
        std::optional<QImage> image = RenderPlane(request, cancelled, progress, &drawnPasses);
        if (passes)
            *passes = drawnPasses;
        return image;
    }
    QImage image = RenderLines(request);
    // A line figure cannot be stopped midway, so cancellation is checked only once it is drawn.
    if (cancelled && cancelled->load())
        return std::nullopt;
    return image;
}

// Gives nothing for plane figures, and also when DrawVector fails; RenderToFile reports that
// failure as too many shapes.
std::optional<VectorPicture> RenderVector(const RenderRequest& request)
{
    if (IsPlaneFigure(request.figure))
        return std::nullopt;
    VectorCanvas canvas(request.width, request.height, LineBackground(request));
    if (!DrawVector(canvas, [&](VectorCanvas& on) { DrawLineFigure(on, request); }))
        return std::nullopt;
    return canvas.TakePicture();
}

int RenderToFile(const RenderRequest& request, const std::atomic<bool>* cancelled,
                 const std::function<void(int, int)>& progress, std::string* reason)
{
    // Sets the reason where one is wanted and gives exit code 2.
    const auto fail = [&](const std::string& why) {
        if (reason)
            *reason = why;
        return 2;
    };
    // A plane figure is refused before any file is opened. A line drawing's file is opened before
    // the drawing, so an unwritable path is reported first.
    if (OutputIsSvg(request.output)) {
        if (IsPlaneFigure(request.figure))
            return fail(request.output + ": plane pictures are PNG only; write a .png file");
        QSaveFile file(QString::fromStdString(request.output));
        if (!file.open(QIODevice::WriteOnly))
            return fail("cannot write " + request.output + ": " + file.errorString().toStdString());
        const std::optional<VectorPicture> vector = RenderVector(request);
        if (!vector)
            return fail("the drawing has more than " + std::to_string(VectorElementLimit) +
                        " shapes, too many for an SVG drawing; write a PNG instead (-o FILE.png)");
        QString why;
        // Asked after the data are written. If a cancellation came meanwhile, the file is
        // discarded rather than committed.
        const auto keep = [cancelled] { return !(cancelled && cancelled->load()); };
        if (!WriteVectorPicture(file, *vector, RenderTexts(request), &why, keep))
            return keep() ? fail("cannot write " + request.output + ": " + why.toStdString()) : 130;
        return 0;
    }
    // Checked before the file is opened, so a picture too large to draw never creates a temporary
    // file.
    const std::string memory = PictureMemoryProblem(request);
    if (!memory.empty())
        return fail(memory);
    // The file is opened first, so that an output that cannot be written is named before the work;
    // it is renamed onto the path only at the end (an uncommitted QSaveFile removes its temporary).
    const QString path = QString::fromStdString(request.output);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail("cannot write " + request.output + ": " + file.errorString().toStdString());
    std::optional<QImage> image;
    // Gets the count the picture was actually drawn at, so the Passes chunk records the count that
    // Automatic chose.
    RenderRequest drawn = request; // with the count the picture was drawn at
    try {
        // Allocation failures during rendering become a reason naming the picture's size.
        image = RenderImage(request, cancelled, progress, &drawn.passes);
    } catch (const std::bad_alloc&) {
        return fail("not enough memory for a picture of " + std::to_string(request.width) + "x" +
                    std::to_string(request.height) + " pixels");
    }
    // Nothing from RenderImage means it was cancelled.
    if (!image)
        return 130;
    QString why;
    const auto keep = [cancelled] { return !(cancelled && cancelled->load()); };
    if (!WritePicture(file, *image, RenderTexts(drawn), &why, keep))
        return keep() ? fail("cannot write " + request.output + ": " + why.toStdString()) : 130;
    return 0;
}
} // namespace morvanes
