// Sharing: the four share texts byte for byte, and the clear panel's share through the real game (a capture
// of the drawn screen as an RGB PNG, then the host's dialog with the clear text; the button locked till then).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/menu.h"
#include "online/share_text.h"
#include "online_support.h"
#include "state/common_item.h"
#include "support/play_session.h"

namespace porcamo::test {
namespace {

TEST(ShareText, FourTextsByteForByte) {
    const std::string links = "\nios:https://i.example/a\nAndroid:https://p.example/b";
    EXPECT_EQ(online::clearShareText(Language::Japanese, 7, ""),
              "\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB"
              "7"
              "\xE3\x82\xAF\xE3\x83\xAA\xE3\x82\xA2\xEF\xBC\x81"
              "\n #\xE3\x83\x9D\xE3\x83\xAB\xE3\x82\xAB\xE3\x83\xA2\nHP\xE2\x86\x92https://velkora.net/");
    EXPECT_EQ(online::clearShareText(Language::Other, 100, links), "Level100Clear!\n #Porcamo" + links);
    EXPECT_EQ(online::clearShareText(Language::Other, 12, ""), "Level12Clear!\n #Porcamo");
    EXPECT_EQ(online::clearShareText(Language::Chinese, 12, ""), "Level12Clear!\n #Porcamo") << "English";
    EXPECT_EQ(online::titleShareText(Language::Japanese, links),
              " #\xE3\x83\x9D\xE3\x83\xAB\xE3\x82\xAB\xE3\x83\xA2\n" + links + "\nHP\xE2\x86\x92https://velkora.net/");
    EXPECT_EQ(online::titleShareText(Language::Other, links), "#Porcamo\n" + links);
    EXPECT_EQ(online::titleShareText(Language::Other, ""), "#Porcamo\n");
}

// One tap eats the pair of 1s under the cat, which lands in the bottom row and walks off: cleared.
const std::vector<std::string> kOneTapClear = {".........", ".........", ".........", ".........", ".........",
                                               ".........", ".........", "C........", "11......."};

std::vector<unsigned char> pixelsOf(const std::string& path) {
    const std::string bytes = readBytes(path);
    SDL_Surface* s = eng::image::decode(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    if (!s) return {};
    std::vector<unsigned char> rgb;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const unsigned char*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) rgb.insert(rgb.end(), row + x * 4, row + x * 4 + 3);
    }
    SDL_FreeSurface(s);
    return rgb;
}

class ClearShare : public ::testing::Test {
protected:
    // Clears the level with one tap and lets the clear presentation run to its end (at most 15 s); a tap on
    // the share button halfway through the presentation must do nothing.
    void clearLevel(const char* language, int level) {
        PlayOptions options;
        options.language = language;
        options.level = level;
        play_ = std::make_unique<PlaySession>(options);
        play_->loadBoard(kOneTapClear, 5);
        play_->tapCell(0, 0);
        GameScene& game = play_->game();
        for (int frame = 0; frame < 900 && !game.resultAnimating(); ++frame) play_->advanceFrames(1);
        ASSERT_TRUE(game.resultAnimating()) << "the clear presentation never began";
        play_->advance(3.2);  // the panel is in place, its stars still coming
        play_->tap(shareButton());
        for (int frame = 0; frame < 900 && game.resultAnimating(); ++frame) play_->advanceFrames(1);
        ASSERT_FALSE(game.resultAnimating());
        EXPECT_TRUE(dialogs(*play_).empty()) << "the share button works only once the presentation is over";
        play_->forget();
    }
    eng::Vec2 shareButton() {
        GameScene& game = play_->game();
        return game.clearPanel().nodes().shareMenu->convertToWorldSpace(
            game.clearPanel().nodes().shareItem->getPosition());
    }
    std::unique_ptr<PlaySession> play_;
};

TEST_F(ClearShare, CapturesTheDrawnScreenThenOpensTheDialogWithTheClearText) {
    clearLevel("en", 12);
    CommonItem::sharedCommonItem()->tweetUrl = "\nAndroid:https://p.example/b";
    GameScene& game = play_->game();
    game.shareForTesting();  // within one frame, as two quick taps would be
    EXPECT_EQ(game.phase(), play::Phase::Sharing) << "locked until the capture completes";
    game.shareForTesting();
    // The same frame, drawn for the test: the shared file must hold what the player saw.
    const std::string drawnPath = std::string(::testing::TempDir()) + "porcamo_drawn_clear.png";
    ASSERT_TRUE(play_->session().capture(drawnPath));
    play_->advanceFrames(2);
    EXPECT_EQ(game.phase(), play::Phase::Cleared);

    const std::vector<nlohmann::json> asked = dialogs(*play_);
    ASSERT_EQ(asked.size(), 1u) << "one dialog for two taps";
    EXPECT_EQ(asked[0]["args"][0], "Level12Clear!\n #Porcamo\nAndroid:https://p.example/b");
    const std::string path = asked[0]["args"][1];
    EXPECT_EQ(path.substr(path.size() - 13), "tamblin_2.png");
    EXPECT_EQ(play_->effectTimes("sound/button1.ogg").size(), 1u);

    const std::string png = readBytes(path);
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(png[25], 2) << "colour type RGB: no alpha channel";
    const std::vector<unsigned char> shared = pixelsOf(path);
    EXPECT_FALSE(shared.empty());
    const std::vector<unsigned char> drawn = pixelsOf(drawnPath);
    std::remove(drawnPath.c_str());
    ASSERT_EQ(shared.size(), drawn.size());
    size_t differing = 0;
    for (size_t i = 0; i < shared.size(); ++i) differing += shared[i] != drawn[i];
    EXPECT_EQ(differing, 0u) << "the shared picture differs from the drawn frame";
}

TEST_F(ClearShare, JapaneseClearNamesTheHomePage) {
    clearLevel("ja", 7);
    play_->tap(shareButton());
    play_->advanceFrames(2);
    const std::vector<nlohmann::json> asked = dialogs(*play_);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["args"][0], online::clearShareText(Language::Japanese, 7, ""));
}

// While the presentation runs the fixture's own tap does nothing; here the review window and a share that runs.
TEST_F(ClearShare, ButtonDoesNothingWhileTheReviewIsUp) {
    clearLevel("ja", 20);  // a review level, for a Japanese-speaking player who has not reviewed
    GameScene& game = play_->game();
    ASSERT_TRUE(game.reviewShown());
    game.shareForTesting();
    play_->advanceFrames(2);
    EXPECT_EQ(game.phase(), play::Phase::Cleared);
    EXPECT_TRUE(dialogs(*play_).empty());
    EXPECT_TRUE(play_->effectTimes("sound/button1.ogg").empty());
}

TEST_F(ClearShare, AFailedCaptureAsksForNoDialogAndFreesTheButton) {
    clearLevel("en", 3);
    GameScene& game = play_->game();
    game.shareForTesting();
    ASSERT_EQ(game.phase(), play::Phase::Sharing);
    game.shareForTesting();  // a share runs: a second tap does nothing
    EXPECT_EQ(play_->effectTimes("sound/button1.ogg").size(), 1u);
    game.shareCapturedForTesting(false, "");  // as a capture that could not be written completes
    EXPECT_EQ(game.phase(), play::Phase::Cleared);
    // The capture the tap asked for still completes: the share that failed is over, so it opens nothing.
    play_->advanceFrames(2);
    EXPECT_TRUE(dialogs(*play_).empty());
    EXPECT_EQ(game.phases().refusals(), 0);
}

}  // namespace
}  // namespace porcamo::test
