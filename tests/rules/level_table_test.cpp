// Tests of the level table: the printed levels, the limits and the invariants of all 100 layouts.
#include "levels/level_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace porcamo::levels {
namespace {

using rules::Board;
using rules::Cell;
using rules::kCat;
using rules::kSize;

// Scans column by column from the left, and bottom to top within a column. The expected lists
// below must follow that order, so {2, 1} comes before {2, 8}.
std::vector<Cell> catsOf(const Board& b) {
    std::vector<Cell> cats;
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y)
            if (b.at(x, y) == kCat) cats.push_back({x, y});
    return cats;
}

// Takes the level counted from 1, unlike startBoard and layout, whose index starts at 0. Level 92
// has four cats inside the range that otherwise has five, so it has to be caught before the last
// return.
int expectedCats(int level) {
    if (level <= 20) return 1;
    if (level <= 39) return 2;
    if (level <= 59) return 3;
    if (level <= 79 || level == 92) return 4;
    return 5;
}

TEST(LevelTable, MoveLimitsAsAuthored) {
    const int limits[kLevelCount] = {
        8,  7,  7,  9,  9,  7,  9,  10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 13, 13, 13, 14, 14, 14,
        14, 15, 15, 15, 15, 16, 16, 16, 17, 17, 17, 18, 18, 18, 18, 18, 18, 18, 19, 19, 19, 20, 20, 20, 20,
        21, 21, 21, 22, 22, 22, 23, 23, 23, 23, 23, 23, 23, 24, 24, 24, 25, 25, 25, 25, 26, 26, 26, 27, 27,
        27, 28, 28, 28, 28, 28, 28, 28, 29, 29, 29, 30, 30, 30, 30, 31, 31, 31, 32, 32, 32, 33, 33, 33, 33,
    };
    for (int l = 0; l < kLevelCount; ++l) {
        EXPECT_EQ(moveLimit(l), limits[l]) << "level " << l + 1;
        // The base limit is the playable limit less three, so level 1 has 8 moves and a base of 5.
        EXPECT_EQ(baseMoveLimit(l), limits[l] - 3) << "level " << l + 1;
    }
}

TEST(LevelTable, PrintedLevels) {
    const Board one = startBoard(0);
    EXPECT_EQ(catsOf(one), (std::vector<Cell>{{5, 8}}));
    EXPECT_EQ(one.at(0, 8), layout(0)[0]) << "the first code is the top-left cell";
    EXPECT_EQ(one.at(8, 0), layout(0)[80]) << "the last code is the bottom-right cell";
    EXPECT_EQ(one.at(0, 0), 2);
    EXPECT_EQ(catsOf(startBoard(1)), (std::vector<Cell>{{3, 7}}));
    EXPECT_EQ(catsOf(startBoard(2)), (std::vector<Cell>{{4, 6}}));
    EXPECT_EQ(catsOf(startBoard(20)), (std::vector<Cell>{{2, 8}, {6, 8}}));
    EXPECT_EQ(catsOf(startBoard(50)), (std::vector<Cell>{{1, 8}, {4, 7}, {7, 8}}));
    EXPECT_EQ(catsOf(startBoard(99)), (std::vector<Cell>{{0, 7}, {2, 1}, {2, 8}, {6, 8}, {8, 7}}));
    EXPECT_EQ(startBoard(99).at(8, 0), 1);
    EXPECT_EQ(catsOf(startBoard(91)).size(), 4U);
}

TEST(LevelTable, InvariantsOfAllLevels) {
    // Both pair checks below use this one set, so a level whose only touching cats stood below the
    // top row would fail: it would count as adjacent but not as a top pair.
    const std::set<int> pairLevels = {85, 86, 87, 92, 93, 94, 95, 97, 99};
    int cats = 0, topCats = 0;
    for (int l = 0; l < kLevelCount; ++l) {
        const int level = l + 1;
        const Board b = startBoard(l);
        const int kinds = level <= 5 ? 3 : level <= 50 ? 4 : 5;
        std::set<int> seen;
        for (int k = 0; k < kLayoutCells; ++k) {
            const int code = layout(l)[k];
            // Stops at the first bad code, because the size check after the loop relies on every
            // code being in range.
            ASSERT_TRUE((code >= 0 && code < kinds) || code == kCat)
                << "level " << level << " cell " << k << " code " << code;
            seen.insert(code);
        }
        // With only valid codes in the set, this size is reached only if none is absent: levels 1
        // to 5 need 0, 1, 2 and the cat, which makes four.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(kinds + 1)) << "level " << level << ": every kind and a cat";
        const std::vector<Cell> levelCats = catsOf(b);
        EXPECT_EQ(static_cast<int>(levelCats.size()), expectedCats(level)) << "level " << level;
        cats += static_cast<int>(levelCats.size());
        bool adjacent = false, topPair = false;
        for (const Cell& c : levelCats) {
            topCats += c.y == 8;
            EXPECT_GT(c.y, 0) << "level " << level << ": a cat in the bottom row";
            if (c.y == 1) {
                EXPECT_TRUE(level == 100 && c == (Cell{2, 1})) << "level " << level << ": a cat in row 1";
            }
            // Looking right and up is enough, since the other cat of a pair is visited too. At the
            // edges this asks codeAt for column 9 or row 9, so it must accept cells off the board.
            if (b.codeAt(c.x + 1, c.y) == kCat || b.codeAt(c.x, c.y + 1) == kCat) adjacent = true;
            if (c.y == 8 && b.codeAt(c.x + 1, 8) == kCat) topPair = true;
        }
        EXPECT_EQ(adjacent, pairLevels.count(level) == 1) << "level " << level << ": cats side by side";
        EXPECT_EQ(topPair, pairLevels.count(level) == 1) << "level " << level << ": a pair in the top row";
    }
    // Agrees with expectedCats: 20 levels of one, 19 of two, 20 of three, 21 of four and 20 of
    // five give 20 + 38 + 60 + 84 + 100.
    EXPECT_EQ(cats, 302);
    EXPECT_EQ(topCats, 198);
}

}  // namespace
}  // namespace porcamo::levels
