#include "automaton/CellularAutomaton.h"

namespace morvanes {

void CellularAutomaton::Start(Canvas& canvas)
{
    canvas.Clear();
    canvas.SetScale(0, 0, RowWidth, -RowCount);
    // The one point of row 0 is blue, at the top-left corner; the seed cell itself is not drawn.
    canvas.PlotPoint(0, 0, PaletteColour(1));
    const Colour live = PaletteColour(7);
    const Colour dead = PaletteColour(0);
    Grow([&](int j, int i, std::uint8_t value) {
        canvas.PlotPoint(static_cast<float>(j), static_cast<float>(-i), value ? live : dead);
    });
}

} // namespace morvanes
