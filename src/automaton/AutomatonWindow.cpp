/*
 * Builds the Cellular Automata window: a centred title, a sunken drawing surface on palette colour
 * 0 and three buttons at fixed rectangles. "start" runs the automaton over the whole surface,
 * "clear" only wipes the surface, and "menu" calls the showMenu_ callback given at construction.
 */
#include "automaton/AutomatonWindow.h"

#include "app/Controls.h"
#include "app/Fonts.h"
#include "app/Twips.h"

namespace morvanes {

AutomatonWindow::AutomatonWindow(std::function<void()> showMenu) : showMenu_(std::move(showMenu))
{
    SetUpWindow(this, "Form7", QStringLiteral("Cellular Automata"), {1650, 345, 8295, 7050});

    AddLabel(this, "Label1", QStringLiteral("   Cellular  Automata   "), {240, 120, 7815, 735}, TitleFont(27.75, true),
             Qt::AlignCenter);
    picture_ = AddPicture(this, {120, 1800, 8055, 3975}, DrawingSurface::Border::Sunken, PaletteColour(0));

    const QFont buttonFont = JapaneseFont(14.25);
    auto* start = AddButton(this, "Command2", QStringLiteral("start"), {3000, 6480, 1455, 375}, buttonFont);
    auto* clear = AddButton(this, "Command3", QStringLiteral("clear"), {4800, 6480, 1455, 375}, buttonFont);
    auto* menu = AddButton(this, "Command1", QStringLiteral("menu"), {6600, 6480, 1455, 375}, buttonFont);
    // Tab order begins at the surface, which also takes the focus first.
    SetTabOrder({picture_, menu, start, clear});
    picture_->setFocus();

    connect(start, &QPushButton::clicked, this, &AutomatonWindow::Start);
    connect(clear, &QPushButton::clicked, this, [this] { picture_->Clear(); });
    connect(menu, &QPushButton::clicked, this, [this] { showMenu_(); });
}

// CellularAutomaton::Start clears the surface and grows from a fresh seed each time, so pressing
// start again redraws the same triangle rather than continuing.
void AutomatonWindow::Start() { automaton_.Start(*picture_); }

} // namespace morvanes
