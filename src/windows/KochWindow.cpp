/*
 * Builds the "Koch Curve" window. It has three option buttons in a "Level" frame, each storing its
 * level in params_ when clicked, and a "start" that draws koch_ between the timing panel's clock
 * readings. A recipe hook selects a level by clicking the button whose role property matches.
 */
#include "windows/KochWindow.h"

#include "ui/Fonts.h"

#include <QGroupBox>
#include <QRadioButton>

namespace morvanes {

namespace {

const FrameLayout Layout{
    .name = "Form3",
    .caption = QStringLiteral("Koch Curve"),
    .client = {1290, 345, 8295, 7050},
    .title = QStringLiteral("   Koch  Curve   "),
    .titleBox = {360, 120, 7575, 735},
    .titleUnderlined = true,
    .pictureBox = {360, 960, 5775, 5775},
    .border = DrawingSurface::Border::None,
    .background = std::nullopt, // the platform's control background
    .start = {"Command2", {6480, 4440, 1575, 495}},
    .clear = {"Command3", {6480, 5280, 1575, 495}},
    .menu = {"Command1", {6480, 6120, 1575, 495}},
};

struct LevelOption {
    const char* name;
    const char* caption;
    int top; // twips within the "Level" frame
    int level;
};
// The constructor's tab order takes entries 0 to 2 of the buttons built from this table, so it
// must hold exactly three.
constexpr LevelOption LevelOptions[] = {
    {"Option1", "Level 4", 360, 4}, {"Option2", "Level 7", 720, 7}, {"Option3", "Level 10", 1080, 10}};

} // namespace

KochWindow::KochWindow(std::function<void()> showMenu, const Clock& clock)
    : FigureWindow(Layout, std::move(showMenu)), clock_(clock), timing_(TimingPanel::ElapsedOnly(this, 6480, 3360))
{
    const QFont frameFont = JapaneseFont(11.25);
    auto* frame = Place(new QGroupBox(QStringLiteral("Level"), this), "Frame1", {6480, 1560, 1575, 1455}, frameFont);
    QRadioButton* options[std::size(LevelOptions)] = {};
    for (std::size_t i = 0; i < std::size(LevelOptions); ++i) {
        const LevelOption& choice = LevelOptions[i];
        auto* option = Place(new QRadioButton(QString::fromLatin1(choice.caption), frame), choice.name,
                             {120, choice.top, 1335, 255}, frameFont);
        // ApplyRecipeValue finds the button by this role text: "Level4", "Level7" or "Level10".
        option->setProperty(RoleProperty, QStringLiteral("Level%1").arg(choice.level));
        // Clicking stores the level; only the next "start" draws it.
        connect(option, &QRadioButton::clicked, this, [this, level = choice.level] { params_.Level = level; });
        options[i] = option;
    }

    // The focus starts on the picture, first in the tab order.
    SetTabOrder({&Surface(), MenuButton(), StartButton(), ClearButton(), options[0], options[1], options[2]});
    Surface().setFocus();
}

void KochWindow::Draw()
{
    // The clearing counts as part of the drawing.
    timing_.TimeDrawing(clock_, [this] { koch_.Draw(Surface(), params_); });
}

NamedValues KochWindow::StoredValues() const { return {{"Level", params_.Level}}; }

void KochWindow::Wipe() { timing_.HideTimes(); }

bool KochWindow::ApplyRecipeValue(const QString& name, const QString& text)
{
    if (name != QLatin1String("Level"))
        return false;
    for (QRadioButton* option : findChildren<QRadioButton*>())
        if (option->property(RoleProperty).toString() == QStringLiteral("Level%1").arg(text.toDouble())) {
            // click() checks the button and emits clicked, so the connected lambda stores the
            // level just as a user's click would.
            option->click();
            return true;
        }
    return false;
}

void KochWindow::DrawFigure(Canvas& canvas) const
{
    // The drawn value is a double; the cast truncates it to the int level KochParams takes.
    KochCurve().Draw(canvas, KochParams{.Level = static_cast<int>(DrawnValue("Level"))});
}

} // namespace morvanes
