#pragma once
// "Cellular Automata": grows the rule-90 triangle on a black surface; no parameters.

#include "core/automaton/CellularAutomaton.h"
#include "ui/FigureWindow.h"

namespace morvanes {

class AutomatonWindow final : public FigureWindow {
    Q_OBJECT

public:
    explicit AutomatonWindow(std::function<void()> showMenu);

protected:
    void Draw() override;

private:
    CellularAutomaton automaton_;
};

} // namespace morvanes
