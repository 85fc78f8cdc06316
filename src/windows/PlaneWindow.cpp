#include "windows/PlaneWindow.h"

#include "core/plane/DeepView.h"
#include "core/plane/PassKernels.h"
#include "core/plane/PointRules.h"
#include "core/plane/ScanPlane.h"
#include "core/render/DeepJob.h"
#include "core/render/PlaneGrid.h"
#include "core/render/ThreadCount.h"
#include "core/render/WorkerPool.h"
#include "core/text/ParseLeadingNumber.h"
#include "core/text/ShortestText.h"
#include "ui/FlushTicker.h"
#include "ui/Fonts.h"
#include "windows/PictureZoom.h"

#include <QActionGroup>
#include <QInputDialog>
#include <QLocale>
#include <QMouseEvent>
#include <QShortcut>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace morvanes {

namespace {

constexpr Qt::Alignment LeftAligned = Qt::AlignLeft | Qt::AlignVCenter;

// The frame of the three windows: the same picture, and "start", "clear" and "menu" stacked 600
// twips apart from `buttonsTop` down.
FrameLayout FrameOf(const char* name, const QString& caption, TwipsBox client, const QString& title, TwipsBox titleBox,
                    int buttonsTop)
{
    return {.name = name,
            .caption = caption,
            .client = client,
            .title = title,
            .titleBox = titleBox,
            .titleUnderlined = false,
            .pictureBox = {120, 720, 6135, 6135},
            .border = DrawingSurface::Border::Sunken,
            .background = PaletteColour(0),
            .start = {"Command1", {6600, buttonsTop, 1455, 375}},
            .clear = {"Command3", {6600, buttonsTop + 600, 1455, 375}},
            .menu = {"Command2", {6600, buttonsTop + 1200, 1455, 375}}};
}

FrameLayout FrameOf(PlaneKind kind)
{
    switch (kind) {
    case PlaneKind::Mandelbrot:
        return FrameOf("Form2", QStringLiteral("Mandelbrot Set"), {1290, 345, 8295, 7050},
                       QStringLiteral("Mandelbrot  Set"), {120, 0, 6135, 615}, 5160);
    case PlaneKind::Newton:
        return FrameOf("Form4", QStringLiteral("Julia Set"), {1470, 525, 8295, 7050}, QStringLiteral("Julia  Set"),
                       {0, 0, 6135, 615}, 5160);
    case PlaneKind::Julia:
        break;
    }
    return FrameOf("Form5", QStringLiteral("Complex Numbers"), {1650, 690, 8295, 7050},
                   QStringLiteral("Complex  Numbers"), {120, 0, 6135, 735}, 5280);
}

// "Complex Numbers" sets everything from the range fields down 120 twips lower than the other two.
int PanelTop(PlaneKind kind) { return kind == PlaneKind::Julia ? 3720 : 3600; }

// The view that shows the whole figure, square as the picture is.
PlaneRange FullViewOf(PlaneKind kind)
{
    if (kind == PlaneKind::Mandelbrot)
        return {-2.0, 1.0, -1.5, 1.5};
    return {-2.0, 2.0, -2.0, 2.0};
}

int StandardPassesOf(PlaneKind kind)
{
    switch (kind) {
    case PlaneKind::Mandelbrot:
        return MandelbrotPassLimit;
    case PlaneKind::Newton:
        return NewtonPassLimit;
    case PlaneKind::Julia:
        break;
    }
    return JuliaPassLimit;
}

// The fixed counts the "Passes" menu offers besides the standard one.
constexpr int OfferedPasses[] = {1'000, 10'000, 100'000};

// A count with its thousands separated: 100,000.
QString CountText(int passes) { return QLocale(QLocale::English).toString(passes); }

// The share of black (palette index 0) pixels at or above which a drawing at a fixed count suggests
// more passes, in percent.
constexpr long long MostlyBlackPercent = 95;

// How long "start" waits for a drawing with more than the standard passes before it lets the window
// take input again: a drawing this short is still drawn, timed and shown within the click.
constexpr std::chrono::milliseconds SynchronousBudget{40};
// How long a short drawing's own thread looks for its workers' last bands before it sleeps.
constexpr std::chrono::microseconds LastBandLook{1000};

// The point rule of a window for its values (at the standard count for Automatic, whose stages set
// their own).
RuleSetup RuleOf(PlaneKind kind, const PlaneParams& params)
{
    const int limit = params.Passes > 0 ? params.Passes : StandardPassesOf(kind);
    switch (kind) {
    case PlaneKind::Mandelbrot:
        return {.Rule = PlaneRule::Mandelbrot, .Limit = limit};
    case PlaneKind::Newton:
        return {.Rule = PlaneRule::Newton, .Limit = limit};
    case PlaneKind::Julia:
        break;
    }
    return {.Rule = PlaneRule::Julia, .Limit = limit, .AReal = params.AReal, .AImag = params.AImag};
}

QKeySequence BackKeys() { return QKeySequence(Qt::ALT | Qt::Key_Left); }

QString NoDeeper()
{
    return QStringLiteral("Cannot zoom in further: double precision has no more digits for this view.");
}

QString NoDeeperDeep()
{
    return QStringLiteral("Cannot zoom in further: the deep drawing has no more digits for this view.");
}

QString NoFurtherOut()
{
    return QStringLiteral("Cannot zoom out further: the view would leave the range of double precision.");
}

Pixel ToPixel(QPoint point) { return {point.x(), point.y()}; }

} // namespace

PlaneWindow::PlaneWindow(PlaneKind kind, std::function<void()> showMenu, const Clock& clock)
    : FigureWindow(FrameOf(kind), std::move(showMenu)), kind_(kind), clock_(clock),
      timing_(TimingPanel::Full(this, PanelTop(kind)))
{
    if (kind != PlaneKind::Julia) {
        const QFont fieldFont = JapaneseFont(14.25);
        AddLabel(this, "Label2", QStringLiteral("*** 実部 ***"), {6360, 600, 1815, 375}, JapaneseFont(14.25),
                 Qt::AlignCenter);
        AddParamField("RealMin", "Text1", {6720, 960, 1455, 375}, fieldFont,
                      [this](double v) { params_.Range.RealMin = v; });
        AddLabel(this, "Label4", QStringLiteral("～"), {6360, 1440, 375, 375}, JapaneseFont(15.75), Qt::AlignCenter);
        AddParamField("RealMax", "Text2", {6720, 1440, 1455, 375}, fieldFont,
                      [this](double v) { params_.Range.RealMax = v; });
        AddLabel(this, "Label3", QStringLiteral("*** 虚部 ***"), {6360, 2040, 1815, 375}, JapaneseFont(14.25),
                 Qt::AlignCenter);
        AddParamField("ImagMin", "Text3", {6720, 2400, 1455, 375}, fieldFont,
                      [this](double v) { params_.Range.ImagMin = v; });
        AddLabel(this, "Label5", QStringLiteral("～"), {6360, 2880, 375, 375}, JapaneseFont(15.75), LeftAligned);
        AddParamField("ImagMax", "Text4", {6720, 2880, 1455, 375}, fieldFont,
                      [this](double v) { params_.Range.ImagMax = v; });
    } else {
        const QFont fieldFont = JapaneseFont(11.25);
        QLabel* formula = AddLabel(this, "Label11", QStringLiteral("f(z)=z**2+A"), {6360, 120, 1815, 375},
                                   JapaneseFont(14.25), Qt::AlignCenter, LabelBorder::FlatSingle);
        SetBackground(formula, FieldGrey);
        AddLabel(this, "Label2", QStringLiteral("*** 実部 ***"), {6360, 600, 1815, 255}, JapaneseFont(12),
                 Qt::AlignCenter);
        AddParamField("RealMin", "Text1", {6840, 840, 1215, 330}, fieldFont,
                      [this](double v) { params_.Range.RealMin = v; });
        AddLabel(this, "Label4", QStringLiteral("～"), {6480, 1200, 375, 375}, JapaneseFont(15.75), Qt::AlignCenter);
        AddParamField("RealMax", "Text2", {6840, 1200, 1215, 330}, fieldFont,
                      [this](double v) { params_.Range.RealMax = v; });
        AddLabel(this, "Label3", QStringLiteral("*** 虚部 ***"), {6360, 1680, 1815, 255}, JapaneseFont(12),
                 Qt::AlignCenter);
        AddParamField("ImagMin", "Text3", {6840, 1920, 1215, 330}, fieldFont,
                      [this](double v) { params_.Range.ImagMin = v; });
        AddLabel(this, "Label5", QStringLiteral("～"), {6480, 2280, 375, 375}, JapaneseFont(15.75), LeftAligned);
        AddParamField("ImagMax", "Text4", {6840, 2280, 1215, 330}, fieldFont,
                      [this](double v) { params_.Range.ImagMax = v; });
        AddLabel(this, "Label12", QStringLiteral("A ="), {6480, 2760, 615, 375}, JapaneseFont(15.75), LeftAligned);
        AddParamField("AReal", "Text5", {7080, 2760, 855, 315}, fieldFont, [this](double v) { params_.AReal = v; });
        AddLabel(this, "Label13", QStringLiteral("+"), {6840, 3120, 255, 255}, JapaneseFont(14.25), LeftAligned);
        AddParamField("AImag", "Text8", {7080, 3120, 855, 315}, fieldFont, [this](double v) { params_.AImag = v; });
        AddLabel(this, "Label14", QStringLiteral("i"), {8040, 3120, 255, 375}, JapaneseFont(14.25), LeftAligned);
    }
    // The busy label ("描画中...") belongs to the window but nothing ever shows it.
    const TwipsBox busyBox{kind == PlaneKind::Mandelbrot ? 6480 : 6600, PanelTop(kind), 1575, 375};
    AddLabel(this, "Label10", QStringLiteral("描画中..."), busyBox, JapaneseFont(18), Qt::AlignCenter)->hide();

    // Tab order by increasing tab index; the focus starts on the lowest.
    QWidget* const picture = &Surface();
    QPushButton* const start = StartButton();
    QPushButton* const clear = ClearButton();
    QPushButton* const menu = MenuButton();
    QLineEdit* const startBox = timing_.StartBox();
    QLineEdit* const finishBox = timing_.FinishBox();
    const std::vector<ParamField*>& fields = Fields();
    switch (kind) {
    case PlaneKind::Mandelbrot:
        SetTabOrder({clear, finishBox, startBox, fields[3], fields[2], fields[1], fields[0], menu, start, picture});
        clear->setFocus();
        break;
    case PlaneKind::Newton:
        SetTabOrder({picture, start, menu, fields[0], fields[1], fields[2], fields[3], startBox, finishBox, clear});
        picture->setFocus();
        break;
    case PlaneKind::Julia:
        SetTabOrder({picture, start, menu, fields[0], fields[1], fields[2], fields[3], startBox, finishBox, clear,
                     fields[4], fields[5]});
        picture->setFocus();
        break;
    }

    // Every commit also keeps the field's every digit beside the double. A field showing the
    // beginning of a value longer than it holds (a view zoomed past 1e-1190) keeps that value when
    // committed unchanged.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        ParamField* field = fields[i];
        connect(field, &ParamField::committed, this, [this, field, i](double value) {
            DeepNumber& exact = ExactValue(i);
            const QString text = field->text();
            if (text.size() == FieldMaxLength &&
                text == QString::fromStdString(ExactText(exact, value)).left(FieldMaxLength))
                return;
            exact = DeepNumber::FromText(text.toStdString());
        });
    }

