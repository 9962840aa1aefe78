// The clear presentation and what follows it, played like a player: the timeline of sounds, host calls and
// panel, the guards on the panel buttons, the next level in the same scene and the page gates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/armature/armature.h"
#include "engine/core/director.h"
#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "levels/level_data.h"
#include "shell/driver_view.h"
#include "state/common_item.h"
#include "support/boards.h"
#include "support/play_session.h"

namespace porcamo::test {
namespace {

// A sound or call fires on the first frame at or after its moment, so a recorded time may sit a
// whole frame away from the nominal one; the extra millisecond absorbs rounding.
constexpr double kSlack = kFrame + 0.001;

// Left-pads to three digits, the form the store keys use: 7 gives "007", 21 gives "021". The level
// must have at most three digits, since the subtraction is unsigned and would wrap for four.
std::string padded(int level) {
    std::string digits = std::to_string(level);
    return std::string(3 - digits.size(), '0') + digits;
}

// Stored best ratings of other levels that add up to `total` (levels from 1 up, skipping `except`).
void storeStars(PlayOptions& options, int total, int except) {
    // Hands out threes until less than three is left, and the last level takes the rest: 37 puts
    // three on levels 1 to 12 and one on level 13. A total of zero stores nothing.
    for (int n = 1; total > 0; ++n) {
        if (n == except) continue;
        const int s = std::min(3, total);
        options.stored["UDSTAR" + padded(n)] = s;
        total -= s;
    }
}

// The size check comes first because the loop indexes both lists by the length of `got`. A failed
// ASSERT leaves only this helper, so the calling test runs on.
void expectTimes(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], kSlack) << what << " #" << i;
}

void expectTimesNear(const std::vector<double>& got, const std::vector<double>& want) {
    expectTimes(got, want, "times");
}

// Clears the running level with one tap, `extra` pieces left; returns the time of the clear (the frame in
// which the move ended, when its first sound plays).
double clearNow(PlaySession& play, int extra) {
    // Sets up a board that the single tap at (1, 0) clears, with five moves to spend. The number
    // of pieces left decides the rating: none gives three stars, five gives two, six gives one.
    play.loadBoard(oneTapClear(extra), 5);
    play.tapCell(1, 0);
    // EXPECT and not ASSERT: gtest's fatal checks need a void function, and this one returns a
    // time.
    EXPECT_TRUE(play.settle());
    const double t0 = play.time();
    EXPECT_TRUE(play.game().resultAnimating());
    // Expects exactly one ok1 in the whole record, so a test that clears twice in one session has
    // to call forget() in between. With the sound off there is nothing to compare.
    if (CommonItem::sharedCommonItem()->soundOff == 0) expectTimesNear(play.effectTimes("sound/ok1.ogg"), {t0});
    return t0;
}

// An item's position is relative to its menu, while taps and the layout checks use world
// coordinates. Read the point again after the panel has moved; an earlier one is stale.
eng::Vec2 itemPoint(eng::Menu* menu, eng::MenuItem* item) { return menu->convertToWorldSpace(item->getPosition()); }

// Times of the host calls of this method.
std::vector<double> hostTimes(PlaySession& play, const std::string& method) {
    std::vector<double> times;
    // The fallbacks keep odd entries harmless: one without a method matches no name asked for
    // here, and one without a time yields -1, which no expected time comes near.
    for (const auto& entry : play.recorded("host"))
        if (entry.value("method", "") == method) times.push_back(entry.value("t", -1.0));
    return times;
}

// Times of the music started with this path and loop setting.
std::vector<double> musicTimes(PlaySession& play, const std::string& path, bool loop) {
    std::vector<double> times;
    // The fallback for a missing loop flag is the opposite of the one wanted, so an entry that
    // does not say whether it loops is never counted.
    for (const auto& entry : play.recorded("audio"))
        if (entry.value("op", "") == "playBackgroundMusic" && entry.value("path", "") == path &&
            entry.value("loop", !loop) == loop)
            times.push_back(entry.value("t", -1.0));
    return times;
}

