/*
 * Tests that the dragon curve is drawn as one connected path. The parameterised test checks the
 * calls recorded from Draw against hand-worked vertices for levels 0 to 3. A level-13 walk checks
 * that pieces join end to end with equal lengths and right-angle turns. A level-10 draw checks the
 * call counts, and DragonWalkLevel is checked on edge values to see how a typed level is clamped
 * and truncated.
 */
#include "core/subdivision/DragonCurve.h"

#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

namespace morvanes {
namespace {

using testing::Call;
using testing::Op;
using testing::RecordingCanvas;

// The expected path of one level: its vertices in order from the start point, 2^level + 1 of them.
struct PathCase {
    int level;
    std::vector<std::pair<double, double>> points;
};

// Lets gtest label each instance by its level rather than printing the raw struct.
void PrintTo(const PathCase& c, std::ostream* out) { *out << "level " << c.level; }

class DragonPath : public ::testing::TestWithParam<PathCase> { };

// One plotted start point, then one DrawLineTo per piece: the path as the surface sees it.
TEST_P(DragonPath, FollowsTheFoldsOfItsLevel)
{
    const PathCase& c = GetParam();
    RecordingCanvas canvas;
    DragonCurve dragon;
    dragon.Draw(canvas, DragonParams{static_cast<double>(c.level)});

    // Clear and SetScale come first, then one call per point: the PlotPoint at the start and one
    // DrawLineTo for each of the 2^level pieces. Level 2, for example, has 5 points and so 7
    // calls.
    ASSERT_EQ(canvas.calls.size(), c.points.size() + 2);
    EXPECT_EQ(canvas.calls[0].op, Op::Clear);
    EXPECT_EQ(canvas.calls[1], (Call{Op::SetScale, {40, 400, 440, 0}}));
    EXPECT_EQ(canvas.calls[2], (Call{Op::PlotPoint, {100, 250}, PaletteColour(0)}));
    // Point 0 is the plotted start already checked above, so point i is recorded call i + 2.
    for (std::size_t i = 1; i < c.points.size(); ++i) {
        const Call& call = canvas.calls[i + 2];
        EXPECT_EQ(call.op, Op::DrawLineTo) << "piece " << i;
        EXPECT_EQ(call.colour, PaletteColour(0));
        EXPECT_NEAR(call.args[0], c.points[i].first, 1e-4) << "point " << i;
        EXPECT_NEAR(call.args[1], c.points[i].second, 1e-4) << "point " << i;
    }
}

// Level 1 folds the segment (100, 250)–(350, 250) about its midpoint (225, 250) by half its
// length, 125, giving the corner (225, 125). Each piece is then 250 / √2 ≈ 176.78 long.
INSTANTIATE_TEST_SUITE_P(FirstLevels, DragonPath,
                         ::testing::Values(PathCase{0, {{100, 250}, {350, 250}}},
                                           PathCase{1, {{100, 250}, {225, 125}, {350, 250}}},
                                           PathCase{2, {{100, 250}, {225, 250}, {225, 125}, {350, 125}, {350, 250}}},
                                           PathCase{3,
                                                    {{100, 250},
                                                     {162.5, 312.5},
                                                     {225, 250},
                                                     {162.5, 187.5},
                                                     {225, 125},
                                                     {287.5, 187.5},
                                                     {350, 125},
                                                     {412.5, 187.5},
                                                     {350, 250}}}),
                         [](const auto& test) { return "Level" + std::to_string(test.param.level); });

// At a deeper level the pieces still join end to end, all of one length, turning by a right angle
// at every joint, from (100, 250) back to (350, 250).
TEST(DragonCurve, PiecesJoinIntoOneRightAngledPath)
{
    constexpr int Level = 13;
    // Each level shortens pieces by √2, so level 13 gives 250 / 2^6.5 ≈ 2.76.
    const double length = 250 / std::pow(std::sqrt(2.0), Level);
    DragonCurve dragon;
    std::vector<std::pair<double, double>> starts;
    std::vector<double> piece; // x1, y1, x2, y2 of every piece in turn
    dragon.Walk(
        Level, [&](double x, double y) { starts.emplace_back(x, y); },
        [&](double x1, double y1, double x2, double y2) {
            piece.insert(piece.end(), {x1, y1, x2, y2});
        });

    ASSERT_EQ(starts.size(), 1u);
    // Four coordinates are stored per piece and there are 2^13 pieces.
    ASSERT_EQ(piece.size(), 4u << Level);
    // The start must match exactly, while the far end is only checked within rounding because the
    // walk computes it through many folds.
    EXPECT_EQ(piece[0], 100);
    EXPECT_EQ(piece[1], 250);
    EXPECT_NEAR(piece[piece.size() - 2], 350, 1e-9);
    EXPECT_NEAR(piece[piece.size() - 1], 250, 1e-9);
    for (std::size_t i = 0; i < piece.size(); i += 4) {
        const double dx = piece[i + 2] - piece[i];
        const double dy = piece[i + 3] - piece[i + 1];
        ASSERT_NEAR(std::hypot(dx, dy), length, 1e-9) << "piece " << i / 4;
        if (i == 0)
            continue;
        // The start of piece i must equal the end of piece i − 1, whose end coordinates sit at i −
        // 2 and i − 1.
        ASSERT_NEAR(piece[i], piece[i - 2], 1e-9) << "piece " << i / 4;
        ASSERT_NEAR(piece[i + 1], piece[i - 1], 1e-9) << "piece " << i / 4;
        const double previousDx = piece[i - 2] - piece[i - 4];
        const double previousDy = piece[i - 1] - piece[i - 3];
        // A zero dot product between this piece's direction and the previous one's means the path
        // turns by a right angle.
        ASSERT_NEAR(dx * previousDx + dy * previousDy, 0, 1e-9) << "piece " << i / 4;
    }
}

TEST(DragonCurve, OnTheCanvasOnePointIsFollowedOnlyByLinesFromTheCurrentPoint)
{
    RecordingCanvas canvas;
    DragonCurve dragon;
    dragon.Draw(canvas, DragonParams{10});

    // Level 10 yields Clear, SetScale and one PlotPoint, then 2^10 = 1024 DrawLineTo calls. The
    // last of them lands exactly on (350, 250).
    ASSERT_EQ(canvas.calls.size(), 3u + 1024u);
    EXPECT_EQ(canvas.OfKind(Op::PlotPoint).size(), 1u);
    EXPECT_EQ(canvas.OfKind(Op::DrawLineTo).size(), 1024u);
    EXPECT_EQ(canvas.calls.back().args[0], 350);
    EXPECT_EQ(canvas.calls.back().args[1], 250);
}

TEST(DragonCurve, TypedLevelBecomesAWholeLevelTheTablesHold)
{
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double Inf = std::numeric_limits<double>::infinity();
    // Fractions truncate (2.7 gives 2), negatives, NaN and −∞ give 0, and anything from 100 up,
    // including +∞, gives 100.
    const std::vector<std::pair<double, int>> cases = {{0, 0},       {3, 3},       {2.7, 2},  {0.99, 0},  {-0.5, 0},
                                                       {-7, 0},      {NaN, 0},     {-Inf, 0}, {99.9, 99}, {100, 100},
                                                       {100.5, 100}, {1e300, 100}, {Inf, 100}};
    for (const auto& [typed, level] : cases)
        EXPECT_EQ(DragonWalkLevel(typed), level) << "typed " << typed;
}

} // namespace
} // namespace morvanes
