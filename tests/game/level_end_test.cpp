// How a level ends: lost on moves or with no move left (notice, buttons, sounds, retry and title), and won
// by playing a winning line of level 1 tap by tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "levels/level_data.h"
#include "shell/driver_view.h"
#include "solver/search.h"
#include "state/common_item.h"
#include "support/boards.h"
#include "support/play_session.h"

namespace porcamo::test {
namespace {

// The four rows give each reason and each language one exit by retry and one by the title, so both
// ways out are taken from either kind of loss.
struct LossCase {
    const char* language;
    // 2 when the moves ran out, 1 when moves remain but no group is left to tap. The test picks
    // its board from this value.
    int reason;
    const char* notice;
    bool retry;  // else back to the title
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LossCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LossCase& c, std::ostream* os) { *os << c.language << " reason " << c.reason; }

class NotCleared : public ::testing::TestWithParam<LossCase> {};

TEST_P(NotCleared, DropsTheNoticeOfTheReasonAndLeadsOn) {
    const LossCase& loss = GetParam();
    PlayOptions options;
    options.language = loss.language;
    PlaySession play(options);
    // Moves used up: one move left on a board that still has another; no move left: plenty of moves.
    if (loss.reason == 2)
        play.loadBoard(kTwoCats, 1);
    else
        play.loadBoard(kOneCat, 5);
    GameScene* game = &play.game();
    const float w = game->visibleSize().width;
    const float h = game->visibleSize().height;

    // One tap ends either board: it spends the only move on the first and leaves nothing to tap on
    // the second.
    play.tapCell(5, 8);
    ASSERT_TRUE(play.settle());
    play.advanceFrames(1);
    ASSERT_TRUE(game->inputLocked()) << "the level has ended";
    EXPECT_EQ(game->notClearPanel().nodes().notice->getImagePath(), loss.notice);
    const std::vector<double> ng1 = play.effectTimes("sound/ng1.ogg");
    ASSERT_EQ(ng1.size(), 1u);
    const std::vector<std::string> ops = play.audioOps();
    EXPECT_NE(std::find(ops.begin(), ops.end(), "stopBackgroundMusic"), ops.end());

    // During the drop both buttons ignore taps, silently.
    play.advance(1.0);
    // These are the points where the buttons come to rest, written out because the panel is still
    // moving. The position checks after the drop confirm them, so the silence here is not just a
    // tap in the wrong place.
    play.tap({w / 2 + 105, h / 2 - 70});
    play.tap({w / 2 - 105, h / 2 - 70});
    play.advance(1.5);
    EXPECT_EQ(play.effectTimes("sound/button1.ogg").size(), 0u);
    EXPECT_EQ(GameScene::running(), game);
    const std::vector<double> ng2 = play.effectTimes("sound/ng2.ogg");
    ASSERT_EQ(ng2.size(), 1u);
    // Sound times carry the start of their frame, rounded to the millisecond, hence a tolerance of
    // one frame plus 0.001.
    EXPECT_NEAR(ng2[0] - ng1[0], 2.0, kFrame + 0.001);

    // With the 1.0 s and 1.5 s above this makes about 3.1 s since the loss, by which time the drop
    // is over.
    play.advance(0.6);
    EXPECT_NEAR(game->notClearPanel().nodes().notice->getPositionX(), w / 2, 0.01);
    EXPECT_NEAR(game->notClearPanel().nodes().notice->getPositionY(), h / 2, 0.01);
    EXPECT_EQ(game->notClearPanel().nodes().mask->getOpacity(), 255);
    // An item's position is relative to its menu, so it must be converted before it can be
    // compared with screen points or tapped.
    const eng::Vec2 retry = game->notClearPanel().nodes().retryMenu->convertToWorldSpace(
        game->notClearPanel().nodes().retryItem->getPosition());
    const eng::Vec2 title = game->notClearPanel().nodes().titleMenu->convertToWorldSpace(
        game->notClearPanel().nodes().titleItem->getPosition());
    EXPECT_NEAR(retry.x, w / 2 + 105, 0.01);
    EXPECT_NEAR(title.x, w / 2 - 105, 0.01);
    EXPECT_NEAR(retry.y, h / 2 - 70, 0.01);
    EXPECT_NEAR(title.y, h / 2 - 70, 0.01);

    play.tap(loss.retry ? retry : title);
    // Nothing was forgotten since the start, so this count also covers the two early taps.
    EXPECT_EQ(play.effectTimes("sound/button1.ogg").size(), 1u);
    play.advance(1.0);
    EXPECT_FALSE(eng::Director::getInstance()->isInTransition());
    if (!loss.retry) {
        EXPECT_EQ(play.dump()["scene"], "TitleScene");
        EXPECT_EQ(app::currentSceneId(), 0);
        return;
    }
    // A fresh play scene of the same level, from its stored layout and full move count.
    ASSERT_TRUE(play.hasGame());
    // Only the address of the old scene is compared; it must not be dereferenced after the change
    // of scene.
    GameScene& again = play.game();
    EXPECT_NE(&again, game);
    EXPECT_EQ(again.level(), 1);
    EXPECT_EQ(again.play().movesLeft, 8);
    EXPECT_FALSE(again.inputLocked());
    // The stored layout starts with the top row while y counts from the bottom: cell (5, 8) is
    // index 5 and cell (0, 0) is index 72.
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) EXPECT_EQ(again.play().board.at(x, y), levels::layout(0)[(8 - y) * 9 + x]);
    EXPECT_EQ(app::currentSceneId(), 2);
}

// In the image names the first digit follows the language, 0 for ja and 1 for en, and the second
// is the reason.
INSTANTIATE_TEST_SUITE_P(Reasons, NotCleared,
                         ::testing::Values(LossCase{"ja", 2, "back/StageClear/Notcleared02.png", true},
                                           LossCase{"en", 2, "back/StageClear/Notcleared12.png", false},
                                           LossCase{"ja", 1, "back/StageClear/Notcleared01.png", false},
                                           LossCase{"en", 1, "back/StageClear/Notcleared11.png", true}),
                         [](const auto& testCase) {
                             // Gives names such as ja_reason2_retry. GoogleTest accepts only
                             // letters, digits and underscores here, and each name must be unique.
                             return std::string(testCase.param.language) + "_reason" +
                                    std::to_string(testCase.param.reason) +
                                    (testCase.param.retry ? "_retry" : "_title");
                         });

TEST(NotClearedButtons, BothInOneEventLeaveOnceForTheFirst) {
    PlaySession play;
    play.loadBoard(kOneCat, 5);
    GameScene* game = &play.game();
    play.tapCell(5, 8);
    ASSERT_TRUE(play.settle());
    play.advance(3.1);
    ASSERT_EQ(game->phase(), play::Phase::NotCleared);
    const eng::Vec2 retry = game->notClearPanel().nodes().retryMenu->convertToWorldSpace(
        game->notClearPanel().nodes().retryItem->getPosition());
    const eng::Vec2 title = game->notClearPanel().nodes().titleMenu->convertToWorldSpace(
        game->notClearPanel().nodes().titleItem->getPosition());
    // Drops the records of the scene's start and of the loss, so the counts below cover only what
    // the two touches cause.
    play.forget();

    // The order matters: the title is touched first, so it must win over retry.
    play.session().multitap(title, retry);
    play.advance(1.0);
    EXPECT_EQ(play.dump()["scene"], "TitleScene");
    EXPECT_EQ(app::currentSceneId(), 0);
    EXPECT_EQ(play.effectTimes("sound/button1.ogg").size(), 1u);
    // No play scene was built behind the title's back: its music would play on the title.
    const std::vector<std::string> ops = play.audioOps();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "playBackgroundMusic sound/game.ogg"), 0);
}

