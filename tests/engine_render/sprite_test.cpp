// Sprites drawn for real: place, rotation, opacity and z-order seen in captured pixels; the placeholder for
// a missing picture; a capture asked for by the game.
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/render/image.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/services/files.h"
#include "stage.h"

namespace {

using eng::Color4B;
using rtest::Rgb;

// 960 × 1920 px at content scale 2: one design unit is two frame pixels, and an 80 × 40 px picture is
// 40 × 20 units, i.e. 80 × 40 frame pixels again.
constexpr int kW = 960, kH = 1920;
// Design units to frame pixels, cut to a whole number: px(100) is 200.
int px(float x) { return static_cast<int>(x * 2.0f); }
// Also turns the axis over, since design y starts at the bottom and picture rows at the top:
// py(800) is 1920 - 1600 = 320.
int py(float y) { return kH - static_cast<int>(y * 2.0f); }

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets.picture("red.png", 80, 40, {255, 0, 0, 255});
        assets.picture("green.png", 80, 40, {0, 255, 0, 255});
        assets.picture("blue.png", 80, 40, {0, 0, 255, 255});
        assets.picture("white.png", 80, 40, {255, 255, 255, 255});
        assets.picture("yellow.png", 80, 40, {255, 255, 0, 255});
    }
    // Builders may refer to locals of the test that set them, so none is left behind for a later
    // launch.
    void TearDown() override { rtest::setBuild(nullptr); }
    rtest::Scratch assets;
    // Captures go to a directory of their own, apart from the asset tree the session reads.
    rtest::Scratch out;
};

// Each channel may be off by 8, which absorbs rounding in blending; the coordinates are frame
// pixels, so callers convert with px and py first.
void expectColor(const rtest::Picture& png, int x, int y, Rgb want, const char* what) {
    const Rgb got = png.at(x, y);
    EXPECT_NEAR(got.r, want.r, 8) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, 8) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, 8) << what << " at " << x << "," << y;
}

TEST_F(SpriteTest, CaptureShowsSpritesWithTransformOpacityAndZOrder) {
    rtest::setBuild([](eng::Scene&, rtest::StageLayer& layer) {
        auto red = eng::Sprite::create("red.png");
        red->setPosition(100, 800);
        layer.addChild(red);
        auto green = eng::Sprite::create("green.png");  // turned upright: 20 wide, 40 tall
        green->setPosition(300, 800);
        green->setRotation(90);
        layer.addChild(green);
        auto blue = eng::Sprite::create("blue.png");
        blue->setPosition(100, 600);
        blue->setOpacity(128);
        layer.addChild(blue);
        auto white = eng::Sprite::create("white.png");  // added first but above
        white->setPosition(300, 600);
        layer.addChild(white, 1);
        auto yellow = eng::Sprite::create("yellow.png");
        yellow->setPosition(310, 600);
        layer.addChild(yellow, 0);
        auto parent = eng::Node::create();  // a scaled parent scales its children
        parent->setPosition(100, 400);
        parent->setScale(0.5f);
        auto small = eng::Sprite::create("red.png");
        // The child keeps its default position and so sits on the parent's; at half scale its 40 ×
        // 20 units shrink to 20 × 10, reaching 10 units to either side.
        parent->addChild(small);
        layer.addChild(parent);
    });
    eng::headless::Session session(rtest::config(assets, kW, kH));
    ASSERT_TRUE(session.launch(rtest::initHook));
    session.advanceFrames(1);
    const std::string shot = out.dir() + "frame.png";
    ASSERT_TRUE(session.capture(shot));

    struct Case {
        const char* what;
        float x, y;
        Rgb want;
    };
    // Each point lies just inside or outside an edge. Red covers x 80 to 120, so 77 is background.
    // Upright green covers x 290 to 310 and y 780 to 820: y 815 would be empty if it were not
    // turned, and x 285 would be green. White covers x 280 to 320 and yellow 290 to 330, so 305 is
    // in both and 325 only in yellow. Blue at opacity 128 over black gives 255 × 128 / 255 = 128.
    const Case cases[] = {
        {"red centre", 100, 800, {255, 0, 0}},
        {"beside red", 100 - 23, 800, {0, 0, 0}},
        {"green upright, above its unturned top", 300, 800 + 15, {0, 255, 0}},
        {"green upright, beside its unturned middle", 300 - 15, 800, {0, 0, 0}},
        {"blue at half opacity over black", 100, 600, {0, 0, 128}},
        {"white above yellow where they overlap", 305, 600, {255, 255, 255}},
        {"yellow where white does not reach", 325, 600, {255, 255, 0}},
        {"scaled child inside its half size", 100 + 9, 400, {255, 0, 0}},
        {"scaled child outside its half size", 100 + 12, 400, {0, 0, 0}},
    };
    const rtest::Picture frame = rtest::readPng(shot);
    // The size is checked first because px and py assume it, and a picture that could not be read
    // has width 0.
    ASSERT_EQ(frame.width, kW);
    ASSERT_EQ(frame.height, kH);
    for (const Case& c : cases) expectColor(frame, px(c.x), py(c.y), c.want, c.what);
}

