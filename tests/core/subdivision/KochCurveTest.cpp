#include "core/subdivision/KochCurve.h"

#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace morvanes {
namespace {

using testing::Call;
using testing::Op;
using testing::RecordingCanvas;

// The points a run of lines passes through: the start of the first line, then every end.
std::vector<std::pair<double, double>> PathPoints(const std::vector<Call>& lines)
{
    std::vector<std::pair<double, double>> points;
    if (lines.empty())
        return points;
    points.emplace_back(lines.front().args[0], lines.front().args[1]);
    for (const Call& line : lines)
        points.emplace_back(line.args[2], line.args[3]);
    return points;
}

void ExpectPath(const std::vector<std::pair<double, double>>& actual,
                const std::vector<std::pair<double, double>>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].first, expected[i].first, 0.005) << "point " << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 0.005) << "point " << i;
    }
}

// The calls of the first levels: clear, scale, then for each of the three sides a point at its
// first vertex followed by the side's 4^level lines. The path is read off the first lines drawn.
TEST(KochCurve, FirstLevelsDrawEachSideFromAPointAtItsFirstVertex)
{
    struct LevelCase {
        int level;
        std::vector<std::pair<double, double>> path;
    };
    const LevelCase cases[] = {
        // The bare triangle, all three sides.
        {0, {{320.00, 0.00}, {146.79, 300.00}, {493.20, 300.00}, {320.00, 0.00}}},
        // The first side with its bump outward.
        {1, {{320.00, 0.00}, {262.84, 99.00}, {146.82, 100.01}, {205.68, 198.00}, {146.79, 300.00}}},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level);
        RecordingCanvas canvas;
        KochCurve koch;
        koch.Draw(canvas, KochParams{c.level});

        const std::size_t perSide = std::size_t{1} << (2 * c.level);
        ASSERT_EQ(canvas.calls.size(), 2 + 3 * (1 + perSide));
        EXPECT_EQ(canvas.calls[0].op, Op::Clear);
        EXPECT_EQ(canvas.calls[1], (Call{Op::SetScale, {120, 400, 520, 0}}));
        const std::vector<Call> lines = canvas.OfKind(Op::DrawLine);
        ExpectPath(PathPoints({lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(c.path.size() - 1)}), c.path);
        for (std::size_t side = 0; side < 3; ++side) {
            const Call& point = canvas.calls[2 + side * (1 + perSide)];
            const Call& firstLine = canvas.calls[3 + side * (1 + perSide)];
            EXPECT_EQ(point.op, Op::PlotPoint);
            EXPECT_EQ(firstLine, lines[side * perSide]);
            EXPECT_EQ(point.args[0], firstLine.args[0]);
            EXPECT_EQ(point.args[1], firstLine.args[1]);
        }
    }
}

TEST(KochCurve, LevelFourDrawsSevenHundredSixtyEightBlackLinesInsideTheArea)
{
    RecordingCanvas canvas;
    KochCurve koch;
    koch.Draw(canvas, KochParams{4});

    const std::vector<Call> lines = canvas.OfKind(Op::DrawLine);
    ASSERT_EQ(lines.size(), 768u);
    EXPECT_EQ(canvas.OfKind(Op::PlotPoint).size(), 3u);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Call& line = lines[i];
        EXPECT_EQ(line.colour, PaletteColour(0));
        minX = std::min({minX, line.args[0], line.args[2]});
        maxX = std::max({maxX, line.args[0], line.args[2]});
        minY = std::min({minY, line.args[1], line.args[3]});
        maxY = std::max({maxY, line.args[1], line.args[3]});
        if (i > 0) { // one unbroken snowflake outline
            EXPECT_NEAR(line.args[0], lines[i - 1].args[2], 1e-3) << "line " << i;
            EXPECT_NEAR(line.args[1], lines[i - 1].args[3], 1e-3) << "line " << i;
        }
    }
    EXPECT_NEAR(minX, 146.8, 0.1);
    EXPECT_NEAR(maxX, 493.8, 0.1);
    EXPECT_NEAR(minY, 0.0, 0.01);
    EXPECT_NEAR(maxY, 399.97, 0.01);
}

TEST(KochCurve, LevelTenWalksThreeTimesFourToTheTenthLeavesInTheLastRows)
{
    KochCurve koch;
    std::int64_t sides = 0;
    std::int64_t leaves = 0;
    koch.Walk(
        10, [&](double, double) { ++sides; }, [&](double, double, double, double) { ++leaves; });
    EXPECT_EQ(sides, 3);
    EXPECT_EQ(leaves, 3 * (std::int64_t{1} << 20));
    for (int row = 0; row <= KochMaxLevel + 1; ++row)
        EXPECT_EQ(koch.ChildCount(row), 0) << "row " << row;

    // A level the option buttons cannot give is clamped to the tables.
    RecordingCanvas negative;
    koch.Draw(negative, KochParams{-1});
    EXPECT_EQ(negative.OfKind(Op::DrawLine).size(), 3u);
}

} // namespace
} // namespace morvanes
