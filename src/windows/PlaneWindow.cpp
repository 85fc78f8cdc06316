#include "windows/PlaneWindow.h"

#include "core/plane/PassKernels.h"
#include "core/plane/PointRules.h"
#include "core/plane/ScanPlane.h"
#include "core/render/PlaneGrid.h"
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

    zoom_ = new PictureZoom(Surface());
    connect(zoom_, &PictureZoom::dragged, this, [this](QPoint a, QPoint b) { ZoomTo(ToPixel(a), ToPixel(b)); });
    connect(zoom_, &PictureZoom::wheeled, this, [this](QPoint at, int steps) { ZoomAround(ToPixel(at), steps); });
    connect(zoom_, &PictureZoom::backPressed, this, &PlaneWindow::Back);
    connect(new QShortcut(BackKeys(), this), &QShortcut::activated, this, &PlaneWindow::Back);
}

PlaneWindow::~PlaneWindow() { CancelDrawing(); }

// The reports of one drawing's workers, handed from them to the window's thread: "start" waits on
// `arrived` within its budget; after that a queued call shows what came.
struct PlaneWindow::BandFeed {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<BandReport> reports;
    bool showPosted = false;
};

void PlaneWindow::Draw()
{
    zoom_->Cancel(); // a drag begun on the earlier picture means nothing on the new one
    CancelDrawing();
    startTime_ = clock_.TimeOfDayNow();
    PreparePlaneCanvas(params_.Range, Surface());
    if (IsScannable(params_.Range))
        history_.Drawn(params_.Range, params_.Passes);
    else
        history_.DrewNothing();

    stop_ = std::make_shared<std::atomic<bool>>(false);
    PlaneJob job = Job();
    if (params_.Passes == AutomaticPassChoice) {
        automatic_ = std::make_unique<AutomaticPasses>(job.grid, RuleOf(kind_, params_), StandardPasses(), stop_);
        job = automatic_->StageJob();
        drawnPasses_ = automatic_->Passes();
        SetDrawnValue("Passes", std::nullopt);
    } else {
        drawnPasses_ = RuleOf(kind_, params_).Limit;
    }
    drawnAutomatically_ = automatic_ != nullptr;
    ShowPassesTip();
    StartRender(std::move(job));
    if (render_->Bands() == 0) {
        FinishDrawing();
        if (!IsScannable(params_.Range))
            Tell(NothingToDraw(), {Surface().Picture().Width() / 2, Surface().Picture().Height() / 2});
        return;
    }
    // A drawing at the standard count is drawn whole within the click, as it always was; one with
    // more passes is waited for up to SynchronousBudget, then shown as it comes. Of an automatic
    // drawing only the first stage is waited for: the later ones always come as they come.
    const bool standard = params_.Passes == 0;
    const auto deadline = std::chrono::steady_clock::now() + SynchronousBudget;
    while (render_ && (!automatic_ || automatic_->Stage() == 0)) {
        const std::shared_ptr<BandFeed> feed = feed_;
        const auto reported = [&] { return !feed->reports.empty(); };
        {
            std::unique_lock hold(feed->lock);
            if (standard)
                feed->arrived.wait(hold, reported);
            else if (!feed->arrived.wait_until(hold, deadline, reported))
                return; // the rest is shown as it comes
        }
        ShowReportedBands();
    }
}

void PlaneWindow::StartRender(PlaneJob job)
{
    auto feed = std::make_shared<BandFeed>();
    feed_ = feed;
    render_ = std::make_unique<PlaneRender>(std::move(job), [this, feed](const BandReport& report) {
        // On a worker thread: keep the report and make sure the window's thread will look at it.
        const std::lock_guard hold(feed->lock);
        feed->reports.push_back(report);
        feed->arrived.notify_one();
        if (!feed->showPosted) {
            feed->showPosted = true;
            QMetaObject::invokeMethod(
                this,
                [this, feed] {
                    if (feed == feed_)
                        ShowReportedBands();
                },
                Qt::QueuedConnection);
        }
    });
}

