#include "subdivision/DragonWindow.h"

#include "app/Controls.h"
#include "app/Fonts.h"
#include "app/Twips.h"

namespace morvanes {

DragonWindow::DragonWindow(std::function<void()> showMenu, const Clock& clock)
    : showMenu_(std::move(showMenu)), clock_(clock), timing_(TimingPanel::ElapsedOnly(this, 6360, 3480))
{
    SetUpWindow(this, "Form8", QStringLiteral("Dragon Curve"), {1470, 525, 8295, 7050});

    AddLabel(this, "Label1", QStringLiteral("   Dragon  Curve   "), {360, 120, 7575, 735}, TitleFont(27.75, true),
             Qt::AlignCenter);
    // No border; the area keeps the platform's control background.
    picture_ = AddPicture(this, {120, 1080, 5775, 5775}, DrawingSurface::Border::None, DefaultControlBackground(this));

    AddLabel(this, "Label4", QStringLiteral("Level"), {6480, 2760, 855, 375}, JapaneseFont(15.75),
             Qt::AlignLeft | Qt::AlignTop);
    // The one field of the window: Enter stores the level and the focus stays.
    levelField_ = AddParamField(this, level_, "Text1", {7320, 2760, 495, 375}, JapaneseFont(12));

    const QFont buttonFont = JapaneseFont(14.25);
    auto* start = AddButton(this, "Command2", QStringLiteral("start"), {6360, 4560, 1575, 495}, buttonFont);
    auto* clear = AddButton(this, "Command3", QStringLiteral("clear"), {6360, 5400, 1575, 495}, buttonFont);
    auto* menu = AddButton(this, "Command1", QStringLiteral("menu"), {6360, 6240, 1575, 495}, buttonFont);
    SetTabOrder({clear, start, menu, picture_, levelField_});
    clear->setFocus();

    connect(start, &QPushButton::clicked, this, &DragonWindow::Start);
    connect(clear, &QPushButton::clicked, this, &DragonWindow::ClearPicture);
    connect(menu, &QPushButton::clicked, this, [this] { showMenu_(); });
}

void DragonWindow::Start()
{
    // Non-whole, negative and oversized levels are settled by DragonWalkLevel; levels beyond
    // DragonDrawnLevelCap draw at the cap, so every drawing ends.
    const std::int64_t start = clock_.DateTimeNow();
    dragon_.Draw(*picture_, DragonWalkLevel(level_));
    const std::int64_t finish = clock_.DateTimeNow();
    timing_.ShowElapsed(ElapsedDateTime(start, finish));
}

void DragonWindow::ClearPicture()
{
    picture_->Clear();
    timing_.HideTimes();
    levelField_->clear();
}

} // namespace morvanes
