/*
 * Builds the "Dragon Curve" window on FigureWindow. It has one Level field whose Enter writes
 * params_.Level. "start" draws dragon_ on the surface between the timing panel's clock readings.
 * The vector form is drawn from DrawnValue("Level").
 */
#include "windows/DragonWindow.h"

#include "ui/Fonts.h"

namespace morvanes {

namespace {

const FrameLayout Layout{
    .name = "Form8",
    .caption = QStringLiteral("Dragon Curve"),
    .client = {1470, 525, 8295, 7050},
    .title = QStringLiteral("   Dragon  Curve   "),
    .titleBox = {360, 120, 7575, 735},
    .titleUnderlined = true,
    .pictureBox = {120, 1080, 5775, 5775},
    .border = DrawingSurface::Border::None,
    .background = std::nullopt, // the platform's control background
    .start = {"Command2", {6360, 4560, 1575, 495}},
    .clear = {"Command3", {6360, 5400, 1575, 495}},
    .menu = {"Command1", {6360, 6240, 1575, 495}},
};

} // namespace

DragonWindow::DragonWindow(std::function<void()> showMenu, const Clock& clock)
    : FigureWindow(Layout, std::move(showMenu)), clock_(clock), timing_(TimingPanel::ElapsedOnly(this, 6360, 3480))
{
    AddLabel(this, "Label4", QStringLiteral("Level"), {6480, 2760, 855, 375}, JapaneseFont(15.75),
             Qt::AlignLeft | Qt::AlignTop);
    // The one field of the window: Enter stores the level and the focus stays.
    ParamField* level = AddParamField("Level", "Text1", {7320, 2760, 495, 375}, JapaneseFont(12),
                                      [this](double value) { params_.Level = value; });

    // Tab runs from "clear" round to the Level field, and the focus starts on "clear".
    SetTabOrder({ClearButton(), StartButton(), MenuButton(), &Surface(), level});
    ClearButton()->setFocus();
}

void DragonWindow::Draw()
{
    // The level comes from params_, so a value typed but not committed with Enter is not drawn.
    timing_.TimeDrawing(clock_, [this] { dragon_.Draw(Surface(), params_); });
}

NamedValues DragonWindow::StoredValues() const { return {{"Level", params_.Level}}; }

void DragonWindow::Wipe() { timing_.HideTimes(); }

void DragonWindow::DrawFigure(Canvas& canvas) const
{
    // A fresh DragonCurve draws on the given canvas, leaving dragon_ and the surface untouched.
    DragonCurve().Draw(canvas, DragonParams{.Level = DrawnValue("Level")});
}

} // namespace morvanes
