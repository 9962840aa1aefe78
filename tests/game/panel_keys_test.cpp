// The result panels by keyboard and when the way on cannot be built: Enter presses the panel's own button
// with no focus given yet, the back key leaves to the title, a player on the keyboard finds that button
// focused when the panel comes to rest, and a scene that fails to build leaves the not-cleared panel live.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/director.h"
#include "engine/render/menu.h"
#include "engine/render/menu_focus.h"
#include "scenes/title/title_scene.h"
#include "shell/driver_view.h"
#include "state/navigation.h"
#include "support/boards.h"
#include "support/play_session.h"

namespace porcamo::test {
namespace {

eng::MenuItem* focused() { return eng::MenuFocus::instance().focused(); }

// Plays the loaded level to its end: a clear with one tap, or a loss (no move left) with one tap.
void endLevel(PlaySession& play, bool clear) {
    if (clear) {
        play.loadBoard(oneTapClear(0), 5);
        play.tapCell(1, 0);
    } else {
        play.loadBoard(kOneCat, 5);
        play.tapCell(5, 8);
    }
    ASSERT_TRUE(play.settle());
}

struct PanelKeyCase {
    const char* name;
    int level;
    bool clear;           // the clear panel, else the not-cleared one
    const char* key;      // pressed with no button focused
    const char* leadsTo;  // "next": the next level in this scene, "retry": a new scene of the level, "title"
};

void PrintTo(const PanelKeyCase& c, std::ostream* os) { *os << c.name; }

class PanelKey : public ::testing::TestWithParam<PanelKeyCase> {};

TEST_P(PanelKey, PressedOnThePanelAtRestWithNoFocus) {
    const PanelKeyCase& c = GetParam();
    PlayOptions options;
    options.level = c.level;
    PlaySession play(options);
    GameScene* game = &play.game();
    endLevel(play, c.clear);
    // Before the panel is at rest a key does nothing.
    play.session().key(c.key);
    play.advance(0.1);
    EXPECT_EQ(GameScene::running(), game);
    EXPECT_EQ(game->level(), c.level);
    play.advance(c.clear ? 5.5 : 3.1);
    ASSERT_EQ(game->phase(), c.clear ? play::Phase::Cleared : play::Phase::NotCleared);
    play.tap({2, 2});  // a touch: the keyboard's turn and any focus end
    ASSERT_EQ(focused(), nullptr);
    play.forget();

    play.session().key(c.key);
    EXPECT_EQ(play.effectTimes("sound/button1.ogg").size(), 1u) << "one button was pressed";
    play.advance(1.0);
    const std::string to = c.leadsTo;
    if (to == "title") {
        EXPECT_EQ(play.dump()["scene"], "TitleScene");
        EXPECT_EQ(app::currentSceneId(), 0);
    } else if (to == "next") {
        ASSERT_EQ(GameScene::running(), game) << "the next level is played in the same scene";
        EXPECT_EQ(game->level(), c.level + 1);
        EXPECT_EQ(game->phase(), play::Phase::Ready);
    } else {
        ASSERT_TRUE(play.hasGame());
        EXPECT_NE(&play.game(), game);
        EXPECT_EQ(play.game().level(), c.level);
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelKey,
                         ::testing::Values(PanelKeyCase{"clear_enter_next", 1, true, "enter", "next"},
                                           PanelKeyCase{"clear_space_next", 1, true, "space", "next"},
                                           PanelKeyCase{"clear_escape_title", 1, true, "escape", "title"},
                                           PanelKeyCase{"last_level_enter_title", 100, true, "enter", "title"},
                                           PanelKeyCase{"not_cleared_enter_retry", 1, false, "enter", "retry"},
                                           PanelKeyCase{"not_cleared_escape_title", 1, false, "escape", "title"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PanelFocus, AKeyboardPlayerFindsThePanelsButtonFocusedWhenItComesToRest) {
    PlaySession play;
    GameScene& game = play.game();
    endLevel(play, true);
    play.session().key("h");  // a key while the presentation runs: the keyboard is in use
    play.advance(3.5);
    EXPECT_EQ(focused(), nullptr) << "no focus while the panel's buttons are locked";
    play.advance(2.0);
    ASSERT_EQ(game.phase(), play::Phase::Cleared);
    EXPECT_EQ(focused(), game.clearPanel().nodes().nextItem);
    // Tab moves it on from there, and Enter presses what has it.
    play.session().key("backtab");
    EXPECT_EQ(focused(), game.clearPanel().nodes().shareItem);
}

TEST(NotClearedPanel, StaysLiveWhenTheSceneToGoToCannotBeBuilt) {
    PlaySession play;
    GameScene* game = &play.game();
    endLevel(play, false);
    play.advance(3.1);
    ASSERT_EQ(game->phase(), play::Phase::NotCleared);
    const auto& nodes = game->notClearPanel().nodes();
    const eng::Vec2 retry = nodes.retryMenu->convertToWorldSpace(nodes.retryItem->getPosition());
    const eng::Vec2 title = nodes.titleMenu->convertToWorldSpace(nodes.titleItem->getPosition());
    Navigation::setScenes({.title = [] { return std::shared_ptr<eng::Scene>(); },
                           .selectLevel = nullptr,
                           .play = [](int) { return std::shared_ptr<eng::Scene>(); }});
    play.forget();
    for (const eng::Vec2 button : {retry, title, retry}) {
        play.tap(button);
        play.advance(1.0);
        EXPECT_EQ(GameScene::running(), game);
        EXPECT_EQ(game->phase(), play::Phase::NotCleared);
    }
    EXPECT_EQ(play.effectTimes("sound/button1.ogg").size(), 3u) << "each press was taken";
    EXPECT_EQ(game->phases().refusals(), 0);

    Navigation::setScenes({.title = [] { return TitleScene::createScene(); },
                           .selectLevel = nullptr,
                           .play = [](int level) { return GameScene::createScene(level); }});
    play.tap(retry);
    play.advance(1.0);
    ASSERT_TRUE(play.hasGame());
    EXPECT_NE(&play.game(), game);
}

// The clear panel's end and its next to a page that asks for more stars, and the pause menu's give up, with no
// scene to go to: the scene stays as it was (its level too), its buttons live; once a scene can be built, the
// same button leaves.
TEST(LeavingPlay, StaysAsItWasWhenTheSceneToGoToCannotBeBuilt) {
    struct Case {
        const char* name;
        bool clear;  // the clear panel's button, else the pause menu's give up
        bool next;
    };
    for (const Case& c :
         {Case{"end", true, false}, Case{"next to a locked page", true, true}, Case{"give up", false, false}}) {
        PlayOptions options;
        options.level = 20;  // level 21 opens a page that asks for 40 stars
        PlaySession play(options);
        GameScene* game = &play.game();
        eng::Menu* menu = nullptr;
        if (c.clear) {
            endLevel(play, true);
            play.advance(5.3);
            ASSERT_EQ(game->phase(), play::Phase::Cleared) << c.name;
            menu = c.next ? game->clearPanel().nodes().nextMenu : game->clearPanel().nodes().endMenu;
        } else {
            play.session().back();
            ASSERT_EQ(game->phase(), play::Phase::Paused) << c.name;
            menu = game->pauseMenu().nodes().giveUpMenu;
        }
        const eng::Vec2 button = menu->convertToWorldSpace(menu->getChildren().front()->getPosition());
        const play::Phase was = game->phase();
        Navigation::setScenes({.title = [] { return std::shared_ptr<eng::Scene>(); },
                               .selectLevel = [] { return std::shared_ptr<eng::Scene>(); },
                               .play = [](int) { return std::shared_ptr<eng::Scene>(); }});
        play.tap(button);
        play.advance(1.0);
        EXPECT_EQ(GameScene::running(), game) << c.name;
        EXPECT_EQ(game->phase(), was) << c.name;
        EXPECT_EQ(game->level(), 20) << c.name;
        EXPECT_EQ(game->phases().refusals(), 0) << c.name;

        Navigation::setScenes({.title = [] { return TitleScene::createScene(); },
                               .selectLevel = nullptr,
                               .play = [](int level) { return GameScene::createScene(level); }});
        play.tap(button);
        EXPECT_EQ(game->phase(), play::Phase::Leaving) << c.name;
        EXPECT_EQ(game->level(), c.next ? 21 : 20) << c.name << ": leaves one level on after next";
        play.advance(1.0);
        EXPECT_EQ(play.dump()["scene"], "TitleScene") << c.name;
    }
}

}  // namespace
}  // namespace porcamo::test
