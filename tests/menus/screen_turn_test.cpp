// A screen that changes shape under a running game (a page resized, a phone turned): the title and level
// selection are laid out anew at once; a level keeps the shape it was laid out for, letterboxed, until it is
// left, and the scene after it is laid out for the new shape.
#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/platform/application.h"
#include "state/navigation.h"
#include "support/menu_session.h"

namespace porcamo::test {
namespace {

eng::Director& director() { return *eng::Director::getInstance(); }

// What a window does when its size changes: a new frame, and the game told when the shape asks for more.
void turn(PlaySession& play, float width, float height) {
    director().resizeFrame({width, height});
    eng::Application::getInstance()->applicationScreenChanged();
    play.advance(0.2);
}

float shownHeight() { return director().getRunningScene()->getContentSize().height; }

TEST(ScreenTurn, MenusAreLaidOutAnewAndALevelKeepsItsShapeUntilLeft) {
    PlaySession play(fromLaunch({{"UDHOWTOPLAY", 1}}));
    ASSERT_TRUE(waitForTitle(play));
    const TitleScene* before = &title();
    play.forget();
    turn(play, 1440, 1080);  // landscape: the nearest shape the game takes is 3 : 4
    EXPECT_NE(&title(), before) << "the title was not made again";
    EXPECT_FLOAT_EQ(director().getVisibleSize().height, 640.0f);
    EXPECT_FLOAT_EQ(shownHeight(), 640.0f);
    EXPECT_EQ(director().getViewport().width, 810.0f) << "a 3 : 4 picture as tall as the frame, centred";
    EXPECT_EQ(director().getViewport().x, 315.0f);
    for (const std::string& call : hostCalls(play)) EXPECT_NE(call, "onLaunchInterstitial") << "the same visit";

    toSelect(play);
    EXPECT_FLOAT_EQ(shownHeight(), 640.0f);
    play.tap(centreOf(select().nextMenu->getChildren().front().get()));
    ASSERT_EQ(select().currentPage, 2);
    turn(play, 1080, 1920);
    ASSERT_TRUE(waitForSelect(play));
    EXPECT_NEAR(shownHeight(), 853.333f, 1e-3f);
    EXPECT_EQ(director().getViewport().width, 1080.0f);
    EXPECT_EQ(select().currentPage, 2) << "the page the player was looking at";
    play.tap(centreOf(select().backMenu->getChildren().front().get()));
    ASSERT_EQ(select().currentPage, 1);

    play.tap(levelButton(1));
    play.advance(1.5);
    ASSERT_TRUE(play.hasGame());
    GameScene* level = &play.game();
    turn(play, 1440, 1080);
    ASSERT_TRUE(play.hasGame());
    EXPECT_EQ(&play.game(), level) << "a level in progress is not made again";
    EXPECT_NEAR(director().getVisibleSize().height, 853.333f, 1e-3f);
    EXPECT_FLOAT_EQ(director().getViewport().height, 1080.0f) << "its 9 : 16 picture letterboxed in the frame";
    EXPECT_FLOAT_EQ(director().getViewport().width, 608.0f);

    ASSERT_TRUE(Navigation::toSelectLevel());
    ASSERT_TRUE(waitForSelect(play));
    play.advance(0.5);
    EXPECT_FLOAT_EQ(shownHeight(), 640.0f) << "the scene after the level takes the frame's shape";
    EXPECT_FLOAT_EQ(director().getViewport().width, 810.0f);
}

// A change of under half a unit in the visible size (a window a pixel narrower) is taken without a new layout.
TEST(ScreenTurn, ANearlySameShapeIsTakenAtOnce) {
    PlaySession play(fromLaunch({{"UDHOWTOPLAY", 1}}));
    ASSERT_TRUE(waitForTitle(play));
    const TitleScene* before = &title();
    turn(play, 1081, 1921);
    EXPECT_EQ(&title(), before);
    EXPECT_FLOAT_EQ(director().getViewport().width, 1081.0f);
    EXPECT_FLOAT_EQ(director().getVisibleSize().height, director().frameVisibleSize().height);
}

}  // namespace
}  // namespace porcamo::test
