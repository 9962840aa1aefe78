// The built-in level table: 100 layouts and their move limits, compiled in.
#pragma once

#include "rules/board.h"

namespace porcamo::levels {

inline constexpr int kLevelCount = 100;
inline constexpr int kLayoutCells = 81;
inline constexpr int kMoveAllowance = 3;  // added once to every authored base limit

// The 81 codes of a level (index = level number - 1), top row first, left to right.
const int* layout(int index);
// The authored limit before the allowance, and the limit the player gets.
int baseMoveLimit(int index);
int moveLimit(int index);
// The starting board of a level.
rules::Board startBoard(int index);

}  // namespace porcamo::levels
