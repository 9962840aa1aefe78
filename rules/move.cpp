// A whole move (eat, fall, escape, second fall, shift), the edible groups of a board, and a level in play.
#include "rules/move.h"

#include <cassert>

namespace porcamo::rules {

MoveSummary playEat(Board& board, const Eat& eat, MoveTrace* trace) {
    MoveSummary summary;
    summary.eaten = static_cast<int>(eat.group.size());
    removeCells(board, eat.group);
    fall(board, eat.group, trace ? &trace->firstFall : nullptr);
    if (trace) trace->escapedColumns = catsInBottomRow(board);
    const std::vector<Cell> left = escapeCats(board);
    summary.catsFreed = static_cast<int>(left.size());
    // Only the cats standing in the bottom row after the first fall escape; one that lands there in the
    // second fall waits for the next move.
    if (!left.empty()) fall(board, left, trace ? &trace->secondFall : nullptr);
    shiftColumns(board, trace ? &trace->shift : nullptr);
    if (trace) trace->eat = eat;
    return summary;
}

std::optional<MoveSummary> playTap(Board& board, int x, int y, MoveTrace* trace) {
    std::optional<Eat> eat = findEat(board, x, y);
    if (!eat) return std::nullopt;
    return playEat(board, *eat, trace);
}

std::vector<Eat> edibleGroups(const Board& board) {
    std::vector<Eat> eats;
    bool seen[kSize][kSize] = {};
    for (int x = 0; x < kSize; ++x) {
        for (int y = 0; y < kSize; ++y) {
            const int code = board.at(x, y);
            if (seen[x][y] || code == kEmpty || code == kCat) continue;
            std::vector<Cell> group = findGroup(board, x, y);
            for (const Cell& c : group) seen[c.x][c.y] = true;
            if (group.size() < 2) continue;
            if (const std::optional<Cell> eater = findEater(board, group)) eats.push_back({std::move(group), *eater});
        }
    }
    return eats;
}

Play Play::start(const Board& board, int moveLimit) {
    assert(moveLimit > 0 && "Play::start: a level needs at least one move");
    Play play;
    play.board = board;
    play.piecesLeft = countPieces(board);
    play.catCount = countCats(board);
    play.movesLeft = moveLimit;
    return play;
}

bool Play::tap(int x, int y, MoveTrace* trace) {
    if (end != MoveEnd::Playing) return false;
    const std::optional<MoveSummary> summary = playTap(board, x, y, trace);
    if (!summary) return false;
    piecesLeft -= summary->eaten + summary->catsFreed;
    catsFreed += summary->catsFreed;
    movesLeft -= 1;
    end = judgeMove(board, catsFreed, catCount, movesLeft);
    return true;
}

}  // namespace porcamo::rules
