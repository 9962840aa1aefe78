// Level 1 as the player first sees it on each screen class: counters, board, margins, strip and banner; the
// tags its pieces are found by.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/image.h"
#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/services/store.h"
#include "levels/level_data.h"
#include "scenes/play/play_tags.h"
#include "support/play_session.h"

namespace porcamo::test {
namespace {

// A piece's node tag is its cell's, in the encoding the dump shows and the tests find pieces by.
TEST(CellTags, EncodeColumnAndRow) {
    EXPECT_EQ(play::cellTag(0, 0), 100);
    EXPECT_EQ(play::cellTag(8, 8), 188);
    EXPECT_EQ(play::cellTag(3, 7), 137);
    for (int x = 0; x < rules::kSize; ++x)
        for (int y = 0; y < rules::kSize; ++y) {
            EXPECT_EQ(play::cellOfTag(play::cellTag(x, y)), (rules::Cell{x, y}));
            EXPECT_TRUE(play::isCellTag(play::cellTag(x, y)));
        }
}

struct ScreenCase {
    int width, height;  // device pixels
    float visibleHeight;
    float bottomMargin;
    bool strip;
    bool bannerRequested;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.width << " x " << c.height << " px"; }

class Level1OnScreen : public ::testing::TestWithParam<ScreenCase> {};

const nlohmann::json* findNode(const nlohmann::json& dump, const std::string& field, const std::string& value) {
    for (const auto& node : dump["nodes"])
        if (node.value(field, "") == value) return &node;
    return nullptr;
}

TEST_P(Level1OnScreen, ShowsTheCountersTheBoardAndTheScreenClassExtras) {
    const ScreenCase& screen = GetParam();
    PlayOptions options;
    options.screenWidth = screen.width;
    options.screenHeight = screen.height;
    // A closed loopback port: the request is sent and fails, which leaves the banner absent.
    options.serverBase = "http://127.0.0.1:9/";
    PlaySession play(options);
    const nlohmann::json d = play.dump();
    GameScene& game = play.game();

    EXPECT_NEAR(d["visible"][1].get<double>(), screen.visibleHeight, 0.01);
    EXPECT_FLOAT_EQ(game.bottomMargin(), screen.bottomMargin);

    // The counters stand on the curtain at the top, wherever the top is.
    const nlohmann::json* curtain = findNode(d, "image", "back/Noren1.png");
    ASSERT_NE(curtain, nullptr);
    const double curtainLine = (*curtain)["y"].get<double>();
    EXPECT_NEAR(curtainLine + (*curtain)["box"][3].get<double>() / 2 + 5, screen.visibleHeight, 0.01);
    const std::pair<eng::Label*, std::string> counters[] = {{game.hud().nodes().level, "1"},
                                                            {game.hud().nodes().moves, "8"},
                                                            {game.hud().nodes().catsFreed, "0"},
                                                            {game.hud().nodes().catCount, "1"}};
    for (const auto& [label, text] : counters) EXPECT_EQ(label->getString(), text);
    EXPECT_NEAR(game.hud().nodes().level->getPositionY(), curtainLine - 17, 0.01);
    EXPECT_NEAR(game.hud().nodes().catsFreed->getPositionY(), curtainLine - 9, 0.01);
    // Right-aligned numbers end at their x whatever their width.
    EXPECT_NEAR(game.hud().nodes().moves->getBoundingBox().maxX(), 455, 0.01);
    EXPECT_NEAR(game.hud().nodes().level->getBoundingBox().maxX(), 310, 0.01);

    // Corners of the board, and every piece where its cell says.
    const float m = screen.bottomMargin;
    EXPECT_EQ(game.boardView().cellCentre(0, 0), eng::Vec2(56, m + 56));
    EXPECT_EQ(game.boardView().cellCentre(8, 0), eng::Vec2(424, m + 56));
    EXPECT_EQ(game.boardView().cellCentre(4, 8), eng::Vec2(240, m + 424));
    expectBoardAtRest(game);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            EXPECT_EQ(d["game"]["cells"][x][y].get<int>(), levels::layout(0)[(8 - y) * 9 + x]) << x << "," << y;
    EXPECT_EQ(d["game"]["cells"][5][8], 5);

    const nlohmann::json* field = findNode(d, "image", "back/field.png");
    ASSERT_NE(field, nullptr);
    EXPECT_NEAR((*field)["box"][1].get<double>(), m, 0.01);
    EXPECT_EQ(findNode(d, "image", "back/back1.png") != nullptr, screen.strip);

    bool banner = false;
    for (const auto& request : play.recorded("http"))
        banner |= request["url"] == "http://127.0.0.1:9/getBannerURL.php?osid=1&aid=25";
    EXPECT_EQ(banner, screen.bannerRequested);
    EXPECT_EQ(d["common"]["sceneId"], 2);
}

INSTANTIATE_TEST_SUITE_P(Screens, Level1OnScreen,
                         ::testing::Values(ScreenCase{1080, 1920, 853.33f, 75, true, true},  // 9 : 16
                                           ScreenCase{1080, 1440, 640, 0, false, false},     // 3 : 4
                                           ScreenCase{1080, 1575, 700, 75, true, false}),    // between
                         [](const auto& testCase) {
                             return std::to_string(testCase.param.width) + "x" + std::to_string(testCase.param.height);
                         });

// The curtain's dark slot holds the level number, three digits of level 100 included, clear of the word
// before it: across the number's row every pixel is the slot's colour or a blend of it with the white digits.
TEST(LevelNumber, ThreeDigitsSitInTheCurtainSlotInEveryLanguage) {
    for (const char* language : {"en", "ja"}) {
        SCOPED_TRACE(language);
        PlayOptions options;
        options.level = 100;
        options.language = language;
        PlaySession play(options);
        GameScene& game = play.game();
        ASSERT_EQ(game.hud().nodes().level->getString(), "100");
        eng::image::Pixels frame;
        ASSERT_TRUE(play.session().readFrame(frame));
        const float scale = static_cast<float>(frame.width) / game.visibleSize().width;
        const eng::Rect box = game.hud().nodes().level->getBoundingBox();
        const int row = static_cast<int>((game.visibleSize().height - (box.minY() + box.maxY()) / 2) * scale);
        const int slot[3] = {0x26, 0x36, 0x6f};
        int strays = 0;
        for (int px = static_cast<int>(box.minX() * scale); px <= static_cast<int>(box.maxX() * scale); ++px) {
            const uint8_t* c = &frame.rgba[(static_cast<size_t>(row) * frame.width + px) * 4];
            // How far towards white this pixel is, read on its red channel; the others must agree.
            const float t = (c[0] - slot[0]) / static_cast<float>(255 - slot[0]);
            bool onLine = t >= -0.05f && t <= 1.05f;
            for (int k = 1; k < 3; ++k) onLine &= std::abs(c[k] - (slot[k] + t * (255 - slot[k]))) <= 10;
            if (!onLine && strays++ < 3)
                ADD_FAILURE() << "x " << px / scale << ": rgb(" << int(c[0]) << ", " << int(c[1]) << ", " << int(c[2])
                              << ") is neither the slot nor the number";
        }
    }
}

TEST(FirstPlay, OpensTheRulesOverTheBoardUntilTheyAreClosed) {
    PlayOptions options;
    options.stored.clear();
    PlaySession play(options);
    GameScene& game = play.game();
    EXPECT_TRUE(game.inputLocked());
    play.advance(0.2);
    play.tapCell(6, 8);
    play.advance(1.0);
    EXPECT_EQ(game.play().movesLeft, 8) << "the board ignores taps under the rules";

    ASSERT_NE(game.help().closeMenu(), nullptr);
    const eng::Vec2 close = game.help().closeMenu()->getChildren().front()->getPosition();
    play.tap(close);
    EXPECT_FALSE(game.inputLocked());
    EXPECT_EQ(eng::Store::getInstance()->getIntegerForKey("UDHOWTOPLAY", 0), 1);
    play.tapCell(6, 8);
    ASSERT_TRUE(play.settle());
    EXPECT_EQ(game.play().movesLeft, 7);
}

}  // namespace
}  // namespace porcamo::test
