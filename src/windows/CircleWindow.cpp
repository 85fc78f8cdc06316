#include "windows/CircleWindow.h"

#include "ui/FlushTicker.h"
#include "ui/Fonts.h"

#include <QCursor>
#include <QToolTip>

#include <chrono>
#include <optional>
#include <utility>

namespace morvanes {

namespace {

// How long "start" waits for the figure before it lets the window answer and shows it as it grows.
constexpr std::chrono::milliseconds SynchronousBudget{100};

const FrameLayout Layout{
    .name = "Form6",
    .caption = QStringLiteral("Recursive Figure"),
    .client = {1650, 525, 8295, 7050},
    .title = QStringLiteral("   Recursive Figure   "),
    .titleBox = {360, 120, 7575, 735},
    .titleUnderlined = true,
    .pictureBox = {240, 960, 5775, 5775},
    .border = DrawingSurface::Border::None,
    .background = std::nullopt, // the platform's control background
    .start = {"Command2", {6480, 4560, 1575, 495}},
    .clear = {"Command3", {6480, 5400, 1575, 495}},
    .menu = {"Command1", {6480, 6240, 1575, 495}},
};

} // namespace

CircleWindow::CircleWindow(std::function<void()> showMenu) : FigureWindow(Layout, std::move(showMenu))
{
    const QFont labelFont = JapaneseFont(11.25);
    // The heading of the parameter column: a flat box on grey, in the window-text colour.
    auto* heading = AddLabel(this, "Label5", QStringLiteral("円による再帰図形"), {6120, 1080, 2055, 255}, labelFont,
                             Qt::AlignCenter, LabelBorder::FlatSingle);
    SetBackground(heading, FieldGrey);
    // Two lines high: the caption breaks onto the second line instead of being cut at both ends.
    AddLabel(this, "Label2", QStringLiteral("外円と内円の半径の比率"), {6240, 1560, 1935, 495}, labelFont,
             Qt::AlignCenter)
        ->setWordWrap(true);
    AddLabel(this, "Label3", QStringLiteral("内接する円の数"), {6240, 2640, 1935, 255}, labelFont, Qt::AlignCenter);
    AddLabel(this, "Label4", QStringLiteral("レベル数"), {6600, 3480, 1335, 255}, labelFont, Qt::AlignCenter);

    const QFont fieldFont = JapaneseFont(12);
    // Enter moves on from the ratio to the count to the level, where the focus stays.
    ParamField* ratio = AddParamField("RadiusRatio", "Text1", {6600, 2040, 1335, 375}, fieldFont,
                                      [this](double value) { params_.RadiusRatio = value; });
    ParamField* count = AddParamField("InscribedCount", "Text2", {6600, 2880, 1335, 375}, fieldFont,
                                      [this](double value) { params_.InscribedCount = value; });
    ParamField* level = AddParamField("Level", "Text3", {6600, 3720, 1335, 375}, fieldFont,
                                      [this](double value) { params_.Level = value; });

    SetTabOrder({ClearButton(), StartButton(), MenuButton(), &Surface(), ratio, count, level});
    ClearButton()->setFocus();

    progressTimer_.setInterval(FlushTicker::Interval);
    connect(&progressTimer_, &QTimer::timeout, this, [this] { ShowProgress(); });
}

CircleWindow::~CircleWindow() { StopDrawing(); }

void CircleWindow::Draw()
{
    // The figure settles the values that would divide by zero, overrun the tables or never end
    // (see RecursiveCircles.h). A figure it cannot draw whole says why, and how deep it was drawn.
    // It is drawn on a worker: one that ends within SynchronousBudget is shown whole before the
    // click returns, as it always was; a longer one is shown as it grows while the window answers.
    StopDrawing();
    auto outcome = std::make_shared<Outcome>();
    drawing_ = std::make_unique<BackgroundDrawing>(Surface().Picture(), [outcome, params = params_](Canvas& canvas) {
        outcome->run = outcome->circles.Draw(canvas, params);
    });
    outcome_ = std::move(outcome);
    if (drawing_->WaitFor(SynchronousBudget)) {
        FinishDrawing();
        return;
    }
    if (std::optional<Raster> sofar = drawing_->TakeProgress())
        Surface().ShowPicture(std::move(*sofar));
    else
        Surface().Clear();
    ShowTip(QStringLiteral("Drawing…"));
    // A figure that settles before it draws shows nothing for seconds: the pointer says it is busy.
    Surface().setCursor(Qt::BusyCursor);
    progressTimer_.start();
}

void CircleWindow::ShowProgress()
{
    if (!drawing_)
        return;
    if (drawing_->Ended()) {
        FinishDrawing();
        return;
    }
    FlushTicker::Instance().KeepAwake();
    if (std::optional<Raster> sofar = drawing_->TakeProgress())
        Surface().ShowPicture(std::move(*sofar));
}

void CircleWindow::FinishDrawing()
{
    progressTimer_.stop();
    Surface().unsetCursor();
    const bool failed = drawing_->Failed();
    Surface().ShowPicture(drawing_->TakePicture());
    drawing_.reset();
    circles_ = outcome_->circles;
    lastRun_ = outcome_->run;
    outcome_.reset();
    if (failed) {
        lastRun_.whole = false;
        lastRun_.reason = "The figure ran out of memory before it was drawn whole.";
    }
    ShowTip(QString::fromStdString(lastRun_.reason));
}

void CircleWindow::StopDrawing()
{
    progressTimer_.stop();
    Surface().unsetCursor();
    if (!drawing_)
        return;
    drawing_->Abandon();
    outcome_.reset();
    if (!drawing_->Ended()) {
        // One abandoned figure may still be planning (it stops at its first drawing operation); an
        // older one is waited for.
        if (leaving_)
            while (!leaving_->WaitFor(std::chrono::seconds(1))) {
            }
        leaving_ = std::move(drawing_);
    }
    drawing_.reset();
    ShowTip(QString());
}

void CircleWindow::Wipe() { StopDrawing(); }

void CircleWindow::ShowTip(const QString& tip)
{
    // A tip on screen keeps its text until the pointer moves: "Drawing…" would outlast the drawing.
    if (QToolTip::isVisible() && QToolTip::text() == Surface().toolTip()) {
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(QCursor::pos(), tip, &Surface());
    }
    Surface().setToolTip(tip);
}

NamedValues CircleWindow::StoredValues() const
{
    return {{"RadiusRatio", params_.RadiusRatio}, {"InscribedCount", params_.InscribedCount}, {"Level", params_.Level}};
}

void CircleWindow::DrawFigure(Canvas& canvas) const
{
    morvanes::Draw(canvas,
                   CircleParams{.RadiusRatio = DrawnValue("RadiusRatio"),
                                .InscribedCount = DrawnValue("InscribedCount"),
                                .Level = DrawnValue("Level")});
}

} // namespace morvanes
