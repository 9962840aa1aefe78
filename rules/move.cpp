// A whole move (eat, fall, cat checks, verdict), the edible groups of a board, and a level in play.
#include "rules/move.h"

#include <cassert>

namespace porcamo::rules {
namespace {

// The cats of the bottom row walk off, the cells they leave close, empty columns close up. Returns the
// cats freed.
int checkCats(Board& board, MoveTrace* trace) {
    CatCheck check;
    check.escapedColumns = catsInBottomRow(board);
    const std::vector<Cell> left = escapeCats(board);
    if (!left.empty()) fall(board, left, &check.fall);
    shiftColumns(board, &check.shift);
    const int freed = static_cast<int>(left.size());
    if (trace) {
        check.catsFreed = (trace->checks.empty() ? trace->catsFreedBefore : trace->checks.back().catsFreed) + freed;
        trace->checks.push_back(std::move(check));
    }
    return freed;
}

bool lost(MoveEnd end) { return end == MoveEnd::MovesUsedUp || end == MoveEnd::NoMoveLeft; }

}  // namespace

MoveSummary playEat(Board& board, const Eat& eat, int movesLeft, MoveTrace* trace) {
    MoveSummary summary;
    const int catsBefore = countCats(board);
    summary.eaten = static_cast<int>(eat.group.size());
    if (trace) {
        const int freedBefore = trace->catsFreedBefore;
        *trace = MoveTrace{};
        trace->eat = eat;
        trace->eatenKind = board.at(eat.group.front().x, eat.group.front().y);
        trace->catsFreedBefore = freedBefore;
    }
    removeCells(board, eat.group);
    fall(board, eat.group, trace ? &trace->firstFall : nullptr);
    // Only the cats standing on the bottom row after the first fall escape in the move's own check.
    summary.catsFreed = checkCats(board, trace);
    summary.end = judgeMove(board, summary.catsFreed, catsBefore, movesLeft);
    // A cat left standing on the exit still walks off before the level is given up, and may win it.
    while (lost(summary.end) && !catsInBottomRow(board).empty()) {
        summary.catsFreed += checkCats(board, trace);
        summary.end = judgeMove(board, summary.catsFreed, catsBefore, movesLeft);
    }
    if (trace) trace->end = summary.end;
    return summary;
}

std::optional<MoveSummary> playTap(Board& board, int x, int y, int movesLeft, MoveTrace* trace) {
    std::optional<Eat> eat = findEat(board, x, y);
    if (!eat) return std::nullopt;
    return playEat(board, *eat, movesLeft, trace);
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
    if (trace) trace->catsFreedBefore = catsFreed;
    const std::optional<MoveSummary> summary = playTap(board, x, y, movesLeft - 1, trace);
    if (!summary) return false;
    piecesLeft -= summary->eaten + summary->catsFreed;
    catsFreed += summary->catsFreed;
    movesLeft -= 1;
    end = summary->end;
    return true;
}

}  // namespace porcamo::rules
