// One whole move on a board: eat, fall, cat escape, second fall, column shift, in the order the scene plays them.
#pragma once

#include "rules/board.h"

#include <optional>
#include <vector>

namespace porcamo::rules {

// Everything a move did, phase by phase, for a caller that animates it after the board has changed.
struct MoveTrace {
    Eat eat;
    std::vector<FallMove> firstFall;
    std::vector<int> escapedColumns;  // cats of the bottom row after the first fall, ascending
    std::vector<FallMove> secondFall;
    std::vector<ShiftMove> shift;
};

struct MoveSummary {
    int eaten = 0;      // pieces of the eaten group
    int catsFreed = 0;  // cats that escaped in this move
};

// Plays a tap on (x, y). Returns nullopt and leaves the board alone when the tap would not be taken.
std::optional<MoveSummary> playTap(Board& board, int x, int y, MoveTrace* trace = nullptr);

// Plays an eat already found by findEat on the same board (the solver's fast path).
MoveSummary playEat(Board& board, const Eat& eat, MoveTrace* trace = nullptr);

// Every distinct group that can be eaten now, each once, with the group's first cell in column-major
// scan order as its tap. The order is fixed (by that cell), so searches over it are reproducible.
std::vector<Eat> edibleGroups(const Board& board);

// Tracks a level being played: the board and the counters of the play scene.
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
