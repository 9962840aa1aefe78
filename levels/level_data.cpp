// Move limits, layout lookup and the table fill used by the shared state.
#include "levels/level_data.h"

#include "levels/layout_sources.h"

#include <cassert>

namespace porcamo::levels {
namespace {

// Authored base limits; the player gets each plus kMoveAllowance.
constexpr int kBaseMoveLimits[kLevelCount] = {
    5,  4,  4,  6,  6,  4,  6,  7,  7,  7,  8,  8,  8,  9,  9,  9,  10, 10, 10, 10,  // 1-20
    10, 10, 11, 11, 11, 11, 12, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15, 15,  // 21-40
    15, 15, 15, 16, 16, 16, 17, 17, 17, 17, 18, 18, 18, 19, 19, 19, 20, 20, 20, 20,  // 41-60
    20, 20, 20, 21, 21, 21, 22, 22, 22, 22, 23, 23, 23, 24, 24, 24, 25, 25, 25, 25,  // 61-80
    25, 25, 25, 26, 26, 26, 27, 27, 27, 27, 28, 28, 28, 29, 29, 29, 30, 30, 30, 30,  // 81-100
};

void checkIndex([[maybe_unused]] int index) {
    assert(index >= 0 && index < kLevelCount && "level index is level number - 1 (0 … 99)");
}

}  // namespace

const int* layout(int index) {
    checkIndex(index);
    if (const int* fixed = detail::fixedLayout(index + 1)) return fixed;
    return detail::generatedLayout(index + 1);
}

int baseMoveLimit(int index) {
    checkIndex(index);
    return kBaseMoveLimits[index];
}

int moveLimit(int index) { return baseMoveLimit(index) + kMoveAllowance; }

rules::Board startBoard(int index) { return rules::boardFromLayout(layout(index)); }

}  // namespace porcamo::levels
