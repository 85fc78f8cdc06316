#include "core/automaton/CellularAutomaton.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace morvanes {
namespace {

using testing::Call;
using testing::Op;
using testing::RecordingCanvas;

// Live cells of each row, keyed by row number i (plotted at y = −i).
std::map<int, std::set<int>> LiveCells(const RecordingCanvas& canvas)
{
    std::map<int, std::set<int>> rows;
    for (const Call& call : canvas.OfKind(Op::PlotPoint))
        if (call.colour == PaletteColour(7))
            rows[static_cast<int>(-call.args[1])].insert(static_cast<int>(call.args[0]));
    return rows;
}

TEST(CellularAutomaton, StartsWithClearScaleAndOneBluePointInTheCorner)
{
    CellularAutomaton automaton;
    RecordingCanvas canvas;
    automaton.Start(canvas);
    ASSERT_GE(canvas.calls.size(), 3u);
    EXPECT_EQ(canvas.calls[0], (Call{Op::Clear, {}}));
    EXPECT_EQ(canvas.calls[1], (Call{Op::SetScale, {0, 0, 540, -270}}));
    EXPECT_EQ(canvas.calls[2], (Call{Op::PlotPoint, {0, 0}, PaletteColour(1)}));
    // Every computed cell is plotted, dead ones in black: 3 + 5 + … + 539 cells and the seed point.
    EXPECT_EQ(canvas.OfKind(Op::PlotPoint).size(), 1u + 269u * 271u);
    for (const Call& call : canvas.OfKind(Op::PlotPoint))
        EXPECT_TRUE(call.colour == PaletteColour(0) || call.colour == PaletteColour(7) ||
                    (call.colour == PaletteColour(1) && call.args[0] == 0 && call.args[1] == 0));
}

TEST(CellularAutomaton, RowsFollowRule90FromOneSeed)
{
    CellularAutomaton automaton;
    RecordingCanvas canvas;
    automaton.Start(canvas);
    const auto rows = LiveCells(canvas);

    EXPECT_EQ(rows.count(0), 0u); // the apex itself is never drawn
    EXPECT_EQ(rows.at(1), (std::set<int>{269, 271}));
    EXPECT_EQ(rows.at(2), (std::set<int>{268, 272}));
    EXPECT_EQ(rows.at(3), (std::set<int>{267, 269, 271, 273}));
    EXPECT_EQ(rows.at(4), (std::set<int>{266, 274}));

    // Cell 270 + k of row i is alive exactly when i + k is even and C(i, (i + k) / 2) is odd,
    // which by Lucas' theorem means (i + k) / 2 and (i − k) / 2 share no binary digit.
    std::size_t live = 0;
    for (int i = 1; i <= 269; ++i) {
        std::set<int> expected;
        for (int k = -i; k <= i; ++k)
            if ((i + k) % 2 == 0 && (((i + k) / 2) & ((i - k) / 2)) == 0)
                expected.insert(270 + k);
        const auto found = rows.find(i);
        EXPECT_EQ(found == rows.end() ? std::set<int>{} : found->second, expected) << "row " << i;
        live += expected.size();
    }
    EXPECT_EQ(live, 6674u);
    // In the last row only cells 243 … 269 places from the centre can be alive.
    for (int cell : rows.at(269))
        EXPECT_GE(std::abs(cell - 270), 243) << cell;
}

TEST(CellularAutomaton, EveryRunDrawsTheFirstRunsPicture)
{
    CellularAutomaton automaton;
    RecordingCanvas first;
    automaton.Start(first);
    // After a run both rows hold the last row in cells 1 … 539 and 0 at both ends.
    EXPECT_EQ(automaton.CurrentRow(), automaton.NextRow());
    EXPECT_EQ(automaton.CurrentRow()[0], 0);
    EXPECT_EQ(automaton.CurrentRow()[540], 0);
    EXPECT_EQ(automaton.CurrentRow()[270 - 243], 7);

    RecordingCanvas second;
    automaton.Start(second);
    EXPECT_EQ(second.calls, first.calls);
}

} // namespace
} // namespace morvanes