PlaneJob PlaneWindow::Job() const
{
    const Raster& picture = Surface().Picture();
    return {.grid = ScanPlaneGrid(params_.Range, picture.Width(), picture.Height()),
            .evaluate = KernelColumnEvaluator(RuleOf(kind_, params_), stop_)};
}

void PlaneWindow::ShowReportedBands()
{
    std::deque<BandReport> reports;
    {
        const std::lock_guard hold(feed_->lock);
        reports.swap(feed_->reports);
        feed_->showPosted = false;
    }
    const std::shared_ptr<const IndexImage> picture = render_->Image();
    for (const BandReport& report : reports) {
        Surface().ShowColumns(*picture, report.band.firstColumn, report.band.endColumn);
        if (report.bandsDone == report.bandsTotal) {
            StageDone();
            return;
        }
    }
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
    const long long black = std::count(picture->Data(), picture->Data() + pixels, std::uint8_t{0});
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
        SetDrawnValue("Passes", drawnPasses_ == StandardPasses() ? std::nullopt : std::optional<double>(drawnPasses_));
    }
    render_.reset();
    feed_.reset();
    stop_.reset();
    automatic_.reset();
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
    stopping_.push_back(std::move(render_));
    feed_.reset();
    stop_.reset();
    automatic_.reset();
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
    Fields()[4]->Show(aReal);
    Fields()[5]->Show(aImag);
    ShowView(FullViewOf(kind_));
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
    const std::optional<PlaneView> view = PictureView();
    julia->setEnabled(view.has_value());
    if (!view)
        return;
    // The menu may open on the picture's border: take the nearest pixel of the picture.
    const Pixel at{std::clamp(pixel.x(), 0, Surface().Picture().Width() - 1),
                   std::clamp(pixel.y(), 0, Surface().Picture().Height() - 1)};
    const PlanePoint point = view->PointAt(at);
    connect(julia, &QAction::triggered, this, [this, point] { emit juliaSetRequested(point.re, point.im); });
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
    const std::optional<PlaneRange>& view = history_.Current();
    if (!view)
        return std::nullopt;
    return PlaneView(*view, Surface().Picture().Width(), Surface().Picture().Height());
}

void PlaneWindow::ZoomTo(Pixel corner, Pixel opposite)
{
    const std::optional<PlaneView> view = PictureView();
    if (!view)
        return;
    const PlaneRange framed = view->Framed(corner, opposite);
    if (!IsResolvable(framed)) {
        Tell(NoDeeper(), opposite);
        return;
    }
    ShowView(framed);
}

void PlaneWindow::ZoomAround(Pixel pixel, int steps)
{
    const std::optional<PlaneView> view = PictureView();
    if (!view || steps == 0)
        return;
    const PlaneRange zoomed = view->ZoomedAround(pixel, std::ldexp(1.0, steps));
    if (steps > 0 && !IsResolvable(zoomed)) {
        Tell(NoDeeper(), pixel);
        return;
    }
    if (!IsScannable(zoomed)) {
        Tell(QStringLiteral("Cannot zoom out further: the view would leave the range of double precision."), pixel);
        return;
    }
    ShowView(zoomed);
}

void PlaneWindow::Back()
{
    if (const std::optional<PlaneRange> view = history_.Back()) {
        SetPasses(history_.CurrentPasses());
        ShowView(*view);
    }
}

void PlaneWindow::FullView() { ShowView(FullViewOf(kind_)); }

void PlaneWindow::ShowView(const PlaneRange& view)
{
    params_.Range = view;
    const std::vector<ParamField*>& fields = Fields();
    fields[0]->Show(view.RealMin);
    fields[1]->Show(view.RealMax);
    fields[2]->Show(view.ImagMin);
    fields[3]->Show(view.ImagMax);
    Start();
}

void PlaneWindow::Tell(const QString& text, Pixel pixel)
{
    const QPoint at = QPoint(pixel.column, pixel.row) + Surface().contentsRect().topLeft();
    QToolTip::showText(Surface().mapToGlobal(at), text, &Surface());
}

} // namespace morvanes
