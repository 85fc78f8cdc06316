#pragma once
// "Cellular Automata": grows the rule-90 triangle on a black surface; no parameters.

#include "core/automaton/CellularAutomaton.h"
#include "ui/FigureWindow.h"

namespace morvanes {

class AutomatonWindow final : public FigureWindow {
    Q_OBJECT

public:
    explicit AutomatonWindow(std::function<void()> showMenu);
    // Saved as an SVG drawing too (see FigureWindow::VectorForm).
    bool HasVectorForm() const override { return true; }

protected:
    void Draw() override;
    void DrawFigure(Canvas& canvas) const override;

private:
    CellularAutomaton automaton_;
};

} // namespace morvanes
