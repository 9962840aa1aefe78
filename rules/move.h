// One whole move on a board: eat, fall, the cat check (escape, second fall, column shift) and the verdict, in
// the order the scene plays them. The play scene, the solver, the level generator and the tests all move
// through playEat.
#pragma once

#include "rules/board.h"

#include <optional>
#include <vector>

namespace porcamo::rules {

// One cat check: the cats standing on the bottom row walk off, the cells they leave close, then empty
// columns close up to the left.
struct CatCheck {
    std::vector<int> escapedColumns;  // ascending; empty when no cat stands on the bottom row
    std::vector<FallMove> fall;       // closes the cells the escaped cats left
    std::vector<ShiftMove> shift;
    // Cats freed in the level once this check's cats have walked off: the move's catsFreedBefore and every
    // cat of the checks so far.
    int catsFreed = 0;
};

// Everything a move did, step by step, for a caller that animates it after the board has changed.
struct MoveTrace {
    Eat eat;
    int eatenKind = kEmpty;  // the code of the eaten group, 0 … 4
    // Cats freed in the level before this move: Play::tap sets it; 0 for a move played on a bare board.
    int catsFreedBefore = 0;
    std::vector<FallMove> firstFall;
    // The move's own cat check first. A cat that lands on the bottom row in its fall waits for the next
    // move, except when the move would end the level not cleared: then it escapes in one more check, and
    // the move is judged again after each.
    std::vector<CatCheck> checks;
    MoveEnd end = MoveEnd::Playing;
};

struct MoveSummary {
    int eaten = 0;      // pieces of the eaten group
    int catsFreed = 0;  // cats that escaped in this move
    MoveEnd end = MoveEnd::Playing;
};

// Plays an eat found by findEat on the same board and judges the move, `movesLeft` being the moves left
// once this one is counted. A trace, when given, is filled afresh but for its catsFreedBefore.
MoveSummary playEat(Board& board, const Eat& eat, int movesLeft, MoveTrace* trace = nullptr);

// Plays a tap on (x, y). Returns nullopt and leaves the board alone when the tap would not be taken.
std::optional<MoveSummary> playTap(Board& board, int x, int y, int movesLeft, MoveTrace* trace = nullptr);

// Every distinct group that can be eaten now, each once, with the group's first cell in column-major
// scan order as its tap. The order is fixed (by that cell), so searches over it are reproducible.
std::vector<Eat> edibleGroups(const Board& board);

// A level being played: the board and its counters. The play scene keeps its level as one of these.
struct Play {
    Board board;
    int piecesLeft = 0;
    int catCount = 0;
    int catsFreed = 0;
    int movesLeft = 0;
    MoveEnd end = MoveEnd::Playing;

    static Play start(const Board& board, int moveLimit);
    // Plays a tap and counts and judges the move; false (nothing changes) when the tap is not taken or
    // the level has already ended.
    bool tap(int x, int y, MoveTrace* trace = nullptr);
    int stars() const { return end == MoveEnd::Cleared ? starRating(piecesLeft) : 0; }
};

}  // namespace porcamo::rules