// Walks the presentation by absolute moments: each advance runs to t0 plus an offset minus the
// current time, so frame rounding does not add up from step to step. Sounds and host calls are
// compared at the end, from the times in the record.
TEST(ClearPresentation, ThreeStarTimelineAndButtonsThatWaitForIt) {
    PlaySession play;
    GameScene& game = play.game();
    const float w = game.visibleSize().width;
    const float h = game.visibleSize().height;
    const double t0 = clearNow(play, 0);
    const std::vector<std::string> ops = play.audioOps();
    EXPECT_NE(std::find(ops.begin(), ops.end(), "stopBackgroundMusic"), ops.end());
    EXPECT_TRUE(game.inputLocked());
    EXPECT_TRUE(game.resultAnimating());

    // Looks the sprite up afresh on each call, because the scene drops it during the presentation
    // and a kept pointer would then dangle.
    auto picture = [&]() -> eng::Sprite* {
        for (const auto& child : game.getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(child.get()))
                if (s->getImagePath() == "back/StageClear/StageClear.png") return s;
        return nullptr;
    };
    ASSERT_NE(picture(), nullptr);
    // One frame past the nominal moment, so that the movement ending at 2.0 s has had its last
    // step.
    play.advance(t0 + 2.0 + kFrame - play.time());
    ASSERT_NE(picture(), nullptr);
    EXPECT_NEAR(picture()->getPositionY(), h / 2, 0.01) << "landed at 2.0 s";
    play.advance(t0 + 3.1 + kFrame - play.time());
    EXPECT_EQ(picture(), nullptr) << "gone at 3.0 s";
    EXPECT_NEAR(game.clearPanel().nodes().back->getPositionX(), w / 2, 0.01) << "panel in place at 3.1 s";
    EXPECT_NEAR(game.clearPanel().nodes().slots[0]->getPositionX(), w / 2 - 90, 0.01);
    EXPECT_NEAR(itemPoint(game.clearPanel().nodes().nextMenu, game.clearPanel().nodes().nextItem).x, w / 2 + 120, 0.01);
    EXPECT_EQ(game.clearPanel().nodes().level->getString(), "1");

    // Taps on every panel button before 5.2 s do nothing.
    const eng::Vec2 next = itemPoint(game.clearPanel().nodes().nextMenu, game.clearPanel().nodes().nextItem);
    const eng::Vec2 end = itemPoint(game.clearPanel().nodes().endMenu, game.clearPanel().nodes().endItem);
    play.advance(t0 + 5.1 - play.time());
    play.tap(next);
    play.tap(end);
    // An accepted press plays button1, so its absence shows that both taps were dropped and not
    // merely slow to act.
    EXPECT_EQ(play.effectTimes("sound/button1.ogg").size(), 0u);
    EXPECT_TRUE(game.resultAnimating());
    play.advance(t0 + 5.2 + kFrame - play.time());
    EXPECT_FALSE(game.resultAnimating());

    expectTimes(musicTimes(play, "sound/ok2.ogg", false), {t0 + 0.5}, "ok2 music");
    expectTimes(play.effectTimes("sound/close.ogg"), {t0 + 2.8}, "close sound");
    expectTimes(hostTimes(play, "onDisableBanner"), {t0 + 2.8}, "banner hidden");
    expectTimes(hostTimes(play, "onVisibleRect"), {t0 + 3.1}, "rectangle shown");
    // The stars follow each other by 0.2 s, and the buttons come free 1.2 s after the last one:
    // 4.0 + 1.2 = 5.2 s for three stars.
    expectTimes(play.effectTimes("sound/star.ogg"), {t0 + 3.6, t0 + 3.8, t0 + 4.0}, "star sounds");
    for (eng::Sprite* mark : game.clearPanel().nodes().marks) {
        EXPECT_TRUE(mark->isVisible());
        EXPECT_NEAR(mark->getScale(), 1.0, 1e-4);
    }
    EXPECT_NEAR(game.clearPanel().nodes().marks[2]->getPositionX(), w / 2 + 90, 0.01);
}

