// Tests of the solver, and the proof that every level can be won within its move limit.
#include "levels/level_data.h"
#include "solver/search.h"
#include "tests/rules/board_text.h"
#include "tests/rules/winning_sequences.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace porcamo::solver {
namespace {

using rules::MoveEnd;
using rules::test::boardOf;

TEST(LevelProof, CommittedWinsClearEveryLevelWithinItsLimit) {
    // Replaying the committed wins keeps the published wins in step with the rules and the layouts.
    const auto wins = porcamo::test::readWinningSequences<Tap>(PORCAMO_WINNING_SEQUENCES);
    ASSERT_EQ(wins.size(), static_cast<std::size_t>(levels::kLevelCount)) << "read " << PORCAMO_WINNING_SEQUENCES;
    for (int level = 1; level <= levels::kLevelCount; ++level) {
        const auto it = wins.find(level);
        ASSERT_NE(it, wins.end()) << "no committed win for level " << level;
        const ReplayResult r = replay(levels::startBoard(level - 1), levels::moveLimit(level - 1), it->second);
        EXPECT_TRUE(r.allTaken && r.end == MoveEnd::Cleared)
            << "level " << level << " is not cleared by its committed win";
    }
}

TEST(LevelProof, SearchWinsEveryLevelWithinItsLimit) {
    Options options;
    options.searchStars = false;
    options.exactBudget = 0;
    for (int level = 1; level <= levels::kLevelCount; ++level) {
        const rules::Board board = levels::startBoard(level - 1);
        const int limit = levels::moveLimit(level - 1);
        const Report report = solve(board, limit, options);
        ASSERT_TRUE(report.clearable) << "level " << level << " cannot be cleared within " << limit << " moves";
        EXPECT_LE(report.minMoves, limit) << "level " << level;
        const ReplayResult r = replay(board, limit, report.winning);
        EXPECT_EQ(r.end, MoveEnd::Cleared) << "level " << level << ": the found win does not replay";
        EXPECT_EQ(r.movesUsed, report.minMoves) << "level " << level;
    }
}

TEST(Solver, FindsTheShortestWinAndProvesIt) {
    // The cat needs the 1s and then the 2s under it gone: two moves. Eating the 3s first wastes one.
    const rules::Board board = boardOf({
        "C33......",
        "11.......",
        "22.......",
    });
    EXPECT_EQ(movesLowerBound(board), 2);
    const Report report = solve(board, 5);
    ASSERT_TRUE(report.clearable);
    EXPECT_EQ(report.minMoves, 2);
    EXPECT_TRUE(report.minExact);
    EXPECT_EQ(replay(board, 5, report.winning).end, MoveEnd::Cleared);
    // Three stars need the 3s eaten too before the cat leaves: three moves, so not within two.
    EXPECT_EQ(report.bestStars, 3);
    EXPECT_EQ(replay(board, 5, report.bestStarsSequence).stars, 3);
    EXPECT_EQ(solve(board, 2).bestStars, 2);
    EXPECT_FALSE(solve(board, 1).clearable);
}

TEST(Solver, ReplayStopsAtAnIllegalTap) {
    const rules::Board board = boardOf({"C33......", "11.......", "22......."});
    const ReplayResult r = replay(board, 5, {{0, 0}, {8, 8}});
    EXPECT_FALSE(r.allTaken);
    EXPECT_EQ(r.movesUsed, 0) << "the 2s touch no cat yet";
}

TEST(Solver, RandomPlayoutsFollowTheSeed) {
    const rules::Board board = levels::startBoard(20);
    const RandomPlay a = randomPlayouts(board, levels::moveLimit(20), 50, 7);
    const RandomPlay b = randomPlayouts(board, levels::moveLimit(20), 50, 7);
    EXPECT_EQ(a.winShare, b.winShare);
    EXPECT_EQ(a.threeStarShare, b.threeStarShare);
    EXPECT_GE(a.winShare, a.threeStarShare);
    EXPECT_EQ(randomPlayouts(boardOf({"C33......", "11.......", "22......."}), 5, 20, 1).winShare, 1.0)
        << "every line of that board wins";
}

}  // namespace
}  // namespace porcamo::solver
