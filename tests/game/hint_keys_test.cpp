// The hint and the keyboard in the real play scene, as a player uses them: following hints alone wins levels
// on every page; a position with no win left is told and the retry button is pointed at; a hint costs no move
// and no star; a tap during the search is taken at once; and level 1 is won by the arrows and Enter alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/render/menu.h"
#include "engine/render/menu_focus.h"
#include "levels/level_data.h"
#include "rules/move.h"
#include "state/progress.h"
#include "support/play_session.h"

namespace porcamo::test {
namespace {

nlohmann::json hintOf(PlaySession& play) { return play.dump()["game"]["hint"]; }

// Presses H and runs frames until the hint shows (at most five seconds); the hint's state then.
nlohmann::json askHint(PlaySession& play) {
    play.session().key("h");
    for (int frame = 0; frame < 300; ++frame) {
        const nlohmann::json hint = hintOf(play);
        if (!hint["searching"].get<bool>()) return hint;
        play.advanceFrames(1);
    }
    ADD_FAILURE() << "no hint within five seconds";
    return hintOf(play);
}

TEST(HintInPlay, FollowingHintsAloneWinsLevelsOnEveryPage) {
    for (int level = 3; level <= 100; level += 5) {
        SCOPED_TRACE("level " + std::to_string(level));
        PlayOptions options;
        options.level = level;
        PlaySession play(options);
        const int storedStars = Progress::stars(level);
        for (int move = 0; play.game().play().end == rules::MoveEnd::Playing && move < 60; ++move) {
            const int movesLeft = play.game().play().movesLeft;
            const nlohmann::json hint = askHint(play);
            ASSERT_FALSE(hint["pulsing"].empty()) << "no move hinted with " << movesLeft << " moves left";
            EXPECT_EQ(play.game().play().movesLeft, movesLeft) << "a hint costs no move";
            EXPECT_EQ(Progress::stars(level), storedStars) << "a hint changes no stored stars";
            play.tapCell(hint["pulsing"][0][0].get<int>(), hint["pulsing"][0][1].get<int>());
            ASSERT_TRUE(play.settle());
        }
        EXPECT_EQ(play.game().play().end, rules::MoveEnd::Cleared);
    }
}

TEST(HintInPlay, APositionWithNoWinLeftIsToldAndPointsAtRetry) {
    struct Case {
        const char* language;
        const char* notice;
    };
    for (const Case c :
         {Case{"en", "No win left from here.\nTry RETRY!"}, Case{"ja", "もうクリアできません。\nもういちど！"},
          Case{"zh", "此局无法完成了。\n重新开始吧！"}}) {
        PlayOptions options;
        options.language = c.language;
        PlaySession play(options);
        // One move left, but the cat's 0 needs the 1s gone first.
        play.loadBoard({".........", ".........", ".........", ".........", ".........", ".........", ".........",
                        "C1.......", "010......"},
                       1);
        const nlohmann::json hint = askHint(play);
        EXPECT_TRUE(hint["pulsing"].empty());
        EXPECT_EQ(hint["notice"], c.notice) << c.language;
        EXPECT_TRUE(play.game().paused()) << "the pause menu opens on its retry button";
        ASSERT_NE(play.game().pauseMenu().nodes().retryMenu, nullptr);
        EXPECT_GT(play.game().pauseMenu().nodes().retryMenu->getChildren().front()->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(play.game().play().movesLeft, 1);
    }
}

TEST(HintInPlay, ATapDuringTheSearchIsTakenAtOnceAndTheHintIsDropped) {
    PlayOptions options;
    options.level = 100;  // its first hint needs many frames' slices
    PlaySession play(options);
    const int movesLeft = play.game().play().movesLeft;
    play.session().key("h");
    ASSERT_TRUE(hintOf(play)["searching"].get<bool>());
    const rules::Cell tap = rules::edibleGroups(play.game().play().board).back().group.front();
    play.tapCell(tap.x, tap.y);
    EXPECT_TRUE(play.game().moveInProgress()) << "the tap starts its move in the same frames";
    EXPECT_EQ(play.game().play().movesLeft, movesLeft - 1);
    EXPECT_FALSE(hintOf(play)["searching"].get<bool>());
    ASSERT_TRUE(play.settle());
    EXPECT_TRUE(hintOf(play)["pulsing"].empty()) << "the dropped search never pulses";
}

TEST(KeyboardInPlay, LevelOneIsWonByTheArrowsAndEnterAlone) {
    PlaySession play;
    EXPECT_TRUE(hintOf(play)["cursor"].is_null()) << "no cursor before a key";
    // Tab puts the focus on the pause button and the cursor steps aside; an arrow brings it back.
    play.session().key("right");
    play.session().key("tab");
    EXPECT_TRUE(hintOf(play)["cursor"].is_null());
    play.session().key("left");
    const nlohmann::json shown = hintOf(play)["cursor"];
    EXPECT_FALSE(shown.is_null());
    play.tap({5, 5});  // on nothing
    EXPECT_TRUE(hintOf(play)["cursor"].is_null()) << "a touch hides the cursor";
    play.session().key("enter");
    EXPECT_EQ(play.game().play().movesLeft, levels::moveLimit(0)) << "Enter taps nothing while the cursor is hidden";
    play.session().key("up");
    EXPECT_FALSE(hintOf(play)["cursor"].is_null());
    // The committed win of level 1, played by steering the cursor onto each group.
    const std::vector<rules::Cell> taps = {{0, 5}, {5, 6}, {3, 5}, {1, 0}};
    for (const rules::Cell& target : taps) {
        const std::vector<rules::Cell> group = rules::findGroup(play.game().play().board, target.x, target.y);
        for (int step = 0; step < 40; ++step) {
            const nlohmann::json cursor = hintOf(play)["cursor"];
            ASSERT_FALSE(cursor.is_null());
            const rules::Cell at{cursor[0].get<int>(), cursor[1].get<int>()};
            if (std::find(group.begin(), group.end(), at) != group.end()) break;
            const char* key = at.x < target.x ? "right" : at.x > target.x ? "left" : at.y < target.y ? "up" : "down";
            play.session().key(key);
        }
        play.session().key("enter");
        ASSERT_TRUE(play.settle());
        play.advanceFrames(1);  // the frame after the move shows the cursor again
    }
    EXPECT_EQ(play.game().play().end, rules::MoveEnd::Cleared);
}

// The pictures of the buttons Tab visits before it comes back round, as a set.
std::set<std::string> tabWalk(PlaySession& play) {
    std::vector<eng::MenuItem*> walk;
    for (int i = 0; i < 20; ++i) {
        play.session().key("tab");
        eng::MenuItem* item = eng::MenuFocus::instance().focused();
        if (!item || (!walk.empty() && item == walk.front())) break;
        walk.push_back(item);
    }
    std::set<std::string> pictures;
    for (eng::MenuItem* item : walk) pictures.insert(item->getImagePath());
    return pictures;
}

// Tabs onto the button with this picture and presses Enter.
void press(PlaySession& play, const std::string& picture) {
    for (int i = 0; i < 20; ++i) {
        eng::MenuItem* item = eng::MenuFocus::instance().focused();
        if (item && item->getImagePath() == picture) break;
        play.session().key("tab");
    }
    ASSERT_NE(eng::MenuFocus::instance().focused(), nullptr) << picture;
    ASSERT_EQ(eng::MenuFocus::instance().focused()->getImagePath(), picture);
    play.session().key("enter");
}

bool runUntilPhase(PlaySession& play, const std::string& phase) {
    for (int frame = 0; frame < 600; ++frame) {
        if (play.dump()["game"]["phase"] == phase) return true;
        play.advanceFrames(1);
    }
    return false;
}

TEST(KeyboardInPlay, EveryButtonOfPlayIsReachedAndPressedByKeysAndNoOtherTakesTheFocus) {
    PlaySession play;
    // In play only the pause button: the panels' buttons wait off screen, the pause menu's do not exist yet.
    EXPECT_EQ(tabWalk(play), std::set<std::string>{"back/Itijiteisi.png"});
    press(play, "back/Itijiteisi.png");
    ASSERT_TRUE(play.game().paused());
    EXPECT_EQ(tabWalk(play),
              (std::set<std::string>{"back/b_hint.png", "back/b_gback.png", "back/Retry1.png", "back/Giveup1.png"}));
    // The menu's hint: the menu gives way to the pulsing group once the answer is in.
    press(play, "back/b_hint.png");
    for (int frame = 0; frame < 300 && hintOf(play)["searching"].get<bool>(); ++frame) play.advanceFrames(1);
    EXPECT_FALSE(play.game().paused());
    EXPECT_FALSE(hintOf(play)["pulsing"].empty());
    // Back to the game by keys: the player's next touch on the board is a move, not swallowed as the
    // closing button's own touch.
    play.session().key("escape");
    ASSERT_TRUE(play.game().paused());
    press(play, "back/b_gback.png");
    ASSERT_FALSE(play.game().paused());
    const int movesLeft = play.game().play().movesLeft;
    const rules::Cell group = rules::edibleGroups(play.game().play().board).front().group.front();
    play.tapCell(group.x, group.y);
    EXPECT_EQ(play.game().play().movesLeft, movesLeft - 1);
    ASSERT_TRUE(play.settle());

    // Not cleared: the notice's retry and title buttons.
    play.loadBoard({".........", ".........", ".........", ".........", ".........", ".........", ".........",
                    "C1.......", "010......"},
                   1);
    play.tapCell(1, 1);
    ASSERT_TRUE(runUntilPhase(play, "notCleared"));
    EXPECT_EQ(tabWalk(play), (std::set<std::string>{"back/StageClear/retry1.png", "back/StageClear/gotitle1.png"}));
    press(play, "back/StageClear/retry1.png");
    play.advance(1.5);  // the new play scene of the level comes in over a transition
    ASSERT_TRUE(runUntilPhase(play, "ready"));
    EXPECT_EQ(play.game().play().movesLeft, levels::moveLimit(0)) << "retry laid out level 1 afresh";

    // Cleared: the panel's end, share and next buttons; next leads to level 2.
    for (const rules::Cell& tap : std::vector<rules::Cell>{{0, 5}, {5, 6}, {3, 5}, {1, 0}}) {
        play.tapCell(tap.x, tap.y);
        ASSERT_TRUE(play.settle());
    }
    ASSERT_TRUE(runUntilPhase(play, "cleared"));
    EXPECT_EQ(tabWalk(play),
              (std::set<std::string>{"back/StageClear/Button_Stop.png", "back/StageClear/Button_twitter.png",
                                     "back/StageClear/Button_Next.png"}));
    press(play, "back/StageClear/Button_Next.png");
    ASSERT_TRUE(runUntilPhase(play, "ready"));
    EXPECT_EQ(play.game().level(), 2);
}

}  // namespace
}  // namespace porcamo::test
