#include "subdivision/CircleWindow.h"

#include "app/Controls.h"
#include "app/Fonts.h"
#include "app/Twips.h"

namespace morvanes {

CircleWindow::CircleWindow(std::function<void()> showMenu) : showMenu_(std::move(showMenu))
{
    SetUpWindow(this, "Form6", QStringLiteral("Recursive Figure"), {1650, 525, 8295, 7050});

    AddLabel(this, "Label1", QStringLiteral("   Recursive Figure   "), {360, 120, 7575, 735}, TitleFont(27.75, true),
             Qt::AlignCenter);
    // No border; the area keeps the platform's control background.
    picture_ = AddPicture(this, {240, 960, 5775, 5775}, DrawingSurface::Border::None, DefaultControlBackground(this));

    const QFont labelFont = JapaneseFont(11.25);
    // The heading of the parameter column: a flat box on grey, in the window-text colour.
    auto* heading = AddLabel(this, "Label5", QStringLiteral("円による再帰図形"), {6120, 1080, 2055, 255}, labelFont,
                             Qt::AlignCenter, LabelBorder::FlatSingle);
    SetBackground(heading, QColor(192, 192, 192));
    // Two lines high: the caption breaks onto the second line instead of being cut at both ends.
    AddLabel(this, "Label2", QStringLiteral("外円と内円の半径の比率"), {6240, 1560, 1935, 495}, labelFont, Qt::AlignCenter)
        ->setWordWrap(true);
    AddLabel(this, "Label3", QStringLiteral("内接する円の数"), {6240, 2640, 1935, 255}, labelFont, Qt::AlignCenter);
    AddLabel(this, "Label4", QStringLiteral("レベル数"), {6600, 3480, 1335, 255}, labelFont, Qt::AlignCenter);

    const struct {
        const char* name;
        int top;
        double* value;
    } fields[] = {{"Text1", 2040, &radiusRatio_}, {"Text2", 2880, &inscribedCount_}, {"Text3", 3720, &level_}};
    for (int i = 0; i < 3; ++i)
        fields_[i] = AddParamField(this, *fields[i].value, fields[i].name, {6600, fields[i].top, 1335, 375}, JapaneseFont(12));
    // Enter moves on Text1 → Text2 → Text3, where the focus stays.
    fields_[0]->SetNextField(fields_[1]);
    fields_[1]->SetNextField(fields_[2]);

    const QFont buttonFont = JapaneseFont(14.25);
    auto* start = AddButton(this, "Command2", QStringLiteral("start"), {6480, 4560, 1575, 495}, buttonFont);
    auto* clear = AddButton(this, "Command3", QStringLiteral("clear"), {6480, 5400, 1575, 495}, buttonFont);
    auto* menu = AddButton(this, "Command1", QStringLiteral("menu"), {6480, 6240, 1575, 495}, buttonFont);
    SetTabOrder({clear, start, menu, picture_, fields_[0], fields_[1], fields_[2]});
    clear->setFocus();

    connect(start, &QPushButton::clicked, this, &CircleWindow::Start);
    connect(clear, &QPushButton::clicked, this, &CircleWindow::ClearPicture);
    connect(menu, &QPushButton::clicked, this, [this] { showMenu_(); });
}

void CircleWindow::Start()
{
    // The figure settles the values that would divide by zero, overrun the tables or never end
    // (see RecursiveCircles.h).
    lastRun_ = circles_.Draw(*picture_, radiusRatio_, inscribedCount_, level_);
}

void CircleWindow::ClearPicture()
{
    picture_->Clear();
    for (ParamField* field : fields_)
        field->clear();
}

} // namespace morvanes
