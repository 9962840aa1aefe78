// The hint and the keyboard in the real play scene, as a player uses them: following hints alone wins levels
// on every page; a position with no win left is told and the retry button is pointed at; a hint costs no move
// and no star; a tap during the search is taken at once; and level 1 is won by the arrows and Enter alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/render/menu_focus.h"
#include "levels/level_data.h"
#include "rules/move.h"
#include "scenes/play/play_tags.h"
#include "state/progress.h"
#include "support/play_session.h"

namespace porcamo::test {
namespace {

nlohmann::json hintOf(PlaySession& play) { return play.dump()["game"]["hint"]; }

// Presses H and runs frames until the hint shows (at most ten seconds); the hint's state then.
nlohmann::json askHint(PlaySession& play) {
    play.session().key("h");
    for (int frame = 0; frame < 600; ++frame) {
        const nlohmann::json hint = hintOf(play);
        if (!hint["searching"].get<bool>()) return hint;
        play.advanceFrames(1);
    }
    ADD_FAILURE() << "no hint within ten seconds";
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

// Pixels of the notice's outline colour in rows [top, bottom) of a capture, top-left origin.
int outlinePixels(SDL_Surface* shot, int top, int bottom) {
    int count = 0;
    for (int y = std::max(0, top); y < std::min(shot->h, bottom); ++y) {
        const auto* row = static_cast<const Uint8*>(shot->pixels) + static_cast<std::ptrdiff_t>(y) * shot->pitch;
        for (int x = 0; x < shot->w; ++x) {
            const Uint8* p = row + 4 * x;
            count += std::abs(p[0] - 90) < 6 && std::abs(p[1] - 61) < 6 && std::abs(p[2] - 27) < 6;
        }
    }
    return count;
}

// The notice on the two extreme screen shapes, in every language: each line of its text on a line of its own
// (no glyph for the break: as wide as its widest line), inside the screen, under the pause window and so clear of
// the retry button it points at; the capture shows both lines drawn where the notice stands.
TEST(HintInPlay, TheNoWinNoticeIsTwoLinesInsideTheScreenInEveryLanguageAndShape) {
    struct Screen {
        const char* name;
        int width, height;
        float visibleHeight;
    };
    const std::filesystem::path shot = std::filesystem::temp_directory_path() / "porcamo-notice-test.png";
    for (const Screen screen : {Screen{"3x4", 1080, 1440, 640.0f}, Screen{"9x21", 1080, 2520, 1120.0f}}) {
        for (const char* language : {"en", "ja", "zh"}) {
            SCOPED_TRACE(std::string(screen.name) + " " + language);
            PlayOptions options;
            options.language = language;
            options.screenWidth = screen.width;
            options.screenHeight = screen.height;
            PlaySession play(options);
            play.loadBoard({".........", ".........", ".........", ".........", ".........", ".........", ".........",
                            "C1.......", "010......"},
                           1);
            const std::string text = askHint(play)["notice"];
            ASSERT_NE(text.find('\n'), std::string::npos);
            const eng::Label* notice = nullptr;
            for (const auto& child : play.game().getChildren())
                if (auto* label = dynamic_cast<const eng::Label*>(child.get()); label && label->getString() == text)
                    notice = label;
            ASSERT_NE(notice, nullptr);
            float widest = 0, lines = 0;
            for (const std::string& line : {text.substr(0, text.find('\n')), text.substr(text.find('\n') + 1)}) {
                auto one = eng::Label::createWithTTF(line, "Font/nikumaru.otf", 30);
                one->enableOutline({90, 61, 27, 255}, 4);
                widest = std::max(widest, one->getContentSize().width);
                lines += one->getContentSize().height;
            }
            EXPECT_NEAR(notice->getContentSize().width, widest, 1.0f);
            EXPECT_NEAR(notice->getContentSize().height, lines, 1.0f);

            const eng::Rect box = notice->getBoundingBox();
            EXPECT_GE(box.minX(), 0.0f);
            EXPECT_LE(box.maxX(), 480.0f);
            EXPECT_GE(box.minY(), 0.0f);
            EXPECT_LE(box.maxY(), screen.visibleHeight);
            const eng::Node* window = play.game().getChildByTag(play::kPauseWindowTag);
            ASSERT_NE(window, nullptr);
            EXPECT_LE(box.maxY(), window->getBoundingBox().minY()) << "the notice covers the pause window";

            ASSERT_TRUE(play.session().capture(shot.string()));
            SDL_Surface* loaded = IMG_Load(shot.string().c_str());
            ASSERT_NE(loaded, nullptr) << IMG_GetError();
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
            ASSERT_NE(rgba, nullptr);
            const float scale = static_cast<float>(screen.height) / screen.visibleHeight;
            const int top = screen.height - static_cast<int>(box.maxY() * scale);
            const int middle = screen.height - static_cast<int>((box.minY() + box.maxY()) / 2 * scale);
            const int bottom = screen.height - static_cast<int>(box.minY() * scale);
            EXPECT_GT(outlinePixels(rgba, top, middle), 2000) << "the first line is not drawn";
            EXPECT_GT(outlinePixels(rgba, middle, bottom), 2000) << "the second line is not drawn";
            SDL_FreeSurface(rgba);
        }
    }
    std::filesystem::remove(shot);
}

// Level 100 after its top-left tap: still won (with moves to spare), though only a long search shows how. The
// sign beats all through it, H pressed again lets it go on, and the answer is a move, never the notice.
TEST(HintInPlay, ALongSearchShowsItsSignGoesOnWhenHIsPressedAgainAndFindsTheWin) {
    struct Run {
        int frames = 0;
        double seconds = 0;  // from the first H to the answer, on the game's clock
        nlohmann::json hint;
    };
    const auto search = [](bool pressAgain) {
        PlayOptions options;
        options.level = 100;
        PlaySession play(options);
        play.tapCell(0, 8);
        EXPECT_TRUE(play.settle());
        play.session().key("h");
        const double asked = play.time();
        Run run;
        for (; run.frames < 1200 && hintOf(play)["searching"].get<bool>(); ++run.frames) {
            EXPECT_TRUE(play.game().hint().signShown()) << "frame " << run.frames;
            if (pressAgain && run.frames % 30 == 29) play.session().key("h");
            play.advanceFrames(1);
        }
        EXPECT_FALSE(play.game().hint().signShown());
        run.seconds = play.time() - asked;
        run.hint = hintOf(play);
        return run;
    };
    const Run once = search(false);
    const Run again = search(true);
    EXPECT_GT(once.seconds, 1.0) << "a search this long should take more than a second's frames";
    EXPECT_NEAR(again.seconds, once.seconds, 0.5 * kFrame) << "H again started the search over";
    for (const Run& run : {once, again}) {
        EXPECT_EQ(run.hint["notice"], "");
        EXPECT_FALSE(run.hint["pulsing"].empty());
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
