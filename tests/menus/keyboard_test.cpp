// The menus by keyboard alone: Tab walks every button a player can press on the title, the how-to-play pages
// and level selection, each once, never one that is hidden or locked; Enter presses the focused one.
#include <set>

#include <gtest/gtest.h>

#include "engine/render/menu.h"
#include "engine/render/menu_focus.h"
#include "engine/render/sprite.h"
#include "engine/services/store.h"
#include "scenes/select_level/select_level_nodes.h"
#include "state/common_item.h"
#include "support/menu_session.h"

namespace porcamo::test {
namespace {

eng::MenuItem* focused() { return eng::MenuFocus::instance().focused(); }

// Presses Tab until the focus comes back to where the walk began: every button it met, in order.
std::vector<eng::MenuItem*> tabWalk(PlaySession& play) {
    std::vector<eng::MenuItem*> walk;
    for (int i = 0; i < 40; ++i) {
        play.session().key("tab");
        if (!walk.empty() && focused() == walk.front()) return walk;
        walk.push_back(focused());
    }
    ADD_FAILURE() << "the focus never came back round";
    return walk;
}

std::set<eng::MenuItem*> asSet(const std::vector<eng::MenuItem*>& v) { return {v.begin(), v.end()}; }

// Moves the focus onto `item` with Tab and presses Enter.
void press(PlaySession& play, eng::MenuItem* item) {
    for (int i = 0; i < 40 && focused() != item; ++i) play.session().key("tab");
    ASSERT_EQ(focused(), item) << "the button is never focused";
    play.session().key("enter");
}

eng::MenuItem* itemOf(eng::Menu* menu) { return static_cast<eng::MenuItem*>(menu->getChildren().front().get()); }

TEST(Keyboard, TheTitleAndItsHowToPlayPagesAreWalkedAndPressedByKeys) {
    PlaySession play(fromLaunch());
    ASSERT_TRUE(waitForTitle(play));
    TitleScene& t = title();
    EXPECT_EQ(focused(), nullptr) << "no focus before a key";
    const auto walk = tabWalk(play);
    EXPECT_EQ(walk.size(), 5u);
    EXPECT_EQ(asSet(walk),
              (std::set<eng::MenuItem*>{t.twitterItem, t.musicToggle, t.helpItem, t.osusumeItem, t.startItem}));
    EXPECT_EQ(walk.front(), t.twitterItem) << "reading order: the share row is the top row";

    press(play, t.musicToggle);
    EXPECT_EQ(CommonItem::sharedCommonItem()->soundOff, 1);
    press(play, t.helpItem);
    play.advance(0.5);
    ASSERT_TRUE(t.helpShown);
    // While the pages are up, only their own controls take the focus: the title's buttons are locked.
    EXPECT_EQ(asSet(tabWalk(play)), (std::set<eng::MenuItem*>{itemOf(t.help.backMenu()), itemOf(t.help.nextMenu()),
                                                              itemOf(t.help.closeMenu())}));
    press(play, itemOf(t.help.nextMenu()));
    EXPECT_EQ(t.help.page(), 2);
    press(play, itemOf(t.help.closeMenu()));
    EXPECT_FALSE(t.helpShown);
    EXPECT_EQ(tabWalk(play).size(), 5u) << "the title's buttons take the focus again";

    press(play, t.startItem);
    EXPECT_TRUE(waitForSelect(play));
}

TEST(Keyboard, LevelSelectionWalksTheOpenLevelsAndThePagingButtonsOnly) {
    PlaySession play(fromLaunch({{"SOPEN002", 1}, {"SOPEN003", 1}}));
    toSelect(play);
    SelectLevelScene& s = select();
    const auto level = [&](int n) {
        return static_cast<eng::MenuItem*>(
            s.getChildByTag(n + porcamo::select_level::kMenuTag)->getChildByTag(n + porcamo::select_level::kItemTag));
    };
    eng::MenuItem* back = itemOf(s.backMenu);
    eng::MenuItem* next = itemOf(s.nextMenu);
    EXPECT_EQ(tabWalk(play), (std::vector<eng::MenuItem*>{level(1), level(2), level(3), back, next}));
    // Page 2 is locked: none of its levels is open, so only the paging buttons remain.
    press(play, next);
    EXPECT_EQ(s.currentPage, 2);
    EXPECT_EQ(asSet(tabWalk(play)), (std::set<eng::MenuItem*>{back, next}));
    press(play, back);
    EXPECT_EQ(s.currentPage, 1);
    // Down from the paging row stays; up from it reaches the grid.
    play.session().key("up");
    EXPECT_NE(focused(), back);
    press(play, level(3));
    play.advance(1.0);
    ASSERT_TRUE(play.hasGame());
    EXPECT_EQ(play.game().level(), 3);
}

TEST(Keyboard, EscapeStaysTheBackKeyAndATouchHidesTheFocus) {
    PlaySession play(fromLaunch());
    toSelect(play);
    play.session().key("tab");
    EXPECT_NE(focused(), nullptr);
    play.tap({5, 5});  // on no button
    EXPECT_EQ(focused(), nullptr);
    play.session().key("escape");
    EXPECT_TRUE(waitForTitle(play));
}

TEST(Keyboard, EscapeClosesTheHowToPlayPagesOfTheTitle) {
    PlaySession play(fromLaunch());
    ASSERT_TRUE(waitForTitle(play));
    TitleScene& t = title();
    press(play, t.helpItem);
    play.advance(0.5);
    ASSERT_TRUE(t.helpShown);
    play.forget();
    play.session().key("escape");
    EXPECT_FALSE(t.helpShown);
    EXPECT_FALSE(t.help.mask()->isVisible());
    EXPECT_EQ(effects(play), std::vector<std::string>{"sound/button1.ogg"}) << "as the close button sounds";
    // Closed, the back key is the title's again (it has none): the pages stay shut and nothing else happens.
    play.session().key("escape");
    play.advance(0.5);
    EXPECT_FALSE(t.help.mask()->isVisible());
    EXPECT_NE(TitleScene::running(), nullptr);
    // Opened again, Escape closes them again.
    press(play, t.helpItem);
    play.advance(0.5);
    play.session().key("escape");
    EXPECT_FALSE(t.helpShown);
}

TEST(Keyboard, EscapeClosesTheHowToPlayPagesOfAFirstPlayForGood) {
    // The first play opens the pages over the board: Escape closes them for good and hands the board over.
    PlayOptions first;
    first.stored.clear();
    PlaySession level(first);
    GameScene& game = level.game();
    level.advance(0.5);
    ASSERT_TRUE(game.help().mask()->isVisible());
    level.session().key("escape");
    EXPECT_FALSE(game.help().mask()->isVisible());
    EXPECT_EQ(game.phase(), play::Phase::Ready);
    EXPECT_EQ(eng::Store::getInstance()->getIntegerForKey("UDHOWTOPLAY", 0), 1);
    // The next Escape is the scene's own back key again: the pause menu.
    level.session().key("escape");
    EXPECT_EQ(game.phase(), play::Phase::Paused);
}

}  // namespace
}  // namespace porcamo::test
