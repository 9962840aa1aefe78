// Drawing only on change, seen headless: which frames the director asks to draw, against what a full redraw
// of every frame shows, on the title, on a still board, over a move with a cat's escape, a panel and a
// transition, and right after a tap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/armature/armature.h"
#include "engine/core/director.h"
#include "engine/platform/headless.h"
#include "engine/render/menu.h"
#include "shell/init_hook.h"
#include "state/common_item.h"
#include "support/boards.h"
#include "support/play_session.h"

namespace porcamo::test {
namespace {

// Small screens: every frame of a journey is drawn twice over, and the policy does not depend on the size.
constexpr int kWidth = 270, kHeight = 480;

// Plays frames one by one as a draw-on-change window would show them: the picture on screen is the last one
// drawn when the director asked for it. Every frame is also drawn in full and must equal what is on screen.
class Screen {
public:
    explicit Screen(eng::headless::Session& session) : session_(session) { redraw(); }

    // Returns how many of the frames the director asked to draw.
    int frames(int count) {
        int drawn = 0;
        for (int i = 0; i < count; ++i) {
            session_.advanceFrames(1);
            drawn += look() ? 1 : 0;
        }
        return drawn;
    }
    // After a step that ran frames itself (a tap): true when it asked to draw.
    bool look() {
        const bool wanted = eng::Director::getInstance()->needsDraw();
        eng::image::Pixels full;
        EXPECT_TRUE(session_.readFrame(full));
        if (wanted) {
            shown_ = std::move(full);
        } else if (full.rgba != shown_.rgba) {
            ADD_FAILURE() << "frame at t = " << session_.time() << " changed but was not asked to be drawn";
            shown_ = std::move(full);  // one report per missed change
        }
        return wanted;
    }
    const eng::image::Pixels& shown() const { return shown_; }

private:
    void redraw() { EXPECT_TRUE(session_.readFrame(shown_)); }
    eng::headless::Session& session_;
    eng::image::Pixels shown_;
};

// Holds every armature of the play scene in its pose: a board on which nothing moves.
void holdArmatures(GameScene& game) {
    for (const auto& child : game.getChildren())
        if (auto* a = dynamic_cast<eng::Armature*>(child.get())) a->pause();
}

PlayOptions smallScreen() {
    PlayOptions options;
    options.screenWidth = kWidth;
    options.screenHeight = kHeight;
    return options;
}

TEST(DrawOnChange, TheTitleAtRestDrawsNothingForASecondAndNothingIsDue) {
    eng::headless::Config config;
    config.screenWidth = kWidth;
    config.screenHeight = kHeight;
    eng::headless::Session session(config);
    CommonItem::resetForTesting();
    ASSERT_TRUE(session.launch(porcamoInitHook));
    session.advance(2.5);  // the logo plays for two seconds
    ASSERT_EQ(session.dump()["scene"], "TitleScene");
    Screen screen(session);
    EXPECT_EQ(screen.frames(60), 0);
    // A window may sleep until the next input: no timer or action is waiting.
    EXPECT_GT(eng::Director::getInstance()->quietSpan(), 60.0);
    CommonItem::resetForTesting();
}

// The two-cat board on the small screen, half a second in, with every armature held.
void showStillBoard(PlaySession& play) {
    play.loadBoard(kTwoCats, 5);
    play.advance(0.5);
    holdArmatures(play.game());
}

TEST(DrawOnChange, AStillBoardDrawsNothingForASecondThoughItsUpdateRuns) {
    PlaySession play(smallScreen());
    showStillBoard(play);
    Screen screen(play.session());
    EXPECT_EQ(screen.frames(60), 0);
    // The pieces' idle loops do show: once they play again, frames are drawn.
    for (const auto& child : play.game().getChildren()) child->resume();
    EXPECT_GT(screen.frames(30), 0);
}

TEST(DrawOnChange, ATapShowsItsFirstChangeInTheFrameOfTheTouch) {
    PlaySession play(smallScreen());
    showStillBoard(play);
    Screen screen(play.session());
    ASSERT_EQ(screen.frames(2), 0);
    const std::vector<uint8_t> before = screen.shown().rgba;
    play.tapCell(5, 8);
    ASSERT_TRUE(play.game().moveInProgress()) << "the tap was taken";
    EXPECT_TRUE(screen.look());
    EXPECT_NE(screen.shown().rgba, before);
}

TEST(DrawOnChange, EveryFrameOfAMoveAnEscapeAPanelAndATransitionMatchesAFullRedraw) {
    PlaySession play(smallScreen());
    // One move: the lower of the stacked cats eats, the cats reach the bottom row and walk off, the moves run
    // out and the not-cleared panel drops in; its retry button fades to a new play scene.
    play.loadBoard(kStackedCats, 1);
    Screen screen(play.session());
    screen.frames(30);
    GameScene* game = &play.game();
    play.tapCell(3, 0);
    ASSERT_TRUE(game->moveInProgress()) << "the tap was taken";
    screen.look();
    int drawn = screen.frames(60 * 8);
    ASSERT_TRUE(game->inputLocked()) << "the level has ended";
    const eng::Vec2 retry = game->notClearPanel().nodes().retryMenu->convertToWorldSpace(
        game->notClearPanel().nodes().retryItem->getPosition());
    play.tap(retry);
    screen.look();
    drawn += screen.frames(60);
    EXPECT_NE(&play.game(), game) << "the retry led to a new play scene";
    // The idle loops move all the while: nearly every frame is drawn, none is missed.
    EXPECT_GT(drawn, 60 * 8);
}

}  // namespace
}  // namespace porcamo::test
