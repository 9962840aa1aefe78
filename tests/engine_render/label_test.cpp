// Labels measured with the real font (no renderer needed), outlines, a missing font, and text on screen.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/render/label.h"
#include "stage.h"

namespace {

// Measures labels against the same font opened directly through SDL_ttf, then checks colours and
// line placement in captured frames. The fixture sets the director's content scale to 2 for the
// length of a test, so a label of size 20 is compared with a reference font of size 40. Measuring
// tests create labels without a scene; drawing tests hand over a builder, launch a headless
// session, capture a PNG and scan one row of pixels. The missing-font test stands outside the
// fixture because it needs no real font.
class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = rtest::fixtureFont();
        if (!std::filesystem::exists(font)) GTEST_SKIP() << "fixture font missing: run ./setup";
        eng::Director::getInstance()->setContentScaleFactor(2.0f);
        // TTF_Init counts its calls, so it is made only when the library is not up yet; nothing
        // here shuts it down again.
        if (!TTF_WasInit()) TTF_Init();
        reference = TTF_OpenFont(font.c_str(), 40);  // size 20 at content scale 2
        ASSERT_NE(reference, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, when no reference font was opened
        // and the pointer is still null.
        if (reference) TTF_CloseFont(reference);
        eng::Director::getInstance()->setContentScaleFactor(1.0f);
    }
    // Measures at the doubled size and halves the result, giving design units: a text 90 pixels
    // wide at size 40 should make a label 45 units wide.
    eng::Size expected(const std::string& text) const {
        int w = 0, h = 0;
        TTF_SizeUTF8(reference, text.c_str(), &w, &h);
        return {static_cast<float>(w) / 2.0f, static_cast<float>(h) / 2.0f};
    }
    std::string font;
    TTF_Font* reference = nullptr;
};

TEST_F(LabelTest, ContentSizeIsTheFontsMeasureInDesignUnits) {
    for (const std::string text : {"1", "Level 12", "レベル", "       /  4"}) {
        auto label = eng::Label::createWithTTF(text, font, 20);
        const eng::Size want = expected(text);
        // One pixel is half a unit at content scale 2, so 0.51 allows a rounding difference of one
        // pixel and a little float error.
        EXPECT_NEAR(label->getContentSize().width, want.width, 0.51f) << text;
        EXPECT_NEAR(label->getContentSize().height, want.height, 0.51f) << text;
    }
    auto label = eng::Label::createWithTTF("8", font, 20);
    const float narrow = label->getContentSize().width;
    label->setString("100");
    // Three digits against one: the factor of two leaves room for glyphs of unequal width, yet
    // fails if setString keeps the old measure.
    EXPECT_GT(label->getContentSize().width, narrow * 2.0f);
    label->setString("");
    EXPECT_EQ(label->getContentSize().width, 0.0f);
    EXPECT_GT(label->getContentSize().height, 0.0f);  // an empty line still has its height
    EXPECT_EQ(label->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
}

TEST_F(LabelTest, OutlineGrowsTheLabelByItsThicknessOnEachSide) {
    auto plain = eng::Label::createWithTTF("Porcamo", font, 20);
    auto outlined = eng::Label::createWithTTF("Porcamo", font, 20);
    outlined->enableOutline({90, 61, 27, 255}, 3);
    // A thickness of 3 on both sides adds 2 × 3 = 6 units to the width and to the height; the
    // tolerance of one unit covers rounding to pixels.
    EXPECT_NEAR(outlined->getContentSize().width - plain->getContentSize().width, 6.0f, 1.0f);
    EXPECT_NEAR(outlined->getContentSize().height - plain->getContentSize().height, 6.0f, 1.0f);
}

// A line break starts a new line, each centred: the label is as wide as its widest line and as tall as its
// lines together (a break drawn as a glyph would widen one line instead); a blank line keeps its height.
TEST_F(LabelTest, ALineBreakStartsALineOfItsOwn) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // The "1" in the last case stands in for the blank line: it supplies the height of a line,
    // while the loop below leaves its width out.
    for (const Case& c : {Case{"No win left.\nTry again!", {"No win left.", "Try again!"}},
                          Case{"もうクリアできません。\nもういちど！", {"もうクリアできません。", "もういちど！"}},
                          Case{"A\n\nB", {"A", "1", "B"}}}) {
        // The expected height adds up single labels that have the same outline, so with thickness
        // 3 each line must bring its own rim above and below, not share one around the whole
        // block.
        for (int outline : {0, 3}) {
            auto label = eng::Label::createWithTTF(c.text, font, 20);
            label->enableOutline({90, 61, 27, 255}, outline);
            float widest = 0, height = 0;
            for (const std::string& line : c.lines) {
                auto one = eng::Label::createWithTTF(line, font, 20);
                one->enableOutline({90, 61, 27, 255}, outline);
                if (line != "1") widest = std::max(widest, one->getContentSize().width);
                height += one->getContentSize().height;
            }
            EXPECT_NEAR(label->getContentSize().width, widest, 0.51f) << c.text << ", outline " << outline;
            EXPECT_NEAR(label->getContentSize().height, height, 0.51f) << c.text << ", outline " << outline;
        }
    }
}