// Each star less shortens the wait by 0.2 s: the last star sounds at 3.8 s for two and 3.6 s for
// one, which frees the buttons at 5.0 s and 4.8 s. Five and six pieces left lie on either side of
// the line between two stars and one.
TEST(ClearPresentation, FewerStarsSpinFewerAndFreeTheButtonsSooner) {
    const struct {
        int extra, stars;
        double free;
    } cases[] = {{5, 2, 5.0}, {6, 1, 4.8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stars);
        PlaySession play;
        GameScene& game = play.game();
        const double t0 = clearNow(play, c.extra);
        // Stops a frame short of the moment and then crosses it with two frames, which pins the
        // release from both sides.
        play.advance(t0 + c.free - kFrame - play.time());
        EXPECT_TRUE(game.resultAnimating());
        play.advance(2 * kFrame);
        EXPECT_FALSE(game.resultAnimating());
        EXPECT_EQ(play.effectTimes("sound/star.ogg").size(), static_cast<size_t>(c.stars));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(game.clearPanel().nodes().marks[k]->isVisible(), k < c.stars) << k;
    }
}

TEST(ClearPresentation, SoundOffPlaysNothingAndLeavesTheMusicAlone) {
    PlayOptions options;
    options.stored["SOUNDFLG"] = 1;
    PlaySession play(options);
    const double t0 = clearNow(play, 0);
    play.advance(t0 + 5.3 - play.time());
    // The list has to be wholly empty, so even the stop of the background music, which a clear
    // with sound makes, must not be issued. The visible part keeps its timing, as the two checks
    // after this show.
    EXPECT_EQ(play.audioOps(), std::vector<std::string>{});
    EXPECT_FALSE(play.game().resultAnimating());
    EXPECT_EQ(hostTimes(play, "onVisibleRect").size(), 1u);
}

// The next level from the panel: played in the same scene unless it opens a page the stars do not reach.
struct NextCase {
    // The level that is cleared; the one under test is the next, level + 1.
    int level;
    // The star total once this clear has been counted. It includes the three stars of the clear
    // itself, so it cannot be below 3.
    int starsAfterClear;
    // True when the next level is laid out in the same scene, false when the player is sent to the
    // level selection.
    bool inPlace;
};

class NextStage : public ::testing::TestWithParam<NextCase> {};

