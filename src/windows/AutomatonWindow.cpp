#include "windows/AutomatonWindow.h"

namespace morvanes {

namespace {

const FrameLayout Layout{
    "Form7", QStringLiteral("Cellular Automata"), {1650, 345, 8295, 7050},
    QStringLiteral("   Cellular  Automata   "), {240, 120, 7815, 735}, true,
    {120, 1800, 8055, 3975}, DrawingSurface::Border::Sunken, PaletteColour(0),
    {"Command2", {3000, 6480, 1455, 375}}, {"Command3", {4800, 6480, 1455, 375}}, {"Command1", {6600, 6480, 1455, 375}},
};

} // namespace

AutomatonWindow::AutomatonWindow(std::function<void()> showMenu) : FigureWindow(Layout, std::move(showMenu))
{
    SetTabOrder({&Surface(), MenuButton(), StartButton(), ClearButton()});
    Surface().setFocus();
}

void AutomatonWindow::Start()
{
    RecordDrawnValues(); // none: the figure has no parameters
    automaton_.Start(Surface());
}

void AutomatonWindow::Clear() { Surface().Clear(); }

} // namespace morvanes