TEST(LabelMissingFont, MeasuresZeroAndLogsOnce) {
    rtest::Scratch assets;
    eng::headless::Session session(rtest::config(assets, 480, 960));
    auto a = eng::Label::createWithTTF("hello", "Font/none.otf", 20);
    // The size differs from the first label's on purpose: the single log line expected below must
    // hold per font path, not per path and size.
    auto b = eng::Label::createWithTTF("again", "Font/none.otf", 30);
    EXPECT_EQ(a->getContentSize(), eng::Size());
    EXPECT_EQ(b->getContentSize(), eng::Size());
    int lines = 0;
    // The dump is kept in a variable because a range-for directly over the "log" member of a
    // temporary would, before C++23, refer to an object already destroyed.
    const auto d = session.dump();
    for (const auto& l : d["log"]) {
        if (l["text"].get<std::string>().find("Font/none.otf") != std::string::npos) ++lines;
    }
    EXPECT_EQ(lines, 1);
}

// A character the font cannot draw is told once per font, naming the code point and the text, whatever the
// label; malformed UTF-8 counts as a replacement character, not as a crash.
TEST_F(LabelTest, ACharacterWithoutAGlyphIsLoggedOncePerFont) {
    rtest::Scratch assets;
    eng::headless::Session session(rtest::config(assets, 480, 960));
    const std::string noGlyph = "\U0010FFFD";  // private use, in no font
    auto fine = eng::Label::createWithTTF("Level 12 レベル", font, 20);
    // This label causes the first report, so its text is the one that must be quoted; the next
    // label repeats the character at another size and through setString, and must add nothing.
    auto first = eng::Label::createWithTTF("A" + noGlyph + "B", font, 20);
    auto again = eng::Label::createWithTTF(noGlyph, font, 30);
    again->setString("C" + noGlyph);
    // E3 81 are the first two bytes of a three-byte UTF-8 sequence whose last byte is absent,
    // which is reported as U+FFFD.
    auto broken = eng::Label::createWithTTF(std::string("x\xE3\x81"), font, 20);
    std::vector<std::string> told;
    const auto d = session.dump();
    for (const auto& l : d["log"]) {
        const std::string text = l["text"];
        if (text.find("has no glyph") != std::string::npos) told.push_back(text);
    }
    // Two reports are expected, one per code point, in the order the labels were made; the
    // assertion stops the test before told is indexed if there are fewer.
    ASSERT_EQ(told.size(), 2u) << ::testing::PrintToString(told);
    EXPECT_NE(told[0].find("U+10FFFD"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("A" + noGlyph + "B"), std::string::npos) << told[0];
    EXPECT_NE(told[1].find("U+FFFD"), std::string::npos) << told[1];
    EXPECT_GT(first->getContentSize().width, 0.0f) << "the label still draws what it can";
}

TEST_F(LabelTest, FillAndOutlineColoursReachTheScreen) {
    rtest::Scratch assets, out;
    eng::Label* shown = nullptr;
    const std::string fontPath = font;
    rtest::setBuild([&shown, fontPath](eng::Scene&, rtest::StageLayer& layer) {
        auto label = eng::Label::createWithTTF("MMMM", fontPath, 40);
        label->setTextColor({255, 255, 0});
        label->enableOutline({255, 0, 0, 255}, 3);
        label->setPosition(240, 480);
        // The raw pointer stays usable because the layer holds the label; it is read later, while
        // the session is still alive.
        shown = label.get();
        layer.addChild(label);
    });
    eng::headless::Session session(rtest::config(assets, 960, 1920));
    ASSERT_TRUE(session.launch(rtest::initHook));
    const std::string shot = out.dir() + "label.png";
    ASSERT_TRUE(session.capture(shot));
    // The stored builder refers to the local variable shown, so it is dropped before that goes out
    // of scope.
    rtest::setBuild(nullptr);
    // Scan the label's row through its middle: yellow fill and red rim, nothing else.
    const eng::Rect box = shown->getBoundingBox();
    const rtest::Picture frame = rtest::readPng(shot);
    int yellow = 0, red = 0;
    // Design y grows upward in units and picture rows grow downward in pixels: the label's centre
    // at y 480 becomes row 1920 - 960 = 960.
    const int row = 1920 - static_cast<int>((box.minY() + box.size.height / 2) * 2);
    for (int x = static_cast<int>(box.minX() * 2); x < static_cast<int>(box.maxX() * 2); ++x) {
        const rtest::Rgb p = frame.at(x, row);
        // The narrow limits count only nearly pure colours, so blended pixels where fill, rim and
        // background meet fall in neither count.
        if (p.r > 230 && p.g > 230 && p.b < 30) ++yellow;
        if (p.r > 230 && p.g < 30 && p.b < 30) ++red;
    }
    EXPECT_GT(yellow, 10);
    EXPECT_GT(red, 10);
}

// Two lines on screen: each has its fill and rim, the shorter one centred under the longer.
TEST_F(LabelTest, EachLineIsDrawnCentred) {
    rtest::Scratch assets, out;
    eng::Label* shown = nullptr;
    const std::string fontPath = font;
    rtest::setBuild([&shown, fontPath](eng::Scene&, rtest::StageLayer& layer) {
        auto label = eng::Label::createWithTTF("MMMMMM\nMM", fontPath, 40);
        label->setTextColor({255, 255, 0});
        label->enableOutline({255, 0, 0, 255}, 3);
        label->setPosition(240, 480);
        shown = label.get();
        layer.addChild(label);
    });
    eng::headless::Session session(rtest::config(assets, 960, 1920));
    ASSERT_TRUE(session.launch(rtest::initHook));
    const std::string shot = out.dir() + "lines.png";
    ASSERT_TRUE(session.capture(shot));
    rtest::setBuild(nullptr);
    const eng::Rect box = shown->getBoundingBox();
    const rtest::Picture frame = rtest::readPng(shot);
    // The yellow of each line's middle row: where it starts and ends.
    const auto yellowSpan = [&](float y) {
        const int row = 1920 - static_cast<int>(y * 2);
        // -1 means no yellow was found in the row; the assertions below check for it before the
        // spans are compared.
        int first = -1, last = -1;
        for (int x = static_cast<int>(box.minX() * 2); x < static_cast<int>(box.maxX() * 2); ++x) {
            const rtest::Rgb p = frame.at(x, row);
            if (p.r > 230 && p.g > 230 && p.b < 30) {
                // The first match is kept and the last one moves on, so the rims and gaps between
                // letters lie inside the span and do not break it.
                if (first < 0) first = x;
                last = x;
            }
        }
        return std::pair{first, last};
    };
    // With y upward and two lines of equal height, three quarters of the box is the middle of the
    // upper line and one quarter that of the lower.
    const auto [topFirst, topLast] = yellowSpan(box.minY() + box.size.height * 0.75f);
    const auto [lowFirst, lowLast] = yellowSpan(box.minY() + box.size.height * 0.25f);
    ASSERT_GE(topFirst, 0);
    ASSERT_GE(lowFirst, 0);
    // Six letters against two should span about three times as much; asking for more than twice
    // leaves room for the gaps and rims.
    EXPECT_GT(topLast - topFirst, 2 * (lowLast - lowFirst)) << "the first line is three times the second";
    // Comparing midpoints makes the check independent of line length; 4 frame pixels are 2 design
    // units.
    EXPECT_NEAR((topFirst + topLast) / 2.0, (lowFirst + lowLast) / 2.0, 4.0) << "the lines are not centred";
}

}  // namespace
