// The four hand-authored levels: the first, the first of page 2, the first with five kinds, and the last.
#include "levels/layout_sources.h"

namespace porcamo::levels::detail {
namespace {

// Holds four complete boards as constant tables and picks one by level number. The level lookup
// asks here first and turns to the generated layouts only on nullptr. Callers get a pointer into
// static storage, valid for the whole run and not theirs to free. It carries no length, so each
// table must keep 81 codes, top row first; a shorter initializer would still compile and be filled
// up with zeros.
constexpr int kLevel1[81] = {
    0, 0, 0, 0, 0, 5, 2, 2, 2, 0, 0, 0, 0, 0, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 1, 1,
    0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 1, 1, 1,
    2, 2, 2, 2, 0, 0, 0, 1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0,
};

constexpr int kLevel21[81] = {
    0, 1, 5, 0, 1, 3, 5, 0, 1, 1, 1, 0, 3, 0, 2, 2, 2, 2, 1, 2, 0, 0, 0, 1, 1, 1, 1,
    1, 1, 1, 0, 0, 3, 1, 0, 1, 1, 2, 3, 3, 2, 2, 2, 2, 1, 0, 3, 3, 2, 1, 1, 1, 1, 0,
    3, 3, 2, 3, 3, 1, 0, 1, 1, 2, 2, 0, 2, 3, 3, 2, 2, 1, 0, 2, 0, 0, 3, 3, 0, 0, 0,
};

constexpr int kLevel51[81] = {
    3, 5, 2, 4, 0, 1, 3, 5, 1, 0, 0, 0, 0, 5, 3, 3, 1, 1, 3, 4, 4, 4, 3, 3, 2, 1, 0,
    3, 3, 3, 0, 1, 1, 2, 2, 2, 2, 2, 0, 0, 0, 4, 1, 0, 0, 2, 0, 2, 3, 4, 4, 1, 0, 3,
    0, 0, 0, 3, 4, 2, 3, 3, 3, 1, 1, 1, 2, 2, 0, 1, 0, 0, 1, 1, 3, 3, 3, 2, 1, 2, 0,
};

constexpr int kLevel100[81] = {
    2, 2, 5, 1, 0, 3, 5, 2, 0, 5, 1, 3, 1, 4, 4, 2, 3, 5, 2, 2, 2, 4, 4, 4, 2, 4, 2,
    2, 1, 3, 1, 0, 3, 4, 0, 2, 4, 4, 4, 4, 2, 3, 2, 0, 2, 3, 4, 0, 4, 2, 4, 3, 4, 3,
    4, 2, 0, 0, 3, 4, 4, 2, 0, 3, 0, 5, 3, 3, 0, 3, 4, 0, 0, 0, 3, 0, 4, 2, 1, 2, 1,
};

}  // namespace

// Takes the level number, counted from 1, not the index: layout(20) asks for 21 and gets kLevel21.
const int* fixedLayout(int levelNumber) {
    switch (levelNumber) {
        case 1:
            return kLevel1;
        case 21:
            return kLevel21;
        case 51:
            return kLevel51;
        case 100:
            return kLevel100;
        default:
            return nullptr;
    }
}

}  // namespace porcamo::levels::detail