TEST_P(NextStage, PlaysTheNextLevelInPlaceOrSendsThePlayerToChoose) {
    const NextCase& c = GetParam();
    PlayOptions options;
    options.level = c.level;
    // The clear leaves no pieces and adds three stars, so only the rest is stored beforehand. The
    // level itself is skipped because a stored best there would make the clear add less: for 39
    // stars at level 20, levels 1 to 12 hold 36.
    storeStars(options, c.starsAfterClear - 3, c.level);
    PlaySession play(options);
    GameScene* game = &play.game();
    const float w = game->visibleSize().width;
    const double t0 = clearNow(play, 0);
    ASSERT_EQ(game->totalStars(), c.starsAfterClear);
    play.advance(t0 + 5.3 - play.time());
    // Drops what the clear recorded, so the counts below belong to the next button alone.
    play.forget();

    const eng::Vec2 next = itemPoint(game->clearPanel().nodes().nextMenu, game->clearPanel().nodes().nextItem);
    play.session().multitap(next, next);  // two fingers at once: one next level
    play.tap(next);                       // and a second tap while the panel leaves
    EXPECT_EQ(game->level(), c.level + 1) << "a gate too leaves the scene one level on";
    EXPECT_EQ(play.effectTimes("sound/button1.ogg").size(), 1u);
    EXPECT_EQ(play.effectTimes("sound/open.ogg").size(), 1u);
    EXPECT_EQ(hostTimes(play, "onVisibleBanner").size(), 1u);

    if (!c.inPlace) {
        // Long enough for the change of scene. `game` points to the scene being left and must not
        // be used after this, hence the return at the end of the branch.
        play.advance(1.0);
        EXPECT_EQ(play.dump()["scene"], "SelectLevelScene") << "the player chooses a level";
        EXPECT_EQ(app::currentSceneId(), 1);
        const std::vector<std::string> ops = play.audioOps();
        EXPECT_NE(std::find(ops.begin(), ops.end(), "stopBackgroundMusic"), ops.end());
        return;
    }
    ASSERT_EQ(&play.game(), game) << "the same scene plays on";
    // The table counts from 0 and levels from 1, so the cleared level's number is the index of the
    // one after it: after level 20, index 20 holds level 21.
    const int index = c.level;  // of the new level in the table
    EXPECT_EQ(game->level(), c.level + 1);
    EXPECT_EQ(game->play().movesLeft, levels::moveLimit(index));
    EXPECT_EQ(game->play().catsFreed, 0);
    EXPECT_EQ(game->hud().nodes().level->getString(), std::to_string(c.level + 1));
    EXPECT_EQ(game->hud().nodes().moves->getString(), std::to_string(levels::moveLimit(index)));
    EXPECT_EQ(game->hud().nodes().catsFreed->getString(), "0");
    EXPECT_EQ(game->hud().nodes().catCount->getString(), std::to_string(game->play().catCount));
    // The layout lists rows from the top while the board's y grows upwards, hence 8 - y: cell (0,
    // 8) is entry 0 and cell (8, 0) is entry 80.
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) EXPECT_EQ(game->play().board.at(x, y), levels::layout(index)[(8 - y) * 9 + x]);
    EXPECT_TRUE(game->inputLocked()) << "the board waits for the panel to leave";
    // The stars go at once, before the panel has left, so that the next clear starts with none
    // showing.
    for (eng::Sprite* mark : game->clearPanel().nodes().marks) EXPECT_FALSE(mark->isVisible());

    // The panel takes 0.8 s to slide out; the lock and the final positions are checked one frame
    // after that.
    play.advance(0.8 + kFrame);
    EXPECT_FALSE(game->inputLocked());
    EXPECT_EQ(game->phase(), play::Phase::Ready);
    EXPECT_EQ(game->clearPanel().nodes().level->getString(), std::to_string(c.level + 1));
    // One screen width to the right of its resting place, from where the next clear can bring it
    // in again.
    EXPECT_NEAR(game->clearPanel().nodes().back->getPositionX(), w / 2 + w, 0.01) << "back on its build place";
    EXPECT_NEAR(itemPoint(game->clearPanel().nodes().nextMenu, game->clearPanel().nodes().nextItem).x, w / 2 + 120 + w,
                0.01);
    EXPECT_EQ(hostTimes(play, "onDisableRect").size(), 2u);
    // Exactly one start of the looping music, in step with the open sound; the second finger and
    // the late tap must not start it again.
    expectTimes(musicTimes(play, "sound/game.ogg", true), {play.effectTimes("sound/open.ogg")[0]}, "game music");
    expectBoardAtRest(*game);
}

// The pairs one star apart bracket a gate: level 21 opens at 40 stars and level 81 at 160. Level 6
// begins no page, so three stars are enough, while level 41 does and stays shut with three.
INSTANTIATE_TEST_SUITE_P(Gates, NextStage,
                         ::testing::Values(NextCase{20, 39, false}, NextCase{20, 40, true}, NextCase{80, 159, false},
                                           NextCase{80, 160, true}, NextCase{5, 3, true}, NextCase{40, 3, false}),
                         [](const auto& testCase) {
                             // gtest needs unique names made of letters, digits and underscores.
                             // The level alone would clash, as 20 and 80 each appear twice.
                             return "level" + std::to_string(testCase.param.level) + "_stars" +
                                    std::to_string(testCase.param.starsAfterClear);
                         });

