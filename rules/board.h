// The board and the rule of a move, as plain code: the play scene animates what these decide, the solver searches with
// them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace porcamo::rules {

inline constexpr int kSize = 9;    // columns and rows
inline constexpr int kEmpty = -1;  // cell code of an empty cell
inline constexpr int kCat = 5;     // cell code of a cat; 0 … 4 are sushi kinds

struct Cell {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(const Cell&, const Cell&) = default;
};

// Cell codes indexed [x][y]: x is the column from the left, y the row from the bottom.
struct Board {
    std::array<std::array<int, kSize>, kSize> cell{};

    int& at(int x, int y) { return cell[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]; }
    int at(int x, int y) const { return cell[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]; }
    // Code of a cell, or kEmpty for a point outside the board.
    int codeAt(int x, int y) const { return inside(x, y) ? at(x, y) : kEmpty; }
    static constexpr bool inside(int x, int y) { return x >= 0 && x < kSize && y >= 0 && y < kSize; }
    friend bool operator==(const Board&, const Board&) = default;
};

// A stored layout reads like the picture of the board: 81 codes, top row first, left to right.
Board boardFromLayout(const int* codes81);
void layoutFromBoard(const Board& board, int* codes81);

int countPieces(const Board& board);  // non-empty cells, cats included
int countCats(const Board& board);

// Group of the piece at (x, y): the cell itself first, then every orthogonally connected cell of the
// same code in visiting order (neighbours right, left, up, down; each cell once). Empty for an empty
// or outside cell. Cats connect to cats like any code; whether that group can be eaten is decided by
// findEat.
std::vector<Cell> findGroup(const Board& board, int x, int y);

// The cat that eats a group: the first cat neighbour (right, left, up, down) of the last group entry
// that has one. nullopt when no entry touches a cat.
std::optional<Cell> findEater(const Board& board, const std::vector<Cell>& group);

struct Eat {
    std::vector<Cell> group;  // in visiting order: the order the flying copies leave in
    Cell eater;
};

// What a tap on (x, y) does: nullopt for an empty cell, a lone piece, a group touching no cat, and for
// a cat or a group of cats, which is never eaten.
std::optional<Eat> findEat(const Board& board, int x, int y);

// Empties the cells of an eaten group.
void removeCells(Board& board, const std::vector<Cell>& cells);

struct FallMove {
    int x;
    int fromY;
    int toY;
    int code;  // what moved: a kind 0 … 4 bounces on landing, a cat (5) does not
    friend bool operator==(const FallMove&, const FallMove&) = default;
};

// Closes every column over the cells just emptied. The cells are taken column by column, each bottom up, and the
// lowest emptied cell of a column compacts that whole column, which relies on every column having been
// compact from the bottom before the cells were emptied. Moves are appended to `moves` (when given) in
// the order they start. Returns the number of pieces moved.
int fall(Board& board, std::vector<Cell> emptied, std::vector<FallMove>* moves = nullptr);

// Columns (ascending) whose bottom cell holds a cat.
std::vector<int> catsInBottomRow(const Board& board);
// Removes the cats of the bottom row; returns the cells they leave, ready for the second fall.
std::vector<Cell> escapeCats(Board& board);

struct ShiftMove {
    int fromX;
    int toX;
    int y;
    int code;
    friend bool operator==(const ShiftMove&, const ShiftMove&) = default;
};

// Closes empty columns up to the left. Which of columns 0 … 7 are empty is taken before anything
// moves, so each column moves left by the number of empty columns that were to its left. Moves are
// appended to `moves` (when given) in column order, bottom up. Returns the number of pieces moved.
int shiftColumns(Board& board, std::vector<ShiftMove>* moves = nullptr);

// True when some tap would be taken: a cat has a neighbouring group of two or more pieces. Two cats
// side by side are not a move, since a group of cats is never eaten.
bool chkDelBlocks(const Board& board);

enum class MoveEnd {
    Playing,      // the board takes the next tap
    Cleared,      // every cat freed
    MovesUsedUp,  // not cleared, reason 2
    NoMoveLeft,   // not cleared, reason 1
};

// Judges the board after a move has been counted (movesLeft already lowered). A clear wins over the
// last move being used, which wins over a board without moves.
MoveEnd judgeMove(const Board& board, int catsFreed, int catCount, int movesLeft);
// The reason passed to the not-cleared panel: 2 moves used up, 1 no move left, 0 for the other ends.
constexpr int notClearReason(MoveEnd end) {
    return end == MoveEnd::MovesUsedUp ? 2 : end == MoveEnd::NoMoveLeft ? 1 : 0;
}

// Stars for a clear: 3 with no piece left, 2 with one to five, 1 with more.
constexpr int starRating(int piecesLeft) { return piecesLeft <= 0 ? 3 : piecesLeft <= 5 ? 2 : 1; }

}  // namespace porcamo::rules
