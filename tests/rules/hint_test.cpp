// Tests of the hint's search: following hints wins with the best stars a fresh search gives, the stars decide
// between wins, a position is called lost only when it is, and a search spread over slices answers as one run
// through would.
#include "solver/hint.h"
#include "levels/level_data.h"
#include "rules/move.h"
#include "tests/rules/board_text.h"
#include "tests/rules/winning_sequences.h"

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

TEST(Hint, FollowingHintsInOneSittingWinsEveryLevelWithTheStarsOfAFreshSearchAtEachMove) {
    // Fresh at each move: every position a hint leads to is one the search can still win from. One search
    // kept throughout must do as well: a line remembered from an earlier position is no excuse for fewer stars.
    int fresh = 0, kept = 0;
    for (int level = 1; level <= levels::kLevelCount; ++level) {
        const rules::Play alone = followHints(level, false);
        const rules::Play sitting = followHints(level, true);
        EXPECT_EQ(alone.end, MoveEnd::Cleared) << "level " << level;
        EXPECT_EQ(sitting.end, MoveEnd::Cleared) << "level " << level;
        EXPECT_GE(sitting.stars(), alone.stars()) << "level " << level;
        fresh += alone.stars();
        kept += sitting.stars();
    }
    RecordProperty("stars_fresh", fresh);
    RecordProperty("stars_one_sitting", kept);
}

TEST(Hint, EveryPositionOnTheCommittedWinningLinesIsToldAWin) {
    // Each of these positions has a win (the rest of its line): the hint must find one, never call it lost.
    const auto wins = test::readWinningSequences<Tap>(PORCAMO_WINNING_SEQUENCES);
    ASSERT_EQ(wins.size(), static_cast<std::size_t>(levels::kLevelCount));
    for (const auto& [level, taps] : wins) {
        rules::Play play = rules::Play::start(levels::startBoard(level - 1), levels::moveLimit(level - 1));
        for (const Tap& tap : taps) {
            if (play.end != MoveEnd::Playing) break;
            HintSearch search;
            search.start(play.board, play.movesLeft);
            search.runToAnswer();
            ASSERT_TRUE(search.answer()) << "level " << level;
            EXPECT_TRUE(search.answer()->winnable) << "level " << level << " with " << play.movesLeft << " moves left";
            play.tap(tap.x, tap.y);
        }
    }
}

TEST(Hint, OneSittingFromTheseStartsReachesTheseStars) {
    // The hint is asked at every position of the sitting; the player's own taps come first, then its moves.
    // Level 100 after its top-left tap is won by a line no beam finds: only the full search sees it. The other
    // levels' first lines have fewer stars than a search from a later position of them finds.
    struct Case {
        int level;
        std::vector<Tap> ownTaps;
        int stars;
    };
    const Case cases[] = {
        {100, {{0, 8}}, 3}, {39, {}, 3}, {48, {}, 3}, {60, {}, 3}, {68, {}, 3}, {81, {}, 3}, {82, {}, 3}, {86, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        rules::Play play = rules::Play::start(levels::startBoard(c.level - 1), levels::moveLimit(c.level - 1));
        HintSearch search;
        for (std::size_t move = 0; play.end == MoveEnd::Playing; ++move) {
            search.start(play.board, play.movesLeft);
            search.runToAnswer();
            ASSERT_TRUE(search.answer() && search.answer()->winnable) << play.movesLeft << " moves left";
            const Tap tap = move < c.ownTaps.size() ? c.ownTaps[move] : search.answer()->tap();
            ASSERT_TRUE(play.tap(tap.x, tap.y));
        }
        EXPECT_EQ(play.end, MoveEnd::Cleared);
        EXPECT_EQ(play.stars(), c.stars);
    }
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
    // Asked again where it was last answered: the same line at once, whatever its stars.
    const rules::Board start = levels::startBoard(47);
    HintSearch search;
    search.start(start, levels::moveLimit(47));
    search.runToAnswer();
    ASSERT_TRUE(search.answer() && search.answer()->stars < 3) << "level 48's first line should not be its best";
    const std::vector<Tap> line = search.answer()->line;
    search.start(start, levels::moveLimit(47));
    EXPECT_FALSE(search.busy());
    ASSERT_TRUE(search.answer());
    EXPECT_EQ(search.answer()->line, line);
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

TEST(WinProof, ATableTooSmallToRememberAnythingCostsTimeNotTheAnswer) {
    struct Case {
        const char* what;
        rules::Board board;
        int movesLeft;
        bool wins;
    };
    // Level 40 is won in eight moves at the fewest; with seven, the proof meets positions again and again.
    const Case cases[] = {
        {"one move where the win takes two", boardOf({"C1.......", "010......"}), 1, false},
        {"the same with two moves", boardOf({"C1.......", "010......"}), 2, true},
        {"level 40 in seven moves", levels::startBoard(39), 7, false},
        {"level 40 in eight moves", levels::startBoard(39), 8, true},
        {"level 40 in its limit", levels::startBoard(39), levels::moveLimit(39), true},
    };
    for (const Case& c : cases) {
        WinProofSearch full(c.board, c.movesLeft);
        WinProofSearch tiny(c.board, c.movesLeft, 2);
        full.run();
        tiny.run();
        ASSERT_TRUE(full.finished() && tiny.finished()) << c.what;
        EXPECT_EQ(!full.taps().empty(), c.wins) << c.what;
        EXPECT_EQ(!tiny.taps().empty(), c.wins) << c.what;
        EXPECT_GE(tiny.states(), full.states()) << c.what;
        if (!c.wins) continue;
        for (const WinProofSearch* s : {&full, &tiny})
            EXPECT_EQ(replay(c.board, c.movesLeft, s->taps()).end, MoveEnd::Cleared) << c.what;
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