    zoom_ = new PictureZoom(Surface());
    connect(zoom_, &PictureZoom::dragged, this, [this](QPoint a, QPoint b) { ZoomTo(ToPixel(a), ToPixel(b)); });
    connect(zoom_, &PictureZoom::wheeled, this, [this](QPoint at, int steps) { ZoomAround(ToPixel(at), steps); });
    connect(zoom_, &PictureZoom::backPressed, this, &PlaneWindow::Back);
    connect(new QShortcut(BackKeys(), this), &QShortcut::activated, this, &PlaneWindow::Back);
    bandTimer_.setInterval(FlushTicker::Interval);
    connect(&bandTimer_, &QTimer::timeout, this, [this] {
        if (render_)
            ShowReportedBands();
    });
}

PlaneWindow::~PlaneWindow() { CancelDrawing(); }

// The reports of one drawing's workers, handed from them to the window's thread: "start" waits on
// `finished` within its budget, showing what came every flush interval; after that the window's
// band timer shows what came at the same interval. The workers never call into Qt: the hand-off is
// this lock alone.
struct PlaneWindow::BandFeed {
    std::mutex lock;
    std::condition_variable finished;
    std::deque<BandReport> reports;
    bool lastReported = false;
};

void PlaneWindow::AboutToDraw()
{
    // The drawing's worker starts counting at once instead of after waking (0.05-0.3 ms here).
    WorkerPool::Instance().Prime();
}