// Clears level 5 with three stars and then level 6, in the same scene, with one, to show that
// nothing of the first clear leaks into the second. The parameterised suite registers as
// Gates/NextStage, so plain tests may share the name.
TEST(NextStage, TheLevelAfterInPlaceIsClearedAndRatedAsItsOwn) {
    PlayOptions options;
    options.level = 5;
    PlaySession play(options);
    GameScene& game = play.game();
    double t0 = clearNow(play, 0);
    play.advance(t0 + 5.3 - play.time());
    play.tap(itemPoint(game.clearPanel().nodes().nextMenu, game.clearPanel().nodes().nextItem));
    // Outlasts the 0.8 s slide of the panel; until then the board is locked and the tap of the
    // second clear would be lost.
    play.advance(0.9);
    play.forget();
    t0 = clearNow(play, 6);
    // A tenth of a second before the star's sound at 3.6 s, while the mark is still turning.
    play.advance(t0 + 3.5 - play.time());
    // The star of the second clear spins again, from no turn.
    EXPECT_GT(game.clearPanel().nodes().marks[0]->getRotation(), 100);
    EXPECT_LT(game.clearPanel().nodes().marks[0]->getRotation(), 1700);
    play.advance(t0 + 5.3 - play.time());
    const nlohmann::json store = play.dump()["store"];
    EXPECT_EQ(store.value("UDSTAR006", 0), 1);
    EXPECT_EQ(store.value("SOPEN007", 0), 1);
    // Three from level 5 and one from level 6.
    EXPECT_EQ(game.totalStars(), 4);
    EXPECT_EQ(play.effectTimes("sound/star.ogg").size(), 1u);
    EXPECT_EQ(game.clearPanel().nodes().level->getString(), "6");
}

// On a screen tall enough for the promotion banner, the next level asks the server for a new one.
TEST(NextStage, AsksForANewBannerOnTallScreensOnly) {
    for (int screenHeight : {1920, 1440}) {
        SCOPED_TRACE(screenHeight);
        PlayOptions options;
        options.level = 5;
        options.screenHeight = screenHeight;
        options.serverBase = "http://127.0.0.1:9/";  // nothing answers: the request is all that counts
        PlaySession play(options);
        GameScene& game = play.game();
        const double t0 = clearNow(play, 0);
        play.advance(t0 + 5.3 - play.time());
        // Requests made before the press must not count, only the one that the next level makes.
        play.forget();
        play.tap(itemPoint(game.clearPanel().nodes().nextMenu, game.clearPanel().nodes().nextItem));
        // Guards the short screen's case: had the tap missed the button, no request would be made
        // and the expected 0 would pass without proving anything.
        ASSERT_EQ(game.level(), 6);
        int asked = 0;
        for (const auto& entry : play.recorded("http"))
            asked += entry.value("url", "").find("getBannerURL.php") != std::string::npos;
        EXPECT_EQ(asked, screenHeight == 1920 ? 1 : 0);
    }
}

// Level 1 cleared and its presentation over, with the record so far forgotten: where the panel's back to the
// title and next buttons stand.
struct PanelButtons {
    eng::Vec2 end, next;
};
PanelButtons presentedClearPanel(PlaySession& play) {
    GameScene& game = play.game();
    const double t0 = clearNow(play, 0);
    play.advance(t0 + 5.3 - play.time());
    const PanelButtons buttons{itemPoint(game.clearPanel().nodes().endMenu, game.clearPanel().nodes().endItem),
                               itemPoint(game.clearPanel().nodes().nextMenu, game.clearPanel().nodes().nextItem)};
    // Comes last, since the clear needs its record for the check in clearNow; the tests that
    // follow then count only what their own taps cause.
    play.forget();
    return buttons;
}

TEST(ClearPanel, BackToTheTitleWaitsForThePresentationAndLeavesOnce) {
    PlaySession play;
    const auto [end, next] = presentedClearPanel(play);
    const GameScene* game = &play.game();  // kept by the fade until it ends
    // Both fingers land in one event, the title button first. It claims the scene, so the next
    // button under the second finger must neither advance the level nor play a sound.
    play.session().multitap(end, next);
    EXPECT_EQ(game->level(), 1) << "next ignored once the scene is leaving";
    play.advance(1.0);
    EXPECT_EQ(play.dump()["scene"], "TitleScene");
    EXPECT_EQ(app::currentSceneId(), 0);
    EXPECT_EQ(play.effectTimes("sound/button1.ogg").size(), 1u);
    EXPECT_EQ(hostTimes(play, "onVisibleBanner").size(), 1u);
    EXPECT_EQ(hostTimes(play, "onDisableRect").size(), 1u);
}

