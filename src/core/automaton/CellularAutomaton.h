#pragma once
// Rule 90 grown from one cell, row after row, each cell plotted the moment it is computed.
//
// Two rows of 1001 cells hold the automaton: row i is computed from row i − 1 into NextRow over
// the 2i + 1 cells a single seed at CentreCell can reach, then cells 0 … RowWidth are copied back
// into CurrentRow. A cell holds 0 (dead), 1 (the seed) or 7 (alive) — the palette index it is
// drawn in — and counts as alive when odd, so the sum of the two neighbours mod 2 is rule 90
// (left XOR right). Every run starts from rows that hold the seed alone, so every run draws the
// same triangle.

#include "core/raster/Canvas.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace morvanes {

class CellularAutomaton {
public:
    static constexpr int RowCells = 1001; // cells 0 … 1000; only 0 … RowWidth are used
    static constexpr int RowWidth = 540;
    static constexpr int RowCount = 270;
    static constexpr int CentreCell = 270;
    using Row = std::array<std::int32_t, RowCells>;

    // The whole drawing of "start": clear, scale, seed point, then rows 1 … 269. Any Canvas will
    // do; a final one (the window's surface) has its 73,000 PlotPoint calls inlined.
    template <class Surface>
    void Start(Surface& canvas);

    // Rows 1 … RowCount − 1 from a fresh seed, calling plot(j, i, value) for every computed cell.
    template <class Plot>
    void Grow(Plot&& plot);

    const Row& CurrentRow() const { return currentRow_; }
    const Row& NextRow() const { return nextRow_; }

private:
    Row currentRow_{};
    Row nextRow_{};
};

template <class Plot>
void CellularAutomaton::Grow(Plot&& plot)
{
    currentRow_.fill(0);
    nextRow_.fill(0);
    currentRow_[CentreCell] = 1;
    for (int i = 1; i <= RowCount - 1; ++i) {
        for (int j = CentreCell - i; j <= CentreCell + i; ++j) {
            const int alive =
                (currentRow_[static_cast<std::size_t>(j - 1)] + currentRow_[static_cast<std::size_t>(j + 1)]) % 2;
            const std::int32_t value = alive ? 7 : 0;
            nextRow_[static_cast<std::size_t>(j)] = value;
            plot(j, i, value);
        }
        std::copy_n(nextRow_.begin(), RowWidth + 1, currentRow_.begin());
    }
}

template <class Surface>
void CellularAutomaton::Start(Surface& canvas)
{
    canvas.Clear();
    canvas.SetScale(0, 0, RowWidth, -RowCount);
    // The one point of row 0 is blue, at the top-left corner; the seed cell itself is not drawn.
    canvas.PlotPoint(0, 0, PaletteColour(1));
    const Colour live = PaletteColour(7);
    const Colour dead = PaletteColour(0);
    Grow([&](int j, int i, std::int32_t value) { canvas.PlotPoint(j, -i, value ? live : dead); });
}

} // namespace morvanes