void PlaneWindow::Draw()
{
    zoom_->Cancel(); // a drag begun on the earlier picture means nothing on the new one
    CancelDrawing();
    startTime_ = clock_.TimeOfDayNow();
    const ExactView view{params_.Range, exact_.Range};
    drewDeep_ = IsDeep(view);
    if (drewDeep_ || IsScannable(params_.Range))
        history_.Drawn(view, params_.Passes);
    else
        history_.DrewNothing();

    stop_ = std::make_shared<std::atomic<bool>>(false);
    PlaneJob job = drewDeep_ ? DeepJob() : Job();
    if (params_.Passes == AutomaticPassChoice) {
        if (drewDeep_)
            automatic_ = std::make_unique<AutomaticPasses>(DeepSetupOf(), StandardPasses(), stop_);
        else
            automatic_ = std::make_unique<AutomaticPasses>(job.grid, RuleOf(kind_, params_), StandardPasses(), stop_);
        automatic_->SetPreviousCount(previousAutomaticPasses_);
        job = automatic_->StageJob();
        drawnPasses_ = automatic_->Passes();
        SetDrawnValue("Passes", std::nullopt);
    } else {
        drawnPasses_ = RuleOf(kind_, params_).Limit;
    }
    drawnAutomatically_ = automatic_ != nullptr;
    ShowPassesTip();
    // A drawing at the standard count is drawn whole within the click, as it always was; one with
    // more passes, or a deep one, is waited for up to SynchronousBudget, then shown as it comes. Of
    // an automatic drawing only the first stage is waited for: the later ones always come as they
    // come. Meanwhile the bands reported so far are shown every flush interval, several at once.
    const bool standard = params_.Passes == 0 && !drewDeep_;
    if (standard) {
        job.bandColumns = WideBandColumns;
        // This thread counts bands too, so it takes the place of one worker: a worker for every
        // core besides would leave three threads on two cores taking turns, and the woken workers
        // would keep this one from its own bands (a Newton "start" waited up to a millisecond
        // before it began counting).
        job.threads = std::max(1, RenderThreadCount() - 1);
    }
    StartRender(std::move(job));
    // The picture is cleared while the workers wake: they count into a picture of their own, which
    // reaches this one only below.
    PreparePlaneCanvas(params_.Range, Surface());
    if (render_->Bands() == 0) {
        FinishDrawing();
        if (!drewDeep_ && !IsScannable(params_.Range))
            Tell(NothingToDraw(), {Surface().Picture().Width() / 2, Surface().Picture().Height() / 2});
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + SynchronousBudget;
    while (render_ && (!automatic_ || automatic_->Stage() == 0)) {
        const std::shared_ptr<BandFeed> feed = feed_;
        auto until = std::chrono::steady_clock::now() + FlushTicker::Interval;
        if (!standard)
            until = std::min(until, deadline);
        else if (!render_->Help(until)) { // this thread would only wait: it counts bands too
            // Every band is begun and the last ones are a worker's, moments from done: looking for
            // them a short while costs less than being woken, 0.1 ms or more on a busy machine.
            const auto look = std::min(until, std::chrono::steady_clock::now() + LastBandLook);
            while (!render_->Finished() && std::chrono::steady_clock::now() < look)
                std::this_thread::yield();
        }
        {
            std::unique_lock hold(feed->lock);
            feed->finished.wait_until(hold, until, [&] { return feed->lastReported; });
        }
        ShowReportedBands();
        if (render_ && !standard && std::chrono::steady_clock::now() >= deadline)
            return; // the rest is shown as it comes
    }
}

void PlaneWindow::StartRender(PlaneJob job)
{
    auto feed = std::make_shared<BandFeed>();
    feed_ = feed;
    bandTimer_.start();
    render_ = std::make_unique<PlaneRender>(std::move(job), [feed](const BandReport& report) {
        // On a worker thread: keep the report for the window's thread.
        const std::lock_guard hold(feed->lock);
        feed->reports.push_back(report);
        // Only the last band wakes "start": a wake-up per band would take a core from the workers.
        if (report.bandsDone == report.bandsTotal) {
            feed->lastReported = true;
            feed->finished.notify_one();
        }
    });
}

PlaneJob PlaneWindow::Job() const
{
    const Raster& picture = Surface().Picture();
    return {.grid = ScanPlaneGrid(params_.Range, picture.Width(), picture.Height()),
            .evaluate = KernelColumnEvaluator(RuleOf(kind_, params_), stop_)};
}

DeepSetup PlaneWindow::DeepSetupOf() const
{
    const Raster& picture = Surface().Picture();
    return {.Julia = kind_ == PlaneKind::Julia,
            .AReal = exact_.AReal,
            .AImag = exact_.AImag,
            .View = exact_.Range,
            .Width = picture.Width(),
            .Height = picture.Height(),
            .Limit = RuleOf(kind_, params_).Limit};
}

PlaneJob PlaneWindow::DeepJob() const { return DeepPlaneJob(DeepSetupOf(), stop_); }

bool PlaneWindow::IsDeep(const ExactView& view) const
{
    if (kind_ == PlaneKind::Newton || !DeepScannable(view.Exact))
        return false;
    const Raster& picture = Surface().Picture();
    return !DrawsInDoubles(view, CoversEveryPixel(ScanPlaneGrid(view.Doubles, picture.Width(), picture.Height())));
}

DeepNumber& PlaneWindow::ExactValue(std::size_t field)
{
    switch (field) {
    case 0:
        return exact_.Range.RealMin;
    case 1:
        return exact_.Range.RealMax;
    case 2:
        return exact_.Range.ImagMin;
    case 3:
        return exact_.Range.ImagMax;
    case 4:
        return exact_.AReal;
    default:
        return exact_.AImag;
    }
}

void PlaneWindow::ShowReportedBands()
{
    std::deque<BandReport> reports;
    {
        const std::lock_guard hold(feed_->lock);
        reports.swap(feed_->reports);
    }
    // Bands side by side are shown as one run of columns: a whole short drawing in one pass over
    // the rows.
    std::vector<std::pair<int, int>> runs;
    bool last = false;
    for (const BandReport& report : reports) {
        runs.emplace_back(report.band.firstColumn, report.band.endColumn);
        last = last || report.bandsDone == report.bandsTotal;
    }
    std::sort(runs.begin(), runs.end());
    const std::shared_ptr<const IndexImage> picture = render_->Image();
    for (std::size_t k = 0; k < runs.size();) {
        const int first = runs[k].first;
        int end = runs[k].second;
        for (++k; k < runs.size() && runs[k].first == end; ++k)
            end = runs[k].second;
        Surface().ShowColumns(*picture, first, end);
    }
    if (last)
        StageDone();
}

void PlaneWindow::StageDone()
{
    if (automatic_ && automatic_->Advance()) {
        // The next stage counts again only the points that stayed; its bands replace the picture's
        // columns as they come. The finished render's workers are leaving: dropped once they have.
        stopping_.push_back(std::move(render_));
        drawnPasses_ = automatic_->Passes();
        SetDrawnValue("Passes", drawnPasses_);
        ShowPassesTip();
        StartRender(automatic_->StageJob());
        return;
    }
    const bool fixed = !automatic_;
    const std::shared_ptr<const IndexImage> picture = render_ ? render_->Image() : nullptr;
    FinishDrawing();
    // A drawing that ends after its window was closed says nothing.
    if (!fixed || !picture || picture->Width() == 0 || picture->Height() == 0 || !isVisible())
        return;
    const long long pixels = static_cast<long long>(picture->Width()) * picture->Height();
    const auto black = static_cast<long long>(BackgroundPixels(*picture));
    if (black * 100 >= pixels * MostlyBlackPercent)
        Tell(QStringLiteral("%1 % of the picture is black: more passes may show more (right-click the picture: "
                            "Passes).")
                 .arg(black * 100 / pixels),
             {picture->Width() / 2, picture->Height() / 2});
}

void PlaneWindow::FinishDrawing()
{
    if (automatic_) {
        drawnPasses_ = automatic_->Passes();
        previousAutomaticPasses_ = drawnPasses_;
        SetDrawnValue("Passes", drawnPasses_ == StandardPasses() ? std::nullopt : std::optional<double>(drawnPasses_));
    }
    render_.reset();
    feed_.reset();
    stop_.reset();
    automatic_.reset();
    bandTimer_.stop();
    ShowPassesTip();
    finishTime_ = clock_.TimeOfDayNow();
    elapsedTime_ = ElapsedTimeOfDay(startTime_, finishTime_);
    timing_.ShowTimes(startTime_, finishTime_, elapsedTime_);
}

void PlaneWindow::CancelDrawing()
{
    std::erase_if(stopping_, [](const std::unique_ptr<PlaneRender>& render) { return render->Ended(); });
    if (!render_)
        return;
    render_->Cancel();
    stop_->store(true, std::memory_order_relaxed);
    // A drawing cancelled after it climbed (a wheel turned on): its view needed at least that count.
    if (automatic_ && automatic_->Stage() > 0)
        previousAutomaticPasses_ = std::max(previousAutomaticPasses_, automatic_->Passes());
    stopping_.push_back(std::move(render_));
    feed_.reset();
    stop_.reset();
    automatic_.reset();
    bandTimer_.stop();
}

bool PlaneWindow::ApplyRecipeValue(const QString& name, const QString& text)
{
    if (name != QLatin1String("Passes"))
        return FigureWindow::ApplyRecipeValue(name, text);
    SetPasses(text.toInt());
    return true;
}

void PlaneWindow::SetPasses(int passes)
{
    params_.Passes = passes == AutomaticPassChoice ? passes : std::clamp(passes, 0, MaxPasses);
}

int PlaneWindow::StandardPasses() const { return StandardPassesOf(kind_); }

void PlaneWindow::ShowPassesTip()
{
    if (drawnPasses_ <= 0 || !DrawnValues() || !history_.Current()) {
        Surface().setToolTip(QString());
        return;
    }
    const QString count =
        drawnPasses_ == 1 ? QStringLiteral("1 pass") : CountText(drawnPasses_) + QStringLiteral(" passes");
    if (!drawnAutomatically_)
        Surface().setToolTip(count);
    else
        Surface().setToolTip(QStringLiteral("Automatic: ") + count +
                             (automatic_ ? QStringLiteral(" so far…") : QString()));
}

NamedTexts PlaneWindow::TextsOf(PlaneKind kind, const PlaneParams& params, const ExactParams& exact)
{
    const PlaneRange& range = params.Range;
    NamedTexts texts{{"RealMin", ExactText(exact.Range.RealMin, range.RealMin)},
                     {"RealMax", ExactText(exact.Range.RealMax, range.RealMax)},
                     {"ImagMin", ExactText(exact.Range.ImagMin, range.ImagMin)},
                     {"ImagMax", ExactText(exact.Range.ImagMax, range.ImagMax)}};
    if (kind == PlaneKind::Julia)
        texts.insert(
            texts.end(),
            {{"AReal", ExactText(exact.AReal, params.AReal)}, {"AImag", ExactText(exact.AImag, params.AImag)}});
    if (params.Passes > 0)
        texts.emplace_back("Passes", ShortestText(params.Passes));
    return texts;
}

NamedTexts PlaneWindow::StoredTexts() const { return TextsOf(kind_, params_, exact_); }

std::function<NamedTexts()> PlaneWindow::StoredTextsLater() const
{
    return [kind = kind_, params = params_, exact = exact_] { return TextsOf(kind, params, exact); };
}

NamedValues PlaneWindow::StoredValues() const
{
    const PlaneRange& range = params_.Range;
    NamedValues values{
        {"RealMin", range.RealMin}, {"RealMax", range.RealMax}, {"ImagMin", range.ImagMin}, {"ImagMax", range.ImagMax}};
    if (kind_ == PlaneKind::Julia)
        values.insert(values.end(), {{"AReal", params_.AReal}, {"AImag", params_.AImag}});
    // Automatic records the count it ends at when the drawing settles it (see FinishDrawing).
    if (params_.Passes > 0)
        values.emplace_back("Passes", params_.Passes);
    return values;
}

void PlaneWindow::Wipe()
{
    CancelDrawing();
    timing_.HideTimes();
    drawnPasses_ = 0;
    Surface().setToolTip(QString());
}

void PlaneWindow::ShowJuliaSet(double aReal, double aImag)
{
    if (kind_ != PlaneKind::Julia)
        return;
    params_.AReal = aReal;
    params_.AImag = aImag;
    exact_.AReal = DeepNumber(aReal);
    exact_.AImag = DeepNumber(aImag);
    Fields()[4]->Show(aReal);
    Fields()[5]->Show(aImag);
    ShowView(ExactOf(FullViewOf(kind_)));
}

void PlaneWindow::ShowJuliaSet(const QString& aReal, const QString& aImag)
{
    if (kind_ != PlaneKind::Julia)
        return;
    const QString real = aReal.left(FieldMaxLength);
    const QString imag = aImag.left(FieldMaxLength);
    params_.AReal = ParseLeadingNumber(real.toStdString());
    params_.AImag = ParseLeadingNumber(imag.toStdString());
    exact_.AReal = DeepNumber::FromText(real.toStdString());
    exact_.AImag = DeepNumber::FromText(imag.toStdString());
    Fields()[4]->ShowText(real);
    Fields()[5]->ShowText(imag);
    ShowView(ExactOf(FullViewOf(kind_)));
}

void PlaneWindow::AddPassesMenu(QMenu& menu)
{
    QMenu* passes = menu.addMenu(QStringLiteral("&Passes"));
    auto* group = new QActionGroup(passes);
    group->setExclusive(true);
    bool offered = params_.Passes <= 0;
    const auto add = [&](const QString& text, int choice) {
        QAction* action = passes->addAction(text);
        action->setCheckable(true);
        action->setChecked(params_.Passes == choice);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, choice] { ChoosePasses(choice); });
    };
    add(QStringLiteral("&Standard (%1)").arg(CountText(StandardPasses())), 0);
    add(QStringLiteral("&Automatic"), AutomaticPassChoice);
    for (int count : OfferedPasses) {
        add(CountText(count), count);
        offered = offered || params_.Passes == count;
    }
    QAction* other = passes->addAction(QStringLiteral("&Other…"));
    other->setCheckable(true);
    other->setChecked(!offered);
    group->addAction(other);
    connect(other, &QAction::triggered, this, &PlaneWindow::ChooseOtherPasses);
}

