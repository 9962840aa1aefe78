// Per-level plans: kinds, cats and their rows, and the difficulty curve the generator aims for.
#include "tools/levelgen/level_plan.h"

#include "levels/level_data.h"
#include "rules/board.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace porcamo::levelgen {

int kindsOf(int level) { return level <= 5 ? 3 : level <= 50 ? 4 : 5; }

int catsOf(int level) {
    if (level <= 20) return 1;
    if (level <= 39) return 2;
    if (level <= 59) return 3;
    if (level <= 79 || level == 92) return 4;
    return 5;
}

bool hasCatPair(int level) {
    constexpr int pairs[] = {85, 86, 87, 92, 93, 94, 95, 97, 99};
    return std::find(std::begin(pairs), std::end(pairs), level) != std::end(pairs);
}

bool isFixedLevel(int level) { return level == 1 || level == 21 || level == 51 || level == 100; }

namespace {

// Random play wins often early in a page and rarely at its end; each page starts a little easier than
// the last one ended, and every page is harder than the one before.
double targetWinShare(int level) {
    const int page = (level - 1) / 20, position = (level - 1) % 20;
    constexpr double first[5] = {0.85, 0.45, 0.32, 0.22, 0.14};
    constexpr double last[5] = {0.35, 0.22, 0.14, 0.08, 0.03};
    return first[page] + (last[page] - first[page]) * position / 19.0;
}

int topCatsOfFixed(int level) {
    const rules::Board board = levels::startBoard(level - 1);
    int n = 0;
    for (int x = 0; x < rules::kSize; ++x) n += board.at(x, 8) == rules::kCat;
    return n;
}

}  // namespace

std::array<LevelPlan, 100> makePlans() {
    constexpr int kTopCatsInAll = 198;
    std::array<LevelPlan, 100> plans{};
    int topFixed = 0, catsFree = 0;
    for (int level = 1; level <= 100; ++level) {
        LevelPlan& p = plans[static_cast<std::size_t>(level - 1)];
        p.level = level;
        p.kinds = kindsOf(level);
        p.cats = catsOf(level);
        p.catPair = hasCatPair(level);
        p.targetWin = targetWinShare(level);
        if (isFixedLevel(level)) {
            p.topCats = topCatsOfFixed(level);
            topFixed += p.topCats;
        } else if (level == 2 || level == 3) {
            p.fixedCatX = level == 2 ? 3 : 4;
            p.fixedCatY = level == 2 ? 7 : 6;
        } else {
            catsFree += p.cats;
        }
    }
    // Spread the cats below the top row evenly over the generated levels (error diffusion), keeping the
    // two cats of a pair in the top row.
    const int lowFree = (302 - kTopCatsInAll) - (11 - topFixed) - 2;
    double share = 0;
    int assigned = 0;
    for (LevelPlan& p : plans) {
        if (isFixedLevel(p.level) || p.fixedCatX >= 0) continue;
        share += p.cats * static_cast<double>(lowFree) / catsFree;
        const int maxLow = p.cats - (p.catPair ? 2 : 0);
        const int low = std::clamp(static_cast<int>(std::lround(share)) - assigned, 0, maxLow);
        p.topCats = p.cats - low;
        assigned += low;
    }
    assert(assigned == lowFree && "level plan: the low cats do not add up");
    return plans;
}

}  // namespace porcamo::levelgen
