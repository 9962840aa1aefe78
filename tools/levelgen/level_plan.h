// What each level must hold (kinds, cats, where the cats stand) and how hard it should play.
#pragma once

#include <array>

namespace porcamo::levelgen {

struct LevelPlan {
    int level = 0;  // 1 … 100
    int kinds = 0;  // kinds 0 … kinds-1 all occur
    int cats = 0;
    int topCats = 0;       // cats in the top row
    bool catPair = false;  // two cats side by side in the top row
    int fixedCatX = -1;    // a lone cat placed by hand (levels 2 and 3)
    int fixedCatY = -1;
    double targetWin = 0;  // share of random tap sequences that should win
};

int kindsOf(int level);
int catsOf(int level);
bool hasCatPair(int level);
bool isFixedLevel(int level);  // the four hand-authored levels

// Plans for all 100 levels (index level - 1); the top-row counts add up with the hand-authored levels
// to 198 of the 302 cats.
std::array<LevelPlan, 100> makePlans();

}  // namespace porcamo::levelgen
