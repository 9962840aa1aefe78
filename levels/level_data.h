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

// Fills a panel/moveLimit table in the order the shared state builds it: the first limit, then per
// level the layout handed to makePanel (which copies it) and the next base limit, then the allowance
// added to all 100 entries.
using MakePanelFn = void (*)(int index, const int* cells);
void buildTable(MakePanelFn makePanel, int moveLimits[kLevelCount]);

}  // namespace porcamo::levels
