// What a clear keeps: the best rating per level, the star total, and the next level opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/boards.h"
#include "support/play_session.h"

namespace porcamo::test {
namespace {

struct SaveCase {
    int level;
    int storedBest;  // "UDSTAR" of the level before the clear
    int piecesLeft;
    int stars;  // the rating of this clear
    int keptBest;
};

void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << "level " << c.level << ", best " << c.storedBest << ", " << c.piecesLeft << " left";
}

std::string padded(int level) {
    const std::string digits = std::to_string(level);
    return std::string(3 - std::min<size_t>(3, digits.size()), '0') + digits;
}

class ClearSave : public ::testing::TestWithParam<SaveCase> {};

TEST_P(ClearSave, KeepsTheBestRatingAndOpensTheNextLevel) {
    const SaveCase& c = GetParam();
    PlayOptions options;
    options.level = c.level;
    const std::string key = "UDSTAR" + padded(c.level);
    options.stored["UDSTAR001"] = 1;  // another level's stars count in the total
    if (c.storedBest) options.stored[key] = c.storedBest;
    PlaySession play(options);
    play.loadBoard(oneTapClear(c.piecesLeft), 5);
    play.tapCell(1, 0);
    ASSERT_TRUE(play.settle());
    play.advanceFrames(1);
    ASSERT_EQ(play.game().play().piecesLeft, c.piecesLeft);

    const nlohmann::json dump = play.dump();
    const nlohmann::json& store = dump["store"];
    EXPECT_EQ(store.value(key, 0), c.keptBest);
    EXPECT_EQ(dump["game"]["totalStars"], c.keptBest + (c.level == 1 ? 0 : 1));
    EXPECT_EQ(store.value("LEVEL" + padded(c.level + 1), 0), 1);
    // The last level opens nothing after it.
    EXPECT_EQ(store.contains("SOPEN" + padded(c.level + 1)), c.level != 100);
    bool logged = false;
    for (const auto& line : play.recorded("log"))
        logged |= line["text"].get<std::string>().find("stars " + std::to_string(c.stars)) != std::string::npos;
    EXPECT_TRUE(logged);
}

INSTANTIATE_TEST_SUITE_P(Ratings, ClearSave,
                         ::testing::Values(SaveCase{5, 0, 0, 3, 3},     // nothing left: three stars
                                           SaveCase{5, 3, 5, 2, 3},     // a lower replay keeps the best
                                           SaveCase{5, 2, 0, 3, 3},     // a better replay raises it
                                           SaveCase{5, 0, 6, 1, 1},     // six left: one star
                                           SaveCase{20, 0, 0, 3, 3},    // opens 21 whatever the total
                                           SaveCase{100, 0, 1, 2, 2}),  // the last level
                         [](const ::testing::TestParamInfo<SaveCase>& testCase) {
                             const SaveCase& c = testCase.param;
                             return "level" + std::to_string(c.level) + "_best" + std::to_string(c.storedBest) +
                                    "_left" + std::to_string(c.piecesLeft);
                         });

// A damaged or hand-edited rating counts as the nearest of 0 … 3 in the scene's total, before and after a
// clear: it neither inflates the total nor overflows it.
TEST(ClearSave, StoredRatingsOutOfRangeCountAsZeroToThree) {
    PlayOptions options;
    options.level = 5;
    options.stored["UDSTAR001"] = 2147483647;
    options.stored["UDSTAR002"] = -2147483647 - 1;
    PlaySession play(options);
    EXPECT_EQ(play.game().totalStars(), 3);
    play.loadBoard(oneTapClear(0), 5);
    play.tapCell(1, 0);
    ASSERT_TRUE(play.settle());
    EXPECT_EQ(play.game().totalStars(), 6);
}

}  // namespace
}  // namespace porcamo::test
