#include "core/subdivision/SubdivisionEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvanes {
namespace {

struct Leaf {
    double x1, y1, x2, y2;
};

// An engine with room for three levels of two children, folding like the dragon: the fold point
// lies right of the parent's direction for an even parent counter, left for an odd one.
class TwoChildWalk : public ::testing::Test {
protected:
    using Engine = SubdivisionEngine<3, 2>;

    void SetUp() override
    {
        right.CoefRe = {0, 0, 0.5, 1};
        right.CoefIm = {0, 0, -0.5, 0};
        left.CoefRe = {0, 0, 0.5, 1};
        left.CoefIm = {0, 0, 0.5, 0};
    }

    std::vector<Leaf> Run(int level, int n = 2)
    {
        std::vector<Leaf> leaves;
        engine.Subdivide(
            0, 0, 4, 0, level, n,
            [&](int parentCount) -> const Engine::Generator& {
                selectorArgs.push_back(parentCount);
                return parentCount % 2 == 0 ? right : left;
            },
            [&](double x1, double y1, double x2, double y2) {
                leaves.push_back({x1, y1, x2, y2});
            });
        return leaves;
    }

    void ExpectCountersClear() const
    {
        for (int row = 0; row <= Engine::MaxLevel + 1; ++row)
            EXPECT_EQ(engine.ChildCount(row), 0) << "row " << row;
    }

    Engine engine;
    Engine::Generator right, left;
    std::vector<int> selectorArgs;
};

// The leaves of the first levels in the order the walk hands them over, and what the selector is
// shown: one call per child placed, with its parent's place among its own siblings (0 for the
// initial segment). (0,0)→(4,0) folds right to (2,-2); at level 2 the first child (place 1, odd)
// folds left, the second (place 2) right.
TEST_F(TwoChildWalk, FirstLevelsHandOverTheirLeavesInCurveOrder)
{
    struct LevelCase {
        int level;
        std::vector<Leaf> leaves;
        std::vector<int> selectorArgs;
    };
    const LevelCase cases[] = {
        {0, {{0, 0, 4, 0}}, {}},                     // the initial segment alone
        {1, {{0, 0, 2, -2}, {2, -2, 4, 0}}, {0, 0}}, // its two children, first child first
        {2, {{0, 0, 2, 0}, {2, 0, 2, -2}, {2, -2, 4, -2}, {4, -2, 4, 0}}, {0, 1, 1, 0, 2, 2}},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level);
        selectorArgs.clear();
        const std::vector<Leaf> leaves = Run(c.level);
        ASSERT_EQ(leaves.size(), c.leaves.size());
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            EXPECT_DOUBLE_EQ(leaves[i].x1, c.leaves[i].x1) << "leaf " << i;
            EXPECT_DOUBLE_EQ(leaves[i].y1, c.leaves[i].y1) << "leaf " << i;
            EXPECT_DOUBLE_EQ(leaves[i].x2, c.leaves[i].x2) << "leaf " << i;
            EXPECT_DOUBLE_EQ(leaves[i].y2, c.leaves[i].y2) << "leaf " << i;
        }
        EXPECT_EQ(selectorArgs, c.selectorArgs);
        ExpectCountersClear();
    }
}