void PlaneWindow::ChoosePasses(int passes)
{
    SetPasses(passes);
    if (DrawnValues() && history_.Current())
        ShowView(*history_.Current());
}

void PlaneWindow::ChooseOtherPasses()
{
    bool ok = false;
    const int current = params_.Passes > 0 ? params_.Passes : std::max(drawnPasses_, StandardPasses());
    const int passes =
        QInputDialog::getInt(this, QStringLiteral("Passes"),
                             QStringLiteral("Passes a point gets at most (1 to %1):").arg(CountText(MaxPasses)),
                             current, 1, MaxPasses, 1, &ok);
    if (ok)
        ChoosePasses(passes);
}

QString PlaneWindow::NothingToDraw() const
{
    const PlaneRange& range = params_.Range;
    const bool typed = std::any_of(Fields().begin(), Fields().begin() + 4,
                                   [](const ParamField* field) { return !field->text().isEmpty(); });
    if (!typed && range == PlaneRange{})
        return QStringLiteral("Nothing to draw: type the four bounds (Enter after each), or right-click the picture: "
                              "Full View.");
    if (!IsFinite(range))
        return QStringLiteral("Nothing to draw: a bound is not a finite number.");
    const PlaneSteps steps = StepsOf(range);
    if (steps.RealStep == 0.0)
        return QStringLiteral("Nothing to draw: RealMin and RealMax are equal (or too close to divide into %1 steps).")
            .arg(GridSteps);
    if (steps.ImagStep == 0.0)
        return QStringLiteral("Nothing to draw: ImagMin and ImagMax are equal (or too close to divide into %1 steps).")
            .arg(GridSteps);
    return QStringLiteral("Nothing to draw for these bounds.");
}

