// Tests of the board rules: group order, the eater, falls, the shift, the move check and the end of a move.
#include "rules/board.h"
#include "tests/rules/board_text.h"

#include <gtest/gtest.h>

namespace porcamo::rules {
namespace {

using test::boardOf;
using test::full;
using test::picture;

TEST(Group, VisitsRightLeftUpDownBreadthFirst) {
    // A plus of 1s around (1,1) with a tail at (3,1): the centre, then its right, left, up and down
    // neighbours, then the tail found from the right neighbour.
    const Board b = boardOf({
        "010......",
        "1111.....",
        "010......",
    });
    EXPECT_EQ(findGroup(b, 1, 1), (std::vector<Cell>{{1, 1}, {2, 1}, {0, 1}, {1, 2}, {1, 0}, {3, 1}}));
    // A run of three tapped at its left end: the tapped piece, then rightwards.
    const Board run = boardOf({"222C....."});
    EXPECT_EQ(findGroup(run, 0, 0), (std::vector<Cell>{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_TRUE(findGroup(run, 5, 0).empty());
    EXPECT_TRUE(findGroup(run, 0, 4).empty());
}

TEST(Eater, IsTheFirstCatOfTheLastEntryThatHasOne) {
    struct Case {
        std::vector<std::string> rows;
        Cell tap;
        Cell eater;
    };
    const Case cases[] = {
        // Cats on both sides of a pair: the last entry's cat eats.
        {{"C11C....."}, {1, 0}, {3, 0}},
        {{"C11C....."}, {2, 0}, {0, 0}},
        // The last entry (1,1) with cats on several sides: right before left before up.
        {{".C.", "C1C", ".1."}, {1, 0}, {2, 1}},
        {{".C.", "C1.", ".1."}, {1, 0}, {0, 1}},
        // The first entry's cat (0,0) is replaced by the last entry's.
        {{".C.", ".1.", "C1."}, {1, 0}, {1, 2}},
        // The last entry's cat below beats the first entry's cat above.
        {{"C..", "11.", ".C."}, {0, 1}, {1, 0}},
    };
    for (const Case& c : cases) {
        const Board b = boardOf(c.rows);
        const auto eat = findEat(b, c.tap.x, c.tap.y);
        ASSERT_TRUE(eat) << c.rows.front();
        EXPECT_EQ(eat->eater, c.eater) << c.rows.front() << " tapped at " << c.tap.x << "," << c.tap.y;
    }
}

TEST(Eat, TapsThatDoNothing) {
    const Board b = boardOf({
        "CC.......",
        "12.......",
        "000000000",
        "000000000",
        "000000000",
        "100000000",
    });
    EXPECT_FALSE(findEat(b, 0, 4)) << "a lone piece beside a cat";
    EXPECT_FALSE(findEat(b, 5, 2)) << "a group of 35 far from every cat";
    EXPECT_FALSE(findEat(b, 0, 5)) << "a cat";
    EXPECT_FALSE(findEat(b, 1, 5)) << "the other cat of a pair";
    EXPECT_FALSE(findEat(b, 4, 5)) << "an empty cell";
}

TEST(Fall, ClosesEachColumnFromItsLowestEmptiedCell) {
    // Column 0: a vertical three eaten from the middle; column 2: two cells apart, the cat among the
    // pieces above falls with them; column 1 is untouched.
    Board b = boardOf({
        "3........",
        "2.C......",
        "1.2......",
        "1.1......",
        "1.1......",
        "032......",
    });
    removeCells(b, {{0, 1}, {0, 2}, {0, 3}, {2, 1}, {2, 3}});
    std::vector<FallMove> moves;
    // Given unsorted: the fall sorts by tag.
    EXPECT_EQ(fall(b, {{2, 3}, {0, 2}, {2, 1}, {0, 3}, {0, 1}}, &moves), 4);
    EXPECT_EQ(moves, (std::vector<FallMove>{{0, 4, 1, 2}, {0, 5, 2, 3}, {2, 2, 1, 1}, {2, 4, 2, kCat}}));
    EXPECT_EQ(picture(b), full({
                              "3.C......",
                              "2.1......",
                              "032......",
                          }));
}

TEST(Fall, TopRowEatenMovesNothing) {
    Board b = boardOf({"11C......", "222222222"});
    removeCells(b, {{0, 1}, {1, 1}});
    std::vector<FallMove> moves;
    EXPECT_EQ(fall(b, {{0, 1}, {1, 1}}, &moves), 0);
    EXPECT_TRUE(moves.empty());
}

TEST(CatCheck, BottomRowCatsInColumnOrderLeaveTheirCells) {
    Board b = boardOf({"..C......", "C.1....C."});
    EXPECT_EQ(catsInBottomRow(b), (std::vector<int>{0, 7}));
    EXPECT_EQ(escapeCats(b), (std::vector<Cell>{{0, 0}, {7, 0}}));
    EXPECT_EQ(picture(b), full({"..C......", "..1......"}));
}

TEST(Shift, ColumnsMoveLeftByTheEmptyColumnsTheyHadToTheirLeft) {
    struct Case {
        std::vector<std::string> before, after;
        int moved;
    };
    const Case cases[] = {
        {{"0...2....", "01..23401"}, {"0.2......", "0123401.."}, 6},  // columns 2 and 3 empty
        {{"...3.....", ".1.2.3..4"}, {".3.......", "1234....."}, 5},  // columns 0, 2, 4, 6 and 7 empty
        {{"11111111.", "11111111."}, {"11111111.", "11111111."}, 0},  // only column 8 empty
        {{"........."}, {"........."}, 0},                            // an empty board
    };
    for (const Case& c : cases) {
        Board b = boardOf(c.before);
        EXPECT_EQ(shiftColumns(b), c.moved) << c.before.back();
        EXPECT_EQ(picture(b), full(c.after)) << c.before.back();
    }
    Board b = boardOf({"0...2....", "01..23401"});
    std::vector<ShiftMove> moves;
    shiftColumns(b, &moves);
    EXPECT_EQ(moves, (std::vector<ShiftMove>{
                         {4, 2, 0, 2}, {4, 2, 1, 2}, {5, 3, 0, 3}, {6, 4, 0, 4}, {7, 5, 0, 0}, {8, 6, 0, 1}}));
}

TEST(MoveCheck, TrueExactlyWhenACatHasAGroupBeside) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        bool expected;
    };
    const Case cases[] = {
        {"singles of other kinds around every cat", {"1C2C3", "23132"}, false},
        {"a cat above one piece of a sideways three", {".C.", "111"}, true},
        {"a cat with only empty cells and the edge", {"C........", ".11......"}, false},
        {"two cats side by side", {"CC.", "12."}, false},
        {"a cat that landed in the bottom row still counts", {"C11"}, true},
        {"no cat", {"111"}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(chkDelBlocks(boardOf(c.rows)), c.expected) << c.what;
}

TEST(EndOfMove, ClearComesBeforeMovesUsedUpBeforeNoMoveLeft) {
    const Board stuck = boardOf({"1C2", "213"});
    const Board open = boardOf({".C.", "111"});
    EXPECT_EQ(judgeMove(stuck, 2, 2, 0), MoveEnd::Cleared);
    EXPECT_EQ(judgeMove(open, 1, 2, 0), MoveEnd::MovesUsedUp);
    EXPECT_EQ(judgeMove(stuck, 1, 2, 0), MoveEnd::MovesUsedUp);
    EXPECT_EQ(judgeMove(stuck, 1, 2, 3), MoveEnd::NoMoveLeft);
    EXPECT_EQ(judgeMove(open, 1, 2, 3), MoveEnd::Playing);
    EXPECT_EQ(notClearReason(MoveEnd::MovesUsedUp), 2);
    EXPECT_EQ(notClearReason(MoveEnd::NoMoveLeft), 1);
    EXPECT_EQ(notClearReason(MoveEnd::Cleared), 0);
}

TEST(Stars, RatingBounds) {
    const std::pair<int, int> cases[] = {{0, 3}, {1, 2}, {5, 2}, {6, 1}, {76, 1}};
    for (auto [pieces, stars] : cases) EXPECT_EQ(starRating(pieces), stars) << pieces << " pieces left";
}

}  // namespace
}  // namespace porcamo::rules
