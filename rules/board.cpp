// The rule of a move on the plain board: groups, the eater, falls, cat escape, the shift and the end of a move.
#include "rules/board.h"

#include <algorithm>
#include <cassert>

namespace porcamo::rules {
namespace {

// Neighbour order of the group and cat searches: right, left, up, down.
constexpr int kDx[4] = {1, -1, 0, 0};
// Read with kDx by the same index. The order is part of the rule: it fixes which cell findGroup
// lists last, and so which cat findEater picks.
constexpr int kDy[4] = {0, 0, 1, -1};

}  // namespace

Board boardFromLayout(const int* codes81) {
    assert(codes81 && "boardFromLayout needs 81 codes");
    Board board;
    // The row is flipped: codes81[0] is the top left cell (0, 8) and codes81[80] the bottom right
    // cell (8, 0). The 8 stands for kSize - 1 and has to change with it.
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y) board.at(x, y) = codes81[(8 - y) * kSize + x];
    return board;
}

// The exact inverse of boardFromLayout; codes81 must have room for 81 codes.
void layoutFromBoard(const Board& board, int* codes81) {
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y) codes81[(8 - y) * kSize + x] = board.at(x, y);
}

int countPieces(const Board& board) {
    int n = 0;
    for (const auto& column : board.cell)
        for (int code : column) n += code != kEmpty;
    return n;
}

int countCats(const Board& board) {
    int n = 0;
    for (const auto& column : board.cell)
        for (int code : column) n += code == kCat;
    return n;
}

std::vector<Cell> findGroup(const Board& board, int x, int y) {
    std::vector<Cell> group;
    const int code = board.codeAt(x, y);
    if (code == kEmpty) return group;
    bool seen[kSize][kSize] = {};
    group.reserve(16);
    group.push_back({x, y});
    // Cells are marked when they are listed, not when they are visited; otherwise a cell reached
    // from two neighbours would be listed twice.
    seen[x][y] = true;
    // The list is walked while it grows, so cells come out in breadth-first visiting order.
    for (std::size_t i = 0; i < group.size(); ++i) {
        // A copy, since push_back below may move the vector's storage and leave a reference
        // dangling.
        const Cell c = group[i];
        for (int d = 0; d < 4; ++d) {
            const int nx = c.x + kDx[d], ny = c.y + kDy[d];
            // The code test must come first. Outside the board codeAt gives kEmpty, which never
            // equals code here, so seen is not indexed out of range.
            if (board.codeAt(nx, ny) != code || seen[nx][ny]) continue;
            seen[nx][ny] = true;
            group.push_back({nx, ny});
        }
    }
    return group;
}

std::optional<Cell> findEater(const Board& board, const std::vector<Cell>& group) {
    std::optional<Cell> eater;
    for (const Cell& c : group) {
        for (int d = 0; d < 4; ++d) {
            const int nx = c.x + kDx[d], ny = c.y + kDy[d];
            if (board.codeAt(nx, ny) == kCat) {
                eater = Cell{nx, ny};
                // This leaves only the direction loop. Later group cells still overwrite eater: if
                // the first and third cells both touch a cat, the third cell's cat is the result.
                break;
            }
        }
    }
    return eater;
}

std::optional<Eat> findEat(const Board& board, int x, int y) {
    const int code = board.codeAt(x, y);
    // Cats are turned away here because findGroup would join them like any other code, and
    // findEater would then let one cat eat another.
    if (code == kEmpty || code == kCat) return std::nullopt;
    std::vector<Cell> group = findGroup(board, x, y);
    if (group.size() < 2) return std::nullopt;
    const std::optional<Cell> eater = findEater(board, group);
    if (!eater) return std::nullopt;
    return Eat{std::move(group), *eater};
}

void removeCells(Board& board, const std::vector<Cell>& cells) {
    for (const Cell& c : cells) {
        assert(Board::inside(c.x, c.y) && "removeCells: cell outside the board");
        board.at(c.x, c.y) = kEmpty;
    }
}