// The solver gets the same board and move limit as the session, level 1 being index 0, so its line
// can be replayed cell by cell.
TEST(Clear, AWinningLineOfLevel1PlayedTapByTapReachesTheClear) {
    const solver::Report report = solver::solve(levels::startBoard(0), levels::moveLimit(0));
    ASSERT_TRUE(report.clearable);
    PlaySession play;
    GameScene& game = play.game();
    for (size_t i = 0; i < report.winning.size(); ++i) {
        ASSERT_FALSE(game.inputLocked()) << "the level ended early, before tap " << i;
        play.tapCell(report.winning[i].x, report.winning[i].y);
        // A refused tap would leave the board out of step with the solver's line and make every
        // later tap meaningless, so the test stops here.
        ASSERT_TRUE(game.moveInProgress()) << "tap " << i << " was not taken";
        ASSERT_TRUE(play.settle());
        SCOPED_TRACE("after tap " + std::to_string(i));
        expectBoardAtRest(game);
        // Each tap costs one move of the 8: after tap 0 there are 7 left.
        EXPECT_EQ(game.play().movesLeft, 8 - static_cast<int>(i) - 1);
    }
    play.advanceFrames(1);
    EXPECT_EQ(game.play().catsFreed, game.play().catCount);
    EXPECT_TRUE(game.inputLocked());
    bool cleared = false;
    // rfind with position 0 matches only at the start of the text, so whatever follows the words
    // is ignored.
    for (const auto& line : play.recorded("log"))
        cleared |= line["tag"] == "game" && line["text"].get<std::string>().rfind("stage clear", 0) == 0;
    EXPECT_TRUE(cleared);
    EXPECT_EQ(play.effectTimes("sound/ng1.ogg").size(), 0u);
}

}  // namespace
}  // namespace porcamo::test