void PlaneWindow::AddPictureActions(QMenu& menu, QPoint pixel)
{
    menu.addSeparator();
    AddPassesMenu(menu);
    QAction* back = menu.addAction(QStringLiteral("Back"), this, &PlaneWindow::Back);
    back->setShortcut(BackKeys());
    back->setEnabled(history_.CanGoBack());
    menu.addAction(QStringLiteral("Full View"), this, &PlaneWindow::FullView);
    if (kind_ != PlaneKind::Mandelbrot)
        return;
    menu.addSeparator();
    QAction* julia = menu.addAction(QStringLiteral("Julia Set of This Point"));
    const std::optional<ExactView>& view = history_.Current();
    julia->setEnabled(view.has_value());
    if (!view)
        return;
    // The menu may open on the picture's border: take the nearest pixel of the picture.
    const int width = Surface().Picture().Width();
    const int height = Surface().Picture().Height();
    const Pixel at{std::clamp(pixel.x(), 0, width - 1), std::clamp(pixel.y(), 0, height - 1)};
    QString reText;
    QString imText;
    PlanePoint point;
    if (!IsDeep(*view)) {
        point = PlaneView(view->Doubles, width, height).PointAt(at);
        reText = QString::fromStdString(ShortestText(point.re));
        imText = QString::fromStdString(ShortestText(point.im));
    } else {
        // The digits that place the point within its pixel.
        const DeepPoint exact = DeepPointAt(view->Exact, width, height, at);
        const DeepRange& range = view->Exact;
        const DeepNumber real = TrimmedTo(exact.re, (range.RealMax - range.RealMin) * DeepNumber(1.0 / width));
        const DeepNumber imag = TrimmedTo(exact.im, (range.ImagMax - range.ImagMin) * DeepNumber(1.0 / height));
        point = {real.ToDouble(), imag.ToDouble()};
        reText = QString::fromStdString(real.ToText());
        imText = QString::fromStdString(imag.ToText());
    }
    connect(julia, &QAction::triggered, this, [this, point, reText, imText] {
        emit juliaSetRequested(point.re, point.im);
        emit juliaPointRequested(reText, imText);
    });
}

void PlaneWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton)
        Back();
    else
        FigureWindow::mousePressEvent(event);
}

std::optional<PlaneView> PlaneWindow::PictureView() const
{
    const std::optional<ExactView>& view = history_.Current();
    if (!view || IsDeep(*view))
        return std::nullopt;
    return PlaneView(view->Doubles, Surface().Picture().Width(), Surface().Picture().Height());
}

DeepPoint PlaneWindow::ExactPointAt(const ExactView& view, Pixel pixel) const
{
    const int width = Surface().Picture().Width();
    const int height = Surface().Picture().Height();
    if (IsDeep(view))
        return DeepPointAt(view.Exact, width, height, pixel);
    const PlanePoint point = PlaneView(view.Doubles, width, height).PointAt(pixel);
    return {DeepNumber(point.re), DeepNumber(point.im)};
}

void PlaneWindow::ShowDeepView(const DeepRange& range, Pixel pixel, bool zoomingIn)
{
    if (!DeepResolvable(range, Surface().Picture().Width(), Surface().Picture().Height())) {
        Tell(zoomingIn ? NoDeeperDeep() : NoFurtherOut(), pixel);
        return;
    }
    ShowView({DoublesOf(range), range});
}

void PlaneWindow::ZoomTo(Pixel corner, Pixel opposite)
{
    const std::optional<ExactView> view = history_.Current();
    if (!view)
        return;
    if (!IsDeep(*view)) {
        const PlaneRange framed = PictureView()->Framed(corner, opposite);
        if (IsResolvable(framed)) {
            ShowView(ExactOf(framed));
            return;
        }
        if (kind_ == PlaneKind::Newton) {
            Tell(NoDeeper(), opposite);
            return;
        }
    }
    const int width = Surface().Picture().Width();
    const int height = Surface().Picture().Height();
    ShowDeepView(
        DeepFramed(ExactPointAt(*view, corner), corner, ExactPointAt(*view, opposite), opposite, width, height),
        opposite, true);
}

