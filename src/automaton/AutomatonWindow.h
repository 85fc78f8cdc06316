#pragma once
// Form7, "Cellular Automata": grows the rule-90 triangle on a black surface; no parameters.

#include "automaton/CellularAutomaton.h"
#include "surface/DrawingSurface.h"

#include <QWidget>

#include <functional>

namespace morvanes {

class AutomatonWindow final : public QWidget {
    Q_OBJECT

public:
    explicit AutomatonWindow(std::function<void()> showMenu);

    DrawingSurface& Surface() { return *picture_; }
    const CellularAutomaton& Automaton() const { return automaton_; }

    // The "start" handler, also driven by the benchmark.
    void Start();

private:
    std::function<void()> showMenu_;
    CellularAutomaton automaton_;
    DrawingSurface* picture_ = nullptr;
};

} // namespace morvanes
