/*
 * Sets up the "Cellular Automata" window: a frame layout with a sunken picture box on palette
 * colour 0 and Start, Clear and Menu buttons. Draw runs the window's own automaton on the surface,
 * while DrawFigure runs a fresh one on any canvas it is given.
 */
#include "windows/AutomatonWindow.h"

namespace morvanes {

namespace {

const FrameLayout Layout{
    .name = "Form7",
    .caption = QStringLiteral("Cellular Automata"),
    .client = {1650, 345, 8295, 7050},
    .title = QStringLiteral("   Cellular  Automata   "),
    .titleBox = {240, 120, 7815, 735},
    .titleUnderlined = true,
    .pictureBox = {120, 1800, 8055, 3975},
    .border = DrawingSurface::Border::Sunken,
    .background = PaletteColour(0),
    .start = {"Command2", {3000, 6480, 1455, 375}},
    .clear = {"Command3", {4800, 6480, 1455, 375}},
    .menu = {"Command1", {6600, 6480, 1455, 375}},
};

} // namespace

AutomatonWindow::AutomatonWindow(std::function<void()> showMenu) : FigureWindow(Layout, std::move(showMenu))
{
    // Tab order begins at the drawing surface, which also takes the first focus.
    SetTabOrder({&Surface(), MenuButton(), StartButton(), ClearButton()});
    Surface().setFocus();
}

void AutomatonWindow::Draw() { automaton_.Start(Surface()); }

// A fresh automaton is used here because this method is const and cannot run the window's
// automaton_.
void AutomatonWindow::DrawFigure(Canvas& canvas) const { CellularAutomaton().Start(canvas); }

} // namespace morvanes
