// Tests of whole moves: the phases in order, cats that land without escaping, the counters of a level in play.
#include "rules/move.h"
#include "tests/rules/board_text.h"

#include <gtest/gtest.h>

namespace porcamo::rules {
namespace {

using test::boardOf;
using test::full;
using test::picture;

TEST(WholeMove, EatFallEscapeSecondFallShiftInOrder) {
    Board b = boardOf({
        "3........",
        "C........",
        "1........",
        "112......",
    });
    MoveTrace trace;
    const auto summary = playTap(b, 0, 0, 4, &trace);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->eaten, 3);
    EXPECT_EQ(summary->catsFreed, 1);
    EXPECT_EQ(summary->end, MoveEnd::Cleared);
    // The tapped piece comes first, then its right neighbour, then the one above. The last entry,
    // (0,1), has the cat directly over it, which makes (0,2) the eater.
    EXPECT_EQ(trace.eat.group, (std::vector<Cell>{{0, 0}, {1, 0}, {0, 1}}));
    EXPECT_EQ(trace.eat.eater, (Cell{0, 2}));
    EXPECT_EQ(trace.eatenKind, 1);
    // Rows 0 and 1 of column 0 are emptied, so everything above drops by two: the cat from row 2
    // to the exit, the 3 from row 3 to row 1.
    EXPECT_EQ(trace.firstFall, (std::vector<FallMove>{{0, 2, 0, kCat}, {0, 3, 1, 3}}));
    ASSERT_EQ(trace.checks.size(), 1U);
    EXPECT_EQ(trace.checks[0].escapedColumns, (std::vector<int>{0}));
    // The escape empties (0,0), and the 3 drops one more row. This second fall belongs to the
    // check, not to firstFall.
    EXPECT_EQ(trace.checks[0].fall, (std::vector<FallMove>{{0, 1, 0, 3}}));
    // Column 1 lost its only piece to the eat, so the 2 slides from column 2 to column 1. Column 0
    // still holds the 3 and stays put.
    EXPECT_EQ(trace.checks[0].shift, (std::vector<ShiftMove>{{2, 1, 0, 2}}));
    EXPECT_EQ(trace.checks[0].catsFreed, 1);
    EXPECT_EQ(trace.end, MoveEnd::Cleared);
    EXPECT_EQ(picture(b), full({"32......."}));
}

TEST(WholeMove, TapNotTakenLeavesTheBoard) {
    Board b = boardOf({"CC.", "12."});
    const Board before = b;
    EXPECT_FALSE(playTap(b, 0, 1, 4)) << "a cat of a pair is never eaten";
    EXPECT_FALSE(playTap(b, 0, 0, 4)) << "a lone piece";
    // A refused tap must return before anything is removed from the board.
    EXPECT_EQ(b, before);
}

TEST(Play, CatLandingInTheSecondFallEscapesOnlyAfterTheNextTap) {
    const Board start = boardOf({
        "C........",
        "C........",
        "1........",
        "122......",
    });
    Play play = Play::start(start, 2);
    EXPECT_EQ(play.catCount, 2);
    // Cats count as pieces here: two 1s, two 2s and two cats.
    EXPECT_EQ(play.piecesLeft, 6);
    // Both cats drop by two, to rows 0 and 1. The lower one escapes, and the second fall brings
    // the other to row 0 after the escape was already done. The 2s beside it keep the level in
    // play.
    ASSERT_TRUE(play.tap(0, 0));
    EXPECT_EQ(play.catsFreed, 1);
    EXPECT_EQ(play.board.at(0, 0), kCat) << "the upper cat lands in the bottom row and stays";
    EXPECT_EQ(play.end, MoveEnd::Playing);
    EXPECT_EQ(play.movesLeft, 1);
    // The last move frees the last cat: a clear, not moves used up; nothing is left, three stars. Its trace
    // counts on from the cat the level freed before it.
    MoveTrace trace;
    ASSERT_TRUE(play.tap(1, 0, &trace));
    EXPECT_EQ(trace.eatenKind, 2);
    EXPECT_EQ(trace.catsFreedBefore, 1);
    ASSERT_EQ(trace.checks.size(), 1U);
    // The running count covers the whole level: one cat freed before this tap plus one in this
    // check.
    EXPECT_EQ(trace.checks[0].catsFreed, 2);
    EXPECT_EQ(play.catsFreed, 2);
    EXPECT_EQ(play.movesLeft, 0);
    EXPECT_EQ(play.end, MoveEnd::Cleared);
    EXPECT_EQ(play.piecesLeft, 0);
    EXPECT_EQ(play.stars(), 3);
    EXPECT_FALSE(play.tap(0, 0)) << "no tap after the end";
}

// A move that would end the level not cleared lets a cat standing on the exit walk off first, in a check of
// its own, and is judged again after it.
struct LastEscapeCase {
    const char* what;
    std::vector<std::string> board;
    // A limit of 1 makes the tap the last move; a larger one leaves only the lack of a group to
    // end the level.
    int moveLimit;
    Cell tap;
    MoveEnd end;
    int catsFreed;
    // {{0}, {0}} means two checks that each freed a cat from column 0, while {{}} is a single
    // check that freed none.
    std::vector<std::vector<int>> escapes;  // escaped columns of each cat check
    std::vector<std::string> after;
};

TEST(Play, ACatOnTheExitEscapesBeforeTheLevelIsLost) {
    const LastEscapeCase cases[] = {
        {"the last cat lands on the exit in the last move: cleared",
         {"C........", "C........", "1........", "122......"},
         1,
         {0, 0},
         MoveEnd::Cleared,
         2,
         {{0}, {0}},
         {"22......."}},
        {"the last cat lands on the exit with no group left: cleared",
         {"C........", "C........", "1........", "113......"},
         5,
         {0, 0},
         MoveEnd::Cleared,
         2,
         {{0}, {0}},
         {"3........"}},
        {"another cat remains: judged after the escape, still no move",
         {"C.......C", "C.......1", "1.......2", "113.....4"},
         5,
         {0, 0},
         MoveEnd::NoMoveLeft,
         2,
         {{0}, {0}},
         {".C.......", ".1.......", ".2.......", "34......."}},
        {"the moves are used up with no cat on the exit: lost at once",
         {"C........", "11.......", "23......."},
         1,
         {0, 1},
         MoveEnd::MovesUsedUp,
         0,
         {{}},
         {"C........", "23......."}},
    };
    for (const LastEscapeCase& c : cases) {
        Play play = Play::start(boardOf(c.board), c.moveLimit);
        MoveTrace trace;
        ASSERT_TRUE(play.tap(c.tap.x, c.tap.y, &trace)) << c.what;
        EXPECT_EQ(play.end, c.end) << c.what;
        EXPECT_EQ(trace.end, c.end) << c.what;
        EXPECT_EQ(play.catsFreed, c.catsFreed) << c.what;
        std::vector<std::vector<int>> escapes;
        for (const CatCheck& check : trace.checks) escapes.push_back(check.escapedColumns);
        EXPECT_EQ(escapes, c.escapes) << c.what;
        // Each play starts with no cat freed, so the last check's running count must equal the
        // play's total.
        EXPECT_EQ(trace.checks.back().catsFreed, c.catsFreed) << c.what << ": the running count";
        EXPECT_EQ(picture(play.board), full(c.after)) << c.what;
        // The stored counter must match a fresh count of the board, including after the extra
        // check.
        EXPECT_EQ(play.piecesLeft, countPieces(play.board)) << c.what;
    }
}

TEST(Play, OnlyACatPairLeftIsNoMove) {
    Play play = Play::start(boardOf({"CC.......", "11.......", "23......."}), 5);
    EXPECT_FALSE(play.tap(0, 2)) << "a tap on a cat does nothing";
    EXPECT_EQ(play.movesLeft, 5);
    // The pair drops onto the 2 and the 3. Each cat then touches only the other cat and a lone
    // piece, so the level ends with four moves unused.
    ASSERT_TRUE(play.tap(0, 1));
    EXPECT_EQ(picture(play.board), full({"CC.......", "23......."}));
    EXPECT_EQ(play.end, MoveEnd::NoMoveLeft);
    EXPECT_EQ(notClearReason(play.end), 1);
}

TEST(EdibleGroups, EachGroupOnceTappedAtItsFirstCellInScanOrder) {
    const Board b = boardOf({
        "C11C.C...",
        "22033C1..",
    });
    // The lone 1 at (6,0) touches a cat but is no group, which leaves three.
    const std::vector<Eat> eats = edibleGroups(b);
    ASSERT_EQ(eats.size(), 3U);
    EXPECT_EQ(eats[0].group.front(), (Cell{0, 0}));
    EXPECT_EQ(eats[0].eater, (Cell{0, 1}));
    // The scan goes up each column before moving right: (1,1) comes before (3,0), though a
    // row-by-row scan would meet (3,0) first.
    EXPECT_EQ(eats[1].group.front(), (Cell{1, 1}));
    EXPECT_EQ(eats[2].group.front(), (Cell{3, 0}));
    for (const Eat& eat : eats) {
        // The tapped cell decides the eater: the 1s tapped at (1,1) go to the cat at (3,1), but
        // tapped at (2,1) to the one at (0,1). Tapping the group's first cell must therefore
        // reproduce the same order and eater.
        const auto again = findEat(b, eat.group.front().x, eat.group.front().y);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->group, eat.group);
        EXPECT_EQ(again->eater, eat.eater);
    }
}

}  // namespace
}  // namespace porcamo::rules
