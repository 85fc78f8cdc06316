#include "windows/DragonWindow.h"

#include "ui/Fonts.h"

namespace morvanes {

namespace {

const FrameLayout Layout{
    "Form8", QStringLiteral("Dragon Curve"), {1470, 525, 8295, 7050},
    QStringLiteral("   Dragon  Curve   "), {360, 120, 7575, 735}, true,
    {120, 1080, 5775, 5775}, DrawingSurface::Border::None, std::nullopt,
    {"Command2", {6360, 4560, 1575, 495}}, {"Command3", {6360, 5400, 1575, 495}}, {"Command1", {6360, 6240, 1575, 495}},
};

} // namespace

DragonWindow::DragonWindow(std::function<void()> showMenu, const Clock& clock)
    : FigureWindow(Layout, std::move(showMenu)), clock_(clock), timing_(TimingPanel::ElapsedOnly(this, 6360, 3480))
{
    AddLabel(this, "Label4", QStringLiteral("Level"), {6480, 2760, 855, 375}, JapaneseFont(15.75),
             Qt::AlignLeft | Qt::AlignTop);
    // The one field of the window: Enter stores the level and the focus stays.
    levelField_ = AddParamField(this, params_.Level, "Text1", {7320, 2760, 495, 375}, JapaneseFont(12));

    SetTabOrder({ClearButton(), StartButton(), MenuButton(), &Surface(), levelField_});
    ClearButton()->setFocus();
}

void DragonWindow::Start()
{
    RecordDrawnValues();
    timing_.TimeDrawing(clock_, [this] { dragon_.Draw(Surface(), params_); });
}

NamedValues DragonWindow::StoredValues() const { return {{"Level", params_.Level}}; }

void DragonWindow::Clear()
{
    Surface().Clear();
    timing_.HideTimes();
    levelField_->clear();
}

} // namespace morvanes
