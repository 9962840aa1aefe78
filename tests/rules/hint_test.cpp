// Tests of the hint's search: following hints wins, the stars decide between wins, a lost position is told,
// and a search spread over slices answers as one run through would.
#include "solver/hint.h"
#include "levels/level_data.h"
#include "rules/move.h"
#include "tests/rules/board_text.h"

#include <gtest/gtest.h>

namespace porcamo::solver {
namespace {

using rules::MoveEnd;
using rules::test::boardOf;

// Plays a level by hints alone; each hint from a fresh search unless `remember` keeps one search throughout.
rules::Play followHints(int level, bool remember) {
    rules::Play play = rules::Play::start(levels::startBoard(level - 1), levels::moveLimit(level - 1));
    HintSearch kept;
    while (play.end == MoveEnd::Playing) {
        HintSearch fresh;
        HintSearch& search = remember ? kept : fresh;
        search.start(play.board, play.movesLeft);
        search.runToAnswer();
        const auto& answer = search.answer();
        if (!answer || !answer->winnable) {
            ADD_FAILURE() << "level " << level << ": no hint with " << play.movesLeft << " moves left";
            break;
        }
        if (!play.tap(answer->tap().x, answer->tap().y)) {
            ADD_FAILURE() << "level " << level << ": the hinted tap is not taken";
            break;
        }
    }
    return play;
}

TEST(Hint, FollowingHintsWinsEveryLevel) {
    // A fresh search at each move: every position a hint leads to is one the search can still win from.
    for (int level = 1; level <= levels::kLevelCount; ++level)
        EXPECT_EQ(followHints(level, false).end, MoveEnd::Cleared) << "level " << level;
}

TEST(Hint, FollowingTheRememberedLineAnswersAtOnceAndKeepsItsStars) {
    for (int level : {1, 37, 100}) {
        rules::Play play = rules::Play::start(levels::startBoard(level - 1), levels::moveLimit(level - 1));
        HintSearch search;
        search.start(play.board, play.movesLeft);
        search.runToAnswer();
        ASSERT_TRUE(search.answer() && search.answer()->winnable);
        const int stars = search.answer()->stars;
        play.tap(search.answer()->tap().x, search.answer()->tap().y);
        while (play.end == MoveEnd::Playing) {
            search.start(play.board, play.movesLeft);
            ASSERT_FALSE(search.busy()) << "level " << level << ": the rest of the line should answer at once";
            ASSERT_TRUE(search.answer() && search.answer()->winnable);
            play.tap(search.answer()->tap().x, search.answer()->tap().y);
        }
        EXPECT_EQ(play.end, MoveEnd::Cleared);
        EXPECT_EQ(play.stars(), stars) << "level " << level;
    }
}

TEST(Hint, PrefersTheLineWithMoreStarsWhenTheMovesAllowIt) {
    // The cat needs the 1s and then the 2s gone; the 3s beside it go only if a move is spared for them.
    const rules::Board board = boardOf({
        "C33......",
        "11.......",
        "22.......",
    });
    struct Case {
        int movesLeft;
        Tap tap;
        int stars;
    };
    for (const Case c : {Case{3, {1, 2}, 3}, Case{2, {0, 1}, 2}}) {
        HintSearch search;
        search.start(board, c.movesLeft);
        search.runToAnswer();
        ASSERT_TRUE(search.answer() && search.answer()->winnable) << c.movesLeft << " moves";
        EXPECT_EQ(search.answer()->tap(), c.tap) << c.movesLeft << " moves";
        EXPECT_EQ(search.answer()->stars, c.stars) << c.movesLeft << " moves";
    }
}

TEST(Hint, TellsAPositionWithNoWinLeft) {
    struct Case {
        const char* what;
        rules::Board board;
        int movesLeft;
        bool winsWithOneMore;
    };
    const Case cases[] = {
        {"one move for a cat that needs two", boardOf({"C33......", "11.......", "22......."}), 1, true},
        {"moves left, but no group the cat can eat", boardOf({"C1.......", "23......."}), 5, false},
        // The lower bound allows one move, but the cat's 0 needs the column of 1s gone first: only the full
        // search sees that no single move wins.
        {"one move where the win takes two", boardOf({"C1.......", "010......"}), 1, true},
    };
    for (const Case& c : cases) {
        HintSearch search;
        search.start(c.board, c.movesLeft);
        search.runToAnswer();
        ASSERT_TRUE(search.answer()) << c.what;
        EXPECT_FALSE(search.answer()->winnable) << c.what;
        search.start(c.board, c.movesLeft + 1);
        search.runToAnswer();
        EXPECT_EQ(search.answer()->winnable, c.winsWithOneMore) << c.what << ", one move more";
    }
}

TEST(Hint, ASearchInSlicesAnswersAsOneRunAndCanBeDropped) {
    const rules::Board board = levels::startBoard(99);
    const int moves = levels::moveLimit(99);
    HintSearch whole;
    whole.start(board, moves);
    whole.runToAnswer();
    HintSearch sliced;
    sliced.start(board, moves);
    int slices = 1;
    while (!sliced.step(kHintStatesPerFrame)) ++slices;
    EXPECT_GT(slices, 1) << "level 100's hint should need more than one frame's slice";
    ASSERT_TRUE(sliced.answer() && whole.answer());
    EXPECT_EQ(sliced.answer()->line, whole.answer()->line);
    EXPECT_EQ(sliced.states(), whole.states());

    HintSearch dropped;
    dropped.start(board, moves);
    dropped.step(kHintStatesPerFrame);
    dropped.cancel();
    EXPECT_FALSE(dropped.busy());
    EXPECT_FALSE(dropped.step(kHintStatesPerFrame));
    EXPECT_FALSE(dropped.answer().has_value());
}

}  // namespace
}  // namespace porcamo::solver