// The settle hook sees each segment above the leaf level as it is placed: its level, its place
// among its siblings and its ends. Settling the first child of the initial segment skips its two
// leaves and the hook's question about its own children.
TEST_F(TwoChildWalk, TheSettleHookIsShownEachSegmentAboveTheLeavesAsANode)
{
    std::vector<SegmentNode> asked;
    std::vector<Leaf> leaves;
    engine.Subdivide(
        0, 0, 4, 0, 2, 2,
        [&](int parentCount) -> const Engine::Generator& { return parentCount % 2 == 0 ? right : left; },
        [&](double x1, double y1, double x2, double y2) {
            leaves.push_back({x1, y1, x2, y2});
        },
        [&](const SegmentNode& node) {
            asked.push_back(node);
            return node.Position == 1;
        });
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Level, 1);
    EXPECT_EQ(asked[0].Position, 1);
    EXPECT_DOUBLE_EQ(asked[0].X1, 0);
    EXPECT_DOUBLE_EQ(asked[0].Y1, 0);
    EXPECT_DOUBLE_EQ(asked[0].X2, 2);
    EXPECT_DOUBLE_EQ(asked[0].Y2, -2);
    EXPECT_EQ(asked[1].Level, 1);
    EXPECT_EQ(asked[1].Position, 2);
    EXPECT_DOUBLE_EQ(asked[1].X1, 2);
    EXPECT_DOUBLE_EQ(asked[1].Y1, -2);
    EXPECT_DOUBLE_EQ(asked[1].X2, 4);
    EXPECT_DOUBLE_EQ(asked[1].Y2, 0);
    // Only the second child's leaves: (2, −2) → (4, −2) → (4, 0).
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_DOUBLE_EQ(leaves[0].x1, 2);
    EXPECT_DOUBLE_EQ(leaves[0].y2, -2);
    EXPECT_DOUBLE_EQ(leaves[1].x2, 4);
    EXPECT_DOUBLE_EQ(leaves[1].y2, 0);
    ExpectCountersClear();
}

TEST_F(TwoChildWalk, ASecondRunRepeatsTheFirstWithoutAReset)
{
    const std::vector<Leaf> first = Run(3);
    const std::vector<int> firstSelector = selectorArgs;
    selectorArgs.clear();
    const std::vector<Leaf> second = Run(3);

    ASSERT_EQ(first.size(), 8u);
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].x1, first[i].x1);
        EXPECT_EQ(second[i].y2, first[i].y2);
    }
    EXPECT_EQ(selectorArgs, firstSelector);
}

// Levels and child counts beyond the tables are clamped, never followed outside them.
TEST_F(TwoChildWalk, OutOfRangeArgumentsStayInsideTheTables)
{
    struct Case {
        int level, n;
        std::size_t leaves;
    };
    for (const Case c :
         {Case{-5, 2, 1}, Case{4, 2, 8}, Case{1000, 2, 8}, Case{2, 9, 4}, Case{2, 0, 1}, Case{2, -3, 1}}) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << ", n " << c.n);
        EXPECT_EQ(Run(c.level, c.n).size(), c.leaves);
        ExpectCountersClear();
    }
}

// Siblings share their parent's start point and the expression for their common end, so the end
// of child m and the start of child m + 1 agree to the bit, whatever the rounding.
TEST(SubdivisionEngine, SiblingsMeetExactlyAndLeavesFollowInCurveOrder)
{
    SubdivisionEngine<5, 3> engine;
    SubdivisionEngine<5, 3>::Generator w;
    w.CoefRe = {0, 0, 0.31, 0.7, 1};
    w.CoefIm = {0, 0, 0.173, -0.21, 0};
    std::vector<Leaf> leaves;
    engine.Subdivide(
        0.1, -3.7, 9.3, 2.9, 5, 3, [&](int) -> const auto& { return w; },
        [&](double x1, double y1, double x2, double y2) {
            leaves.push_back({x1, y1, x2, y2});
        });

    ASSERT_EQ(leaves.size(), 243u);
    EXPECT_EQ(leaves.front().x1, 0.1);
    EXPECT_EQ(leaves.front().y1, -3.7);
    EXPECT_NEAR(leaves.back().x2, 9.3, 1e-12);
    EXPECT_NEAR(leaves.back().y2, 2.9, 1e-12);
    for (std::size_t i = 1; i < leaves.size(); ++i) {
        if (i % 3 != 0) { // leaves i − 1 and i are children of one parent
            EXPECT_EQ(leaves[i].x1, leaves[i - 1].x2) << "leaf " << i;
            EXPECT_EQ(leaves[i].y1, leaves[i - 1].y2) << "leaf " << i;
        } else {
            EXPECT_NEAR(leaves[i].x1, leaves[i - 1].x2, 1e-12) << "leaf " << i;
            EXPECT_NEAR(leaves[i].y1, leaves[i - 1].y2, 1e-12) << "leaf " << i;
        }
    }
}

} // namespace
} // namespace morvanes