// The other order: next first lays out the next level here, and the back-to-title under the second finger
// must not then carry the player off to the title with the new level's music just started.
TEST(ClearPanel, NextThenBackToTheTitleInOneEventPlaysTheNextLevel) {
    PlaySession play;
    const auto [end, next] = presentedClearPanel(play);
    play.session().multitap(next, end);
    // Covers the panel's 0.8 s slide and would also be long enough for the fade to the title, had
    // one been started.
    play.advance(1.0);
    EXPECT_EQ(play.dump()["scene"], "GameScene");
    EXPECT_EQ(app::currentSceneId(), 2);
    EXPECT_EQ(play.game().level(), 2);
    EXPECT_FALSE(play.game().inputLocked());
    EXPECT_EQ(play.effectTimes("sound/button1.ogg").size(), 1u);
    EXPECT_EQ(hostTimes(play, "onVisibleBanner").size(), 1u);
}

TEST(FinalClear, ConfettiOfAllColoursFallsAfterTheFirstSecondAndIsGoneBy12AndAHalf) {
    PlayOptions options;
    options.level = 100;
    PlaySession play(options);
    GameScene& game = play.game();
    const float w = game.visibleSize().width;
    const float h = game.visibleSize().height;
    const double t0 = clearNow(play, 0);

    // Finds the pieces by their draw order of 5000 and collects them anew each time, because they
    // leave the scene once they have fallen.
    auto confetti = [&] {
        std::vector<eng::Armature*> pieces;
        for (const auto& child : game.getChildren())
            if (child->getLocalZOrder() == 5000)
                if (auto* a = dynamic_cast<eng::Armature*>(child.get())) pieces.push_back(a);
        return pieces;
    };
    std::vector<eng::Armature*> pieces = confetti();
    ASSERT_EQ(pieces.size(), 150u);
    // Folds the 150 pieces into one entry per armature name, with the movement it plays. The two
    // names are separate strings and differ for one colour: the armature "Orenge" plays the
    // movement "Orange".
    std::map<std::string, std::string> colours;
    for (eng::Armature* a : pieces) colours[a->getArmatureName()] = a->getAnimation()->currentMovement();
    EXPECT_EQ(colours, (std::map<std::string, std::string>{{"Blue", "Blue"},
                                                           {"Green", "Green"},
                                                           {"Orenge", "Orange"},
                                                           {"Pink", "Pink"},
                                                           {"Purple", "Purple"},
                                                           {"Yellow", "Yellow"}}));
    // The shortest wait is one second, so a frame earlier all pieces must still hang at their
    // start height, 50 above the top edge.
    play.advance(t0 + 1.0 - kFrame - play.time());
    for (eng::Armature* a : confetti()) {
        EXPECT_NEAR(a->getPositionY(), h + 50, 0.01) << "no piece falls in the first second";
        EXPECT_GE(a->getPositionX(), 150);
        EXPECT_LE(a->getPositionX(), 359);
    }
    play.advance(t0 + 5.3 - play.time());
    EXPECT_FALSE(game.resultAnimating());
    // After the last level the next button stays a screen width off to the right, on its build
    // place, while the rest of the presentation runs as usual.
    EXPECT_NEAR(itemPoint(game.clearPanel().nodes().nextMenu, game.clearPanel().nodes().nextItem).x, w / 2 + 120 + w,
                0.01)
        << "no next button";
    // Taps the spot where the next button rests after other levels; nothing may answer there.
    play.tap({w / 2 + 120, itemPoint(game.clearPanel().nodes().nextMenu, game.clearPanel().nodes().nextItem).y});
    EXPECT_EQ(game.level(), 100);
    EXPECT_EQ(play.effectTimes("sound/star.ogg").size(), 3u) << "the animated reveal";
    // The looping ending music at 0.8 s takes the place of the ok2 piece that other levels start
    // at 0.5 s.
    expectTimes(musicTimes(play, "sound/end.ogg", true), {t0 + 0.8}, "ending music");
    EXPECT_EQ(musicTimes(play, "sound/ok2.ogg", false).size(), 0u);
    // Waits reach 7 s, so this moment leaves even the last piece time to fall and be removed.
    play.advance(t0 + 12.5 + kFrame - play.time());
    EXPECT_EQ(confetti().size(), 0u);
    const nlohmann::json store = play.dump()["store"];
    EXPECT_EQ(store.value("LEVEL101", 0), 1);
    EXPECT_FALSE(store.contains("SOPEN101"));
}

