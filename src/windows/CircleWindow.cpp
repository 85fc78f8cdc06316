#include "windows/CircleWindow.h"

#include "ui/Fonts.h"

namespace morvanes {

namespace {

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
}

void CircleWindow::Draw()
{
    // The figure settles the values that would divide by zero, overrun the tables or never end
    // (see RecursiveCircles.h). A figure it cannot draw whole says why, and how deep it was drawn.
    lastRun_ = circles_.Draw(Surface(), params_);
    Surface().setToolTip(QString::fromStdString(lastRun_.reason));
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