void PlaneWindow::ZoomAround(Pixel pixel, int steps)
{
    const std::optional<ExactView> view = history_.Current();
    if (!view || steps == 0)
        return;
    if (!IsDeep(*view)) {
        const PlaneRange zoomed = PictureView()->ZoomedAround(pixel, std::ldexp(1.0, steps));
        if (steps > 0 && !IsResolvable(zoomed)) {
            if (kind_ == PlaneKind::Newton) {
                Tell(NoDeeper(), pixel);
                return;
            }
        } else if (!IsScannable(zoomed)) {
            Tell(NoFurtherOut(), pixel);
            return;
        } else {
            ShowView(ExactOf(zoomed));
            return;
        }
    }
    const int width = Surface().Picture().Width();
    const int height = Surface().Picture().Height();
    ShowDeepView(DeepZoomedAround(view->Exact, ExactPointAt(*view, pixel), steps, width, height), pixel, steps > 0);
}

void PlaneWindow::Back()
{
    if (const std::optional<ExactView> view = history_.Back()) {
        SetPasses(history_.CurrentPasses());
        ShowView(*view);
    }
}

void PlaneWindow::FullView() { ShowView(ExactOf(FullViewOf(kind_))); }

void PlaneWindow::ShowView(const ExactView& view)
{
    params_.Range = view.Doubles;
    exact_.Range = view.Exact;
    const std::vector<ParamField*>& fields = Fields();
    const auto show = [](ParamField* field, const DeepNumber& exact, double nearest) {
        field->ShowText(QString::fromStdString(ExactText(exact, nearest)));
    };
    show(fields[0], view.Exact.RealMin, view.Doubles.RealMin);
    show(fields[1], view.Exact.RealMax, view.Doubles.RealMax);
    show(fields[2], view.Exact.ImagMin, view.Doubles.ImagMin);
    show(fields[3], view.Exact.ImagMax, view.Doubles.ImagMax);
    Start();
}

void PlaneWindow::Tell(const QString& text, Pixel pixel)
{
    const QPoint at = QPoint(pixel.column, pixel.row) + Surface().contentsRect().topLeft();
    QToolTip::showText(Surface().mapToGlobal(at), text, &Surface());
}

} // namespace morvanes
