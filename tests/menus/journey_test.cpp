// A player's way through the game from launch: logo, title, level selection, level 1 won, level 2 lost, back to
// the title and into level selection again, where level 1's stars show and level 2 is open.
#include <gtest/gtest.h>

#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "state/common_item.h"
#include "state/progress.h"
#include "support/menu_session.h"
#include "support/scratch.h"

namespace porcamo::test {
namespace {

void tapCells(PlaySession& play, const std::vector<std::pair<int, int>>& cells) {
    for (const auto& [x, y] : cells) {
        play.tapCell(x, y);
        play.advance(3.0);
    }
}

TEST(Journey, FromLaunchThroughLevelOneWonAndLevelTwoLostBackToLevelSelection) {
    const svc_test::ScratchDir data;  // one data directory for every launch of the test, removed after it
    PlayOptions options = fromLaunch();
    options.dataDir = data.path();
    {
        PlaySession play(options);
        toSelect(play);
        play.tap(levelButton(1));
        play.advance(1.0);
        ASSERT_TRUE(play.hasGame());
        ASSERT_NE(play.game().help().closeMenu(), nullptr) << "a first play opens the rules";
        play.tap(centreOf(play.game().help().closeMenu()->getChildren().front().get()));
        tapCells(play, {{0, 5}, {5, 6}, {3, 5}, {1, 0}});
        play.advance(2.0);
        EXPECT_EQ(play.game().play().catsFreed, 1);
        EXPECT_GE(Progress::stars(1), 1);
        EXPECT_TRUE(Progress::isOpen(2));
    }
    // The next launch on the same data: level 2 open, then lost on moves, and back to the title.
    PlaySession play(options);
    toSelect(play);
    const int starsOfLevel1 = Progress::stars(1);
    EXPECT_EQ(select().levelOpen[1], 1);
    play.tap(levelButton(2));
    play.advance(1.0);
    ASSERT_TRUE(play.hasGame());
    EXPECT_EQ(play.game().level(), 2);
    tapCells(play, {{1, 7}, {0, 6}, {2, 6}, {4, 5}, {2, 4}, {4, 4}, {0, 0}});
    play.advance(4.0);
    EXPECT_EQ(play.game().play().movesLeft, 0);
    // The notice's menus slid in: the button's place on screen is its menu's place plus its own.
    eng::Menu* toTitle = play.game().notClearPanel().nodes().titleMenu;
    play.tap(toTitle->getPosition() + centreOf(toTitle->getChildren().front().get()));
    ASSERT_TRUE(waitForTitle(play));
    play.tap(centreOf(title().startItem));
    ASSERT_TRUE(waitForSelect(play));
    SelectLevelScene& s = select();
    EXPECT_EQ(s.levelStars[0], starsOfLevel1);
    EXPECT_EQ(s.totalLabel->getString(), std::to_string(starsOfLevel1));
    int filled = 0;
    for (int tag : porcamo::select_level::kFilledStarTag) filled += s.getChildByTag(1 + tag) ? 1 : 0;
    EXPECT_EQ(filled, starsOfLevel1);
    EXPECT_EQ(s.levelOpen[1], 1);
    EXPECT_EQ(s.levelOpen[2], 0);
}

}  // namespace
}  // namespace porcamo::test
