// The pause menu as a player meets it: when the button opens it and when it does not, what the open menu
// lets through, back to game, retry and give up, the music, and the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "levels/level_data.h"
#include "scenes/play/play_tags.h"
#include "shell/driver_view.h"
#include "solver/search.h"
#include "state/common_item.h"
#include "support/boards.h"
#include "support/play_session.h"

namespace porcamo::test {
namespace {

// Every piece but the cat in the bottom left corner is a 1: a tap anywhere on the board eats.
const std::vector<std::string> kAllOnes = {
    "111111111", "111111111", "111111111", "111111111", "111111111", "111111111", "111111111", "111111111", "C11111111",
};

eng::Vec2 pauseButton(GameScene& game) { return play::Hud::pauseButtonAt(game.visibleSize()); }

// The menu's buttons as the player sees them: each item in its own menu.
struct PauseMenu {
    eng::Vec2 back, retry, giveUp;
};
PauseMenu pauseMenu(GameScene& game) {
    auto point = [](eng::Menu* menu) {
        EXPECT_NE(menu, nullptr);
        if (!menu) return eng::Vec2{};
        return menu->convertToWorldSpace(menu->getChildren().front()->getPosition());
    };
    return {point(game.pauseMenu().nodes().backMenu), point(game.pauseMenu().nodes().retryMenu),
            point(game.pauseMenu().nodes().giveUpMenu)};
}

int count(const std::vector<std::string>& ops, const std::string& op) {
    return static_cast<int>(std::count(ops.begin(), ops.end(), op));
}

TEST(Pause, OpensOnlyOnAnIdleBoardOfALevelInPlay) {
    {
        SCOPED_TRACE("during a move");
        PlaySession play;
        play.loadBoard(kTwoCats, 5);
        play.tapCell(5, 8);
        ASSERT_TRUE(play.game().moveInProgress());
        play.advance(0.3);
        play.tap(pauseButton(play.game()));
        ASSERT_TRUE(play.settle());
        play.advanceFrames(1);
        EXPECT_FALSE(play.game().paused());
        EXPECT_EQ(play.game().getChildByTag(play::kPauseWindowTag), nullptr);
    }
    {
        SCOPED_TRACE("after a failure");
        PlaySession play;
        play.loadBoard(kOneCat, 5);
        play.tapCell(5, 8);
        ASSERT_TRUE(play.settle());
        play.advance(3.5);
        play.tap(pauseButton(play.game()));
        EXPECT_FALSE(play.game().paused());
    }
    {
        SCOPED_TRACE("under the how-to-play overlay");
        PlayOptions options;
        options.stored = {};
        PlaySession play(options);
        ASSERT_TRUE(play.game().inputLocked());
        play.tap(pauseButton(play.game()));
        play.session().back();
        EXPECT_FALSE(play.game().paused());
    }
}

TEST(Pause, OpenMenuFreezesTheSceneAndTakesOnlyItsOwnButtons) {
    PlaySession play;
    GameScene& game = play.game();
    play.loadBoard(kAllOnes, 5);
    play.forget();
    play.tap(pauseButton(game));
    ASSERT_TRUE(game.paused());
    eng::Node* window = game.getChildByTag(play::kPauseWindowTag);
    ASSERT_NE(window, nullptr);
    auto* windowSprite = dynamic_cast<eng::Sprite*>(window);
    ASSERT_NE(windowSprite, nullptr);
    EXPECT_EQ(windowSprite->getImagePath(), "back/Window.png");
    EXPECT_EQ(window->getLocalZOrder(), 12);
    const float w = game.visibleSize().width;
    const float h = game.visibleSize().height;
    const PauseMenu menu = pauseMenu(game);
    EXPECT_NEAR(menu.retry.x, w / 2, 0.01);
    EXPECT_LT(menu.retry.y, h / 2);
    EXPECT_GT(menu.giveUp.y, h / 2);
    EXPECT_NEAR(menu.giveUp.y - menu.retry.y,
                game.pauseMenu().nodes().giveUpMenu->getChildren().front()->getContentSize().height / 2 +
                    game.pauseMenu().nodes().retryMenu->getChildren().front()->getContentSize().height / 2 + 30,
                0.01);
    for (const auto& child : game.getChildren()) {
        const bool menuPart = child.get() == window || child.get() == game.pauseMenu().nodes().backMenu ||
                              child.get() == game.pauseMenu().nodes().retryMenu ||
                              child.get() == game.pauseMenu().nodes().giveUpMenu ||
                              child.get() == game.pauseMenu().nodes().hintMenu;
        EXPECT_EQ(child->isPaused(), !menuPart) << "z " << child->getLocalZOrder();
    }
    EXPECT_EQ(count(play.audioOps(), "pauseBackgroundMusic"), 1);

    // The board and the pause button take nothing while the menu is open.
    play.tapCell(4, 4);
    play.tap(pauseButton(game));
    EXPECT_FALSE(game.moveInProgress());
    EXPECT_TRUE(game.paused());
    EXPECT_EQ(game.play().piecesLeft, 81);
}

TEST(Pause, BackToGameResumesWithoutEatingTheGroupUnderTheFinger) {
    // A screen 700 units tall, where the window's corner button stands over the top row of the board.
    PlayOptions options;
    options.screenHeight = 1575;
    PlaySession play(options);
    GameScene& game = play.game();
    play.loadBoard(kAllOnes, 5);
    play.tap(pauseButton(game));
    const eng::Vec2 back = pauseMenu(game).back;
    // The button stands over the board, so the closing touch ends on a piece.
    bool overPiece = false;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            if (eng::Node* piece = game.getChildByTag(play::cellTag(x, y)))
                overPiece |= piece->getBoundingBox().containsPoint(back);
    ASSERT_TRUE(overPiece) << "back to game at " << back.x << ", " << back.y;
    play.forget();

    play.tap(back);
    EXPECT_FALSE(game.paused());
    EXPECT_EQ(game.getChildByTag(play::kPauseWindowTag), nullptr);
    EXPECT_EQ(game.pauseMenu().nodes().backMenu, nullptr);
    EXPECT_FALSE(game.moveInProgress()) << "the closing touch ate the group under it";
    EXPECT_EQ(game.play().piecesLeft, 81);
    for (const auto& child : game.getChildren()) EXPECT_FALSE(child->isPaused());
    const std::vector<std::string> ops = play.audioOps();
    EXPECT_EQ(count(ops, "resumeBackgroundMusic"), 1);
    EXPECT_EQ(count(ops, "playEffect sound/button1.ogg"), 1);

    // The next touch plays.
    play.tap(back);
    EXPECT_TRUE(game.moveInProgress());
}

TEST(Pause, RetryLaysOutTheWholeLevelAgainAndCloses) {
    PlaySession play;  // level 1 from its own layout
    GameScene& game = play.game();
    const solver::Report report = solver::solve(levels::startBoard(0), levels::moveLimit(0));
    ASSERT_FALSE(report.winning.empty());
    play.tapCell(report.winning[0].x, report.winning[0].y);
    ASSERT_TRUE(play.settle());
    ASSERT_EQ(game.play().movesLeft, levels::moveLimit(0) - 1);
    ASSERT_LT(game.play().piecesLeft, 81);

    play.tap(pauseButton(game));
    ASSERT_TRUE(game.paused());
    play.forget();
    const PauseMenu menu = pauseMenu(game);
    play.tap(menu.retry);
    EXPECT_FALSE(game.paused());
    EXPECT_EQ(game.phase(), play::Phase::Ready);
    EXPECT_EQ(game.play().movesLeft, levels::moveLimit(0));
    EXPECT_EQ(game.hud().nodes().moves->getString(), std::to_string(levels::moveLimit(0)));
    EXPECT_EQ(game.play().catsFreed, 0);
    EXPECT_EQ(game.play().piecesLeft, 81);
    EXPECT_EQ(game.level(), 1);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) EXPECT_EQ(game.play().board.at(x, y), levels::layout(0)[(8 - y) * 9 + x]);
    play.advanceFrames(1);
    expectBoardAtRest(game);
    for (const auto& child : game.getChildren()) EXPECT_FALSE(child->isPaused());
    EXPECT_EQ(count(play.audioOps(), "resumeBackgroundMusic"), 1);
}

// The kitten of a freed cat comes up 1.5 s after the escape, later than the move may end: a retry in between
// lays out the level afresh, and no kitten of the old play may come up over it.
TEST(Pause, RetryRightAfterAnEscapeBringsUpNoKittenOfTheOldPlay) {
    // kTwoCats with a third cat at (0, 1) on the 1s of the bottom row: eating them frees it at once, and the
    // other two cats keep their groups, so the level plays on.
    std::vector<std::string> rows = kTwoCats;
    rows[7][0] = 'C';
    PlaySession play;
    GameScene& game = play.game();
    play.loadBoard(rows, 5);
    play.tapCell(1, 0);
    ASSERT_TRUE(play.settle());
    ASSERT_EQ(game.play().catsFreed, 1);
    ASSERT_EQ(game.getChildByTag(play::kKittenTag), nullptr) << "the move now ends before the kitten comes up";

    play.tap(pauseButton(game));
    ASSERT_TRUE(game.paused());
    play.tap(pauseMenu(game).retry);
    ASSERT_FALSE(game.paused());
    play.advance(2.0);
    EXPECT_EQ(game.play().catsFreed, 0);
    EXPECT_EQ(game.hud().nodes().catsFreed->getString(), "0");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(game.getChildByTag(play::kKittenTag + i), nullptr) << "kitten " << i;
}

TEST(Pause, GiveUpLeavesForTheTitleOnce) {
    PlaySession play;
    GameScene& game = play.game();
    play.tap(pauseButton(game));
    const PauseMenu menu = pauseMenu(game);
    play.forget();
    play.session().multitap(menu.giveUp, menu.retry);
    play.advance(1.0);
    EXPECT_EQ(play.dump()["scene"], "TitleScene");
    EXPECT_EQ(app::currentSceneId(), 0);
    const std::vector<std::string> ops = play.audioOps();
    EXPECT_EQ(count(ops, "playEffect sound/button1.ogg"), 1);
    EXPECT_EQ(count(ops, "stopBackgroundMusic"), 1);
    int rectHidden = 0;
    for (const auto& entry : play.recorded("host")) rectHidden += entry.value("method", "") == "onDisableRect";
    EXPECT_EQ(rectHidden, 1);
}

TEST(Pause, ABackgroundPeriodLeavesTheMusicOfAnOpenMenuPaused) {
    PlaySession play;
    GameScene& game = play.game();
    play.tap(pauseButton(game));
    ASSERT_TRUE(game.paused());
    play.forget();
    play.session().background();
    play.session().foreground();
    play.advanceFrames(1);
    EXPECT_EQ(count(play.audioOps(), "resumeBackgroundMusic"), 0);
    play.tap(pauseMenu(game).back);
    EXPECT_EQ(count(play.audioOps(), "resumeBackgroundMusic"), 1);
}

TEST(Pause, WithSoundOffTheMusicIsLeftAlone) {
    PlayOptions options;
    options.stored["SOUNDFLG"] = 1;
    PlaySession play(options);
    GameScene& game = play.game();
    play.forget();
    play.tap(pauseButton(game));
    ASSERT_TRUE(game.paused());
    play.tap(pauseMenu(game).back);
    EXPECT_FALSE(game.paused());
    EXPECT_EQ(play.audioOps(), std::vector<std::string>{});
}

TEST(Pause, BackKeyOpensAndClosesAndLeavesTheNextTouchToTheBoard) {
    PlaySession play;
    GameScene& game = play.game();
    play.loadBoard(kAllOnes, 5);
    play.session().back();
    EXPECT_TRUE(game.paused());
    play.session().back();
    EXPECT_FALSE(game.paused());
    EXPECT_EQ(game.getChildByTag(play::kPauseWindowTag), nullptr);
    play.tapCell(4, 4);
    EXPECT_TRUE(game.moveInProgress());
    play.session().back();
    EXPECT_FALSE(game.paused()) << "not during a move";
}

// A banner as the promotion server's reply leaves it (hidden until the clear), at `at` or the origin; then a
// one-tap clear, up to the banner's reveal. Returns the banner.
eng::Node* clearWithABanner(PlaySession& play, std::optional<eng::Vec2> at = std::nullopt) {
    GameScene& game = play.game();
    auto banner = eng::Sprite::create("back/field.png");
    banner->setVisible(false);
    if (at) banner->setPosition(at->x, at->y);
    game.addChild(banner, play::z::kBanner, play::kBannerTag);
    game.bannerFetcherForTesting().setAddressesForTesting("https://example.invalid/promo.png",
                                                          "https://example.invalid/promo");
    play.loadBoard(oneTapClear(0), 5);
    play.tapCell(1, 0);
    EXPECT_TRUE(play.settle());
    play.advance(3.5);
    EXPECT_TRUE(game.bannerShown());
    play.forget();
    return banner.get();
}

std::vector<std::string> openedUrls(PlaySession& play) {
    std::vector<std::string> urls;
    for (const auto& entry : play.recorded("host"))
        if (entry.value("method", "") == "onOpenURL") urls.push_back(entry["args"][0]);
    return urls;
}

// After a clear, while the promotion banner shows, the pause button opens its link; with the review window
// up it does nothing.
TEST(Pause, AfterAClearTheButtonOpensTheBannerLinkUnlessTheReviewWindowIsUp) {
    for (const char* language : {"en", "ja"}) {
        SCOPED_TRACE(language);
        PlayOptions options;
        options.level = 20;
        options.language = language;
        PlaySession play(options);
        GameScene& game = play.game();
        clearWithABanner(play);
        play.tap(pauseButton(game));
        const bool review = std::string(language) == "ja";
        ASSERT_EQ(game.reviewShown(), review) << "the window that decides the case";
        EXPECT_EQ(openedUrls(play),
                  review ? std::vector<std::string>{} : std::vector<std::string>{game.bannerFetcher().linkUrl()});
        EXPECT_FALSE(game.paused());
    }
}

// On a tall screen after a clear the banner lies over the pause button: one touch there opens the banner's
// link once, with one sound, though it reaches both the button and the banner's own tap.
TEST(Pause, OneTouchOnTheButtonUnderTheBannerOpensItsLinkOnce) {
    PlaySession play;
    GameScene& game = play.game();
    const eng::Size visible = game.visibleSize();
    const float bannerHeight = eng::Sprite::create("back/field.png")->getContentSize().height;
    const eng::Node* banner = clearWithABanner(play, eng::Vec2{visible.width / 2, visible.height - bannerHeight / 2});
    ASSERT_TRUE(banner->getBoundingBox().containsPoint(pauseButton(game))) << "the banner covers the button";
    play.tap(pauseButton(game));
    EXPECT_EQ(openedUrls(play), std::vector<std::string>{"https://example.invalid/promo"});
    EXPECT_EQ(play.effectTimes("sound/button1.ogg").size(), 1u);
    // The next touch on the banner is a touch of its own again.
    play.forget();
    play.tap({visible.width / 2, visible.height - 20});
    EXPECT_EQ(play.effectTimes("sound/button1.ogg").size(), 1u);
}

}  // namespace
}  // namespace porcamo::test