TEST_F(SpriteTest, MissingPictureGivesOnePlaceholderAndOneLogLine) {
    eng::Sprite* first = nullptr;
    rtest::setBuild([&first](eng::Scene&, rtest::StageLayer& layer) {
        auto a = eng::Sprite::create("back/none.png");
        a->setPosition(240, 480);
        first = a.get();
        layer.addChild(a);
        // A second sprite with the same missing path, so that the count of log lines below shows
        // the report is made once per picture, not per sprite.
        layer.addChild(eng::Sprite::create("back/none.png"));
    });
    eng::headless::Session session(rtest::config(assets, kW, kH));
    ASSERT_TRUE(session.launch(rtest::initHook));
    session.advanceFrames(1);
    ASSERT_NE(first->getTexture(), nullptr);
    EXPECT_TRUE(first->getTexture()->isPlaceholder());
    EXPECT_EQ(first->getContentSize(), eng::Size(16, 16));  // 32 px at content scale 2
    const auto dump = session.dump();
    int lines = 0;
    for (const auto& l : dump["log"]) {
        if (l["text"].get<std::string>().find("back/none.png") != std::string::npos) ++lines;
    }
    EXPECT_EQ(lines, 1);
    const std::string shot = out.dir() + "frame.png";
    ASSERT_TRUE(session.capture(shot));
    // The placeholder covers x 232 to 248 and y 472 to 488, so this point is one unit in from its
    // top left corner and falls in the first check, which is magenta.
    expectColor(rtest::readPng(shot), px(240 - 7), py(480 + 7), {255, 0, 255}, "placeholder's first check");
}

TEST_F(SpriteTest, GameCaptureCompletesAtTheEndOfTheNextFrameWithTheFullPath) {
    rtest::setBuild([](eng::Scene&, rtest::StageLayer& layer) {
        auto red = eng::Sprite::create("red.png");
        red->setPosition(100, 800);
        layer.addChild(red);
    });
    eng::headless::Session session(rtest::config(assets, kW, kH));
    ASSERT_TRUE(session.launch(rtest::initHook));
    int calls = 0;
    bool succeeded = false;
    std::string path;
    eng::image::captureScreen(
        [&](bool ok, const std::string& full) {
            ++calls;
            succeeded = ok;
            path = full;
        },
        "shot.png");
    // Asking for a capture must not call back at once; the callback comes only with the next
    // frame.
    EXPECT_EQ(calls, 0);
    session.advanceFrames(1);
    ASSERT_EQ(calls, 1);
    EXPECT_TRUE(succeeded);
    // The name was given without a directory, so it must come back resolved against the writable
    // directory.
    EXPECT_EQ(path, eng::files::writableDir() + "shot.png");
    expectColor(rtest::readPng(path), px(100), py(800), {255, 0, 0}, "red in the game's capture");
    session.advanceFrames(1);
    // A further frame must not repeat a finished request.
    EXPECT_EQ(calls, 1);

    // A file that cannot be written still completes, with failure.
    eng::image::captureScreen([&](bool ok, const std::string&) { succeeded = ok, ++calls; },
                              out.dir() + "no/such/dir/shot.png");
    session.advanceFrames(1);
    EXPECT_EQ(calls, 2);
    // The flag was still true from the first capture, so false proves that the second callback set
    // it.
    EXPECT_FALSE(succeeded);
}

}  // namespace