// Takes emptied by value because it sorts it. Example: a column holding 1, empty, empty, 3, 4 from
// the bottom, with rows 1 and 2 listed, starts at target 1; the 3 goes from row 3 to 1, the 4 from
// row 4 to 2, and 2 is returned.
int fall(Board& board, std::vector<Cell> emptied, std::vector<FallMove>* moves) {
    std::sort(emptied.begin(), emptied.end(),
              [](const Cell& a, const Cell& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    bool done[kSize] = {};
    int moved = 0;
    for (const Cell& e : emptied) {
        assert(Board::inside(e.x, e.y) && "fall: emptied cell outside the board");
        // After the sort the first cell seen of a column is its lowest, and that pass has closed
        // the whole column, so the column's other cells have nothing left to do.
        if (done[e.x]) continue;
        auto& column = board.cell[static_cast<std::size_t>(e.x)];
        // Target rows only rise as sources rise, so the lowest free row is tracked instead of searched.
        int target = e.y;
        for (int s = e.y + 1; s < kSize; ++s) {
            if (column[static_cast<std::size_t>(s)] == kEmpty) continue;
            while (target < s && column[static_cast<std::size_t>(target)] != kEmpty) ++target;
            if (target == s) continue;  // nothing free below it (only when a listed cell was not empty)
            const int code = column[static_cast<std::size_t>(s)];
            column[static_cast<std::size_t>(target)] = code;
            column[static_cast<std::size_t>(s)] = kEmpty;
            if (moves) moves->push_back({e.x, s, target, code});
            ++moved;
        }
        done[e.x] = true;
    }
    return moved;
}

std::vector<int> catsInBottomRow(const Board& board) {
    std::vector<int> columns;
    for (int x = 0; x < kSize; ++x)
        if (board.at(x, 0) == kCat) columns.push_back(x);
    return columns;
}

// Only row 0 is looked at, so a cat resting on an escaping one stays until a fall has brought it
// down and this is called again.
std::vector<Cell> escapeCats(Board& board) {
    std::vector<Cell> left;
    for (int x : catsInBottomRow(board)) {
        board.at(x, 0) = kEmpty;
        left.push_back({x, 0});
    }
    return left;
}

int shiftColumns(Board& board, std::vector<ShiftMove>* moves) {
    bool empty[kSize] = {};
    // The last column is left out: nothing lies to its right that could move into it.
    for (int x = 0; x < kSize - 1; ++x) {
        empty[x] = std::all_of(board.cell[static_cast<std::size_t>(x)].begin(),
                               board.cell[static_cast<std::size_t>(x)].end(), [](int c) { return c == kEmpty; });
    }
    int moved = 0;
    int k = 0;  // empty columns left of x
    for (int x = 1; x < kSize; ++x) {
        // With columns 2 and 4 empty, k is 1 at column 3, which goes to 2, and 2 at column 5,
        // which goes to 3.
        k += empty[x - 1];
        if (k == 0) continue;
        // Stops at the first empty cell, so the columns must already be closed by fall; a piece
        // above a gap would be left behind.
        for (int y = 0; y < kSize && board.at(x, y) != kEmpty; ++y) {
            const int code = board.at(x, y);
            // Going left to right, the target column was either empty from the start or has
            // already been moved away, so no piece is overwritten.
            board.at(x - k, y) = code;
            board.at(x, y) = kEmpty;
            if (moves) moves->push_back({x, x - k, y, code});
            ++moved;
        }
    }
    return moved;
}

bool chkDelBlocks(const Board& board) {
    // Directions of this check: up, down, left, right (the group search keeps its own order).
    constexpr int dx[4] = {0, 0, -1, 1};
    constexpr int dy[4] = {1, -1, 0, 0};
    // Searching from the cats is enough, as a group can be eaten only if it touches one. The
    // answer is yes or no, so the order of directions does not affect it.
    for (int x = 0; x < kSize; ++x) {
        for (int y = 0; y < kSize; ++y) {
            if (board.at(x, y) != kCat) continue;
            for (int d = 0; d < 4; ++d) {
                const int nx = x + dx[d], ny = y + dy[d];
                const int code = board.codeAt(nx, ny);
                if (code == kEmpty || code == kCat) continue;
                if (findGroup(board, nx, ny).size() > 1) return true;
            }
        }
    }
    return false;
}

// catCount is the total that catsFreed is counted up to, not the cats still on the board. With 3
// of 3 freed and movesLeft 0 the result is Cleared. The board search comes last, so it runs only
// when neither count has ended the game.
MoveEnd judgeMove(const Board& board, int catsFreed, int catCount, int movesLeft) {
    if (catsFreed == catCount) return MoveEnd::Cleared;
    if (movesLeft == 0) return MoveEnd::MovesUsedUp;
    if (!chkDelBlocks(board)) return MoveEnd::NoMoveLeft;
    return MoveEnd::Playing;
}

}  // namespace porcamo::rules
