/*
 * Builds the Koch Curve window from twips geometry: a borderless picture, a framed group of three
 * level options, and start, clear and menu buttons. Clicking an option only stores its level in
 * level_. Start reads the clock, has koch_ redraw the whole picture at that level, and shows the
 * elapsed time in the timing panel. Clear blanks the picture and hides the time but keeps the
 * level. The menu button hands control back through the showMenu callback.
 */
#include "subdivision/KochWindow.h"

#include "app/Controls.h"
#include "app/Fonts.h"
#include "app/Twips.h"

#include <QGroupBox>
#include <QRadioButton>

namespace morvanes {

KochWindow::KochWindow(std::function<void()> showMenu, const Clock& clock)
    : showMenu_(std::move(showMenu)), clock_(clock), timing_(TimingPanel::ElapsedOnly(this, 6480, 3360))
{
    SetUpWindow(this, "Form3", QStringLiteral("Koch Curve"), {1290, 345, 8295, 7050});

    AddLabel(this, "Label1", QStringLiteral("   Koch  Curve   "), {360, 120, 7575, 735}, TitleFont(27.75, true),
             Qt::AlignCenter);
    // No border; the area keeps the platform's control background.
    picture_ = AddPicture(this, {360, 960, 5775, 5775}, DrawingSurface::Border::None, DefaultControlBackground(this));

    const QFont frameFont = JapaneseFont(11.25);
    // The three options are children of this one group box, so Qt's auto-exclusive radio buttons
    // let only one be checked at a time.
    auto* frame = new QGroupBox(QStringLiteral("Level"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(TwipsRect(6480, 1560, 1575, 1455));
    frame->setFont(frameFont);
    const struct {
        const char* name;
        const char* caption;
        int top;
        int level;
    } options[] = {{"Option1", "Level 4", 360, 4}, {"Option2", "Level 7", 720, 7}, {"Option3", "Level 10", 1080, 10}};
    QRadioButton* optionButtons[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(options[i].caption), frame);
        option->setObjectName(QString::fromLatin1(options[i].name));
        option->setGeometry(TwipsRect(120, options[i].top, 1335, 255));
        option->setFont(frameFont);
        // Clicking stores the level; only the next "start" draws it.
        connect(option, &QRadioButton::clicked, this, [this, level = options[i].level] { level_ = level; });
        optionButtons[i] = option;
    }

    const QFont buttonFont = JapaneseFont(14.25);
    auto* start = AddButton(this, "Command2", QStringLiteral("start"), {6480, 4440, 1575, 495}, buttonFont);
    auto* clear = AddButton(this, "Command3", QStringLiteral("clear"), {6480, 5280, 1575, 495}, buttonFont);
    auto* menu = AddButton(this, "Command1", QStringLiteral("menu"), {6480, 6120, 1575, 495}, buttonFont);
    // Tab moves from the picture to menu, start and clear, then through the three options; the
    // picture takes the first focus.
    SetTabOrder({picture_, menu, start, clear, optionButtons[0], optionButtons[1], optionButtons[2]});
    picture_->setFocus();

    connect(start, &QPushButton::clicked, this, &KochWindow::Start);
    connect(clear, &QPushButton::clicked, this, &KochWindow::ClearPicture);
    connect(menu, &QPushButton::clicked, this, [this] { showMenu_(); });
}

void KochWindow::Start()
{
    // The clearing counts as part of the drawing; the panel keeps the last time until the end.
    const std::int64_t start = clock_.DateTimeNow();
    koch_.Draw(*picture_, level_);
    const std::int64_t finish = clock_.DateTimeNow();
    timing_.ShowElapsed(ElapsedDateTime(start, finish));
}

void KochWindow::ClearPicture()
{
    picture_->Clear();
    timing_.HideTimes();
}

} // namespace morvanes