// The five draws of each piece come from one 32-bit source seeded by the driver: start x, end x, fall
// time, wait, colour. The same seed gives the same confetti; the waits decide who falls first.
TEST(FinalClear, ConfettiFollowsTheSeededDrawsInTheirOrder) {
    // Two seeds, so that a fixed sequence that ignores the seed could not pass both.
    for (unsigned long long seed : {7ull, 8ull}) {
        SCOPED_TRACE(seed);
        PlayOptions options;
        options.level = 100;
        options.seed = seed;
        PlaySession play(options);
        GameScene& game = play.game();
        const double t0 = clearNow(play, 0);
        // Replays the scene's generator. Each piece takes five draws, so one draw more or less
        // anywhere shifts all that follow.
        std::mt19937 source(static_cast<std::mt19937::result_type>(seed));
        const char* names[] = {"Blue", "Green", "Orenge", "Pink", "Purple", "Yellow"};
        std::vector<eng::Armature*> pieces;
        // Relies on the children standing in the order they were created, which is the order of
        // the draws.
        for (const auto& child : game.getChildren())
            if (child->getLocalZOrder() == 5000) pieces.push_back(dynamic_cast<eng::Armature*>(child.get()));
        ASSERT_EQ(pieces.size(), 150u);
        std::vector<double> waits;
        for (eng::Armature* piece : pieces) {
            // Gives 150 to 359: a draw of 1000 leaves 160 after the modulo and starts the piece at
            // x = 310.
            const uint32_t startX = source() % 210 + 150;
            // The value is not checked here, but the draw has to be made to keep the source in
            // step.
            source();  // end x
            source();  // fall time
            // Scales the draw by 2^32 in single precision to a fraction, then to a wait from 1 to
            // 7 s: a draw of 2147483648 gives 0.5 and a wait of 4 s.
            const float f = static_cast<float>(source()) / 4294967296.0f;
            waits.push_back(static_cast<double>(f) * 6.0 + 1.0);
            ASSERT_NE(piece, nullptr);
            EXPECT_EQ(piece->getPositionX(), static_cast<float>(startX));
            // The fifth draw is taken inside the check, which works because EXPECT_EQ evaluates
            // its arguments once.
            EXPECT_EQ(piece->getArmatureName(), names[source() % 6]);
        }
        // The pointers collected at the start are used again after this, so the moment has to be
        // early enough that no piece has been removed yet.
        play.advance(t0 + 3.0 - play.time());
        for (size_t i = 0; i < pieces.size(); ++i) {
            const bool falling = pieces[i]->getPositionY() < game.visibleSize().height + 50;
            // A piece whose wait ends within two frames of 3 s may or may not have moved, so it is
            // left out. Otherwise a wait of 2.5 s must show a falling piece and one of 4 s a piece
            // still at the top.
            if (std::abs(waits[i] - 3.0) > 2 * kFrame) {
                EXPECT_EQ(falling, waits[i] < 3.0) << "piece " << i << " waits " << waits[i];
            }
        }
    }
}

}  // namespace
}  // namespace porcamo::test
