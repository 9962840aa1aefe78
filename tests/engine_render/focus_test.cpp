// The keyboard's focus over menus as a player meets it: nothing shows until a key is used, Tab and the arrows
// walk the buttons that can be pressed in reading order and never land on one that cannot, Enter or Space
// presses the focused one, a touch takes the focus away, and the scene's own key handler comes first.
#include <array>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/touch.h"
#include "engine/render/menu.h"
#include "stage.h"

namespace {

class FocusTest : public ::testing::Test {
protected:
    void SetUp() override { assets.picture("btn.png", 80, 80, {0, 0, 255, 255}); }  // 40 × 40 units
    void TearDown() override {
        session.reset();
        rtest::setBuild(nullptr);
    }
    // Two rows of buttons, each in a menu of its own as the game builds them, tagged by place:
    //   row at y 800:  11 (x 60)  12 (x 180, hidden)  13 (x 300)
    //   row at y 500:  21 (x 70, disabled)  22 (x 190)  23 (x 290, not focusable)  24 (x 420)
    //   row at y 200:  31 (x 180, in a paused menu)
    //   and 41 off screen to the right (x 700) in the middle row, as a panel waiting to slide in
    void start() {
        rtest::setBuild([this](eng::Scene&, rtest::StageLayer& layer) {
            const struct {
                int tag;
                float x, y;
            } places[] = {{11, 60, 800},  {12, 180, 800}, {13, 300, 800}, {21, 70, 500}, {22, 190, 500},
                          {23, 290, 500}, {24, 420, 500}, {31, 180, 200}, {41, 700, 500}};
            for (const auto& p : places) {
                auto item = eng::MenuItem::create("btn.png", "", [this](eng::Node* s) { ++pressed[s->getTag()]; });
                item->setTag(p.tag);
                item->setPosition(p.x, p.y);
                auto menu = eng::Menu::create({item});
                menu->setPosition(0, 0);
                if (p.tag == 12) item->setVisible(false);
                if (p.tag == 21) item->setEnabled(false);
                if (p.tag == 23) item->setFocusable(false);
                layer.addChild(menu);
                if (p.tag == 31) paused = menu.get();
            }
            layer.entered = [this](rtest::StageLayer& l) {
                touches().addKeyHandler(
                    [this](const std::string& key) {
                        handled += key + " ";
                        return key == "h";
                    },
                    &l);
                touches().addBackKeyHandler([this] { ++backs; }, &l);
            };
        });
        session = std::make_unique<eng::headless::Session>(rtest::config(assets, 960, 1920));
        ASSERT_TRUE(session->launch(rtest::initHook));
        session->advanceFrames(1);
        paused->pause();
    }
    eng::TouchDispatcher& touches() { return eng::Director::getInstance()->touchDispatcher(); }
    // The tag of the button the dump shows focused, 0 when none.
    int focusedTag() {
        const auto d = session->dump();
        int tag = 0;
        for (const auto& n : d["nodes"])
            if (n["type"] == "menuitem" && n.value("focused", false)) tag = n["tag"];
        return tag;
    }

    rtest::Scratch assets;
    std::unique_ptr<eng::headless::Session> session;
    std::map<int, int> pressed;
    std::string handled;
    int backs = 0;
    eng::Menu* paused = nullptr;
};

TEST_F(FocusTest, TabWalksThePressableButtonsInReadingOrderAndWraps) {
    start();
    EXPECT_EQ(focusedTag(), 0) << "no focus before a key";
    std::vector<int> walk;
    for (int i = 0; i < 5; ++i) {
        session->key("tab");
        walk.push_back(focusedTag());
    }
    EXPECT_EQ(walk, (std::vector<int>{11, 13, 22, 24, 11}));
    session->key("backtab");
    EXPECT_EQ(focusedTag(), 24);
}

TEST_F(FocusTest, ArrowsMoveAlongTheRowAndToTheNearestButtonOfTheNextRow) {
    start();
    session->key("down");
    EXPECT_EQ(focusedTag(), 11) << "the first key focuses the first button";
    const struct {
        const char* key;
        int focused;
    } steps[] = {{"down", 22}, {"right", 24}, {"up", 13}, {"up", 13}, {"left", 11}, {"down", 22}, {"down", 22}};
    for (const auto& s : steps) {
        session->key(s.key);
        EXPECT_EQ(focusedTag(), s.focused) << "after " << s.key;
    }
}

TEST_F(FocusTest, EnterOrSpacePressesTheFocusedButtonAndATouchTakesTheFocusAway) {
    start();
    session->key("enter");
    EXPECT_TRUE(pressed.empty()) << "Enter with nothing focused presses nothing";
    session->key("tab");
    session->key("enter");
    session->key("tab");
    session->key("space");
    EXPECT_EQ(pressed, (std::map<int, int>{{11, 1}, {13, 1}}));
    EXPECT_TRUE(touches().isKeyboardInUse());

    // The focus shows as a frame around the button: the bright band 8 … 4 units outside its box.
    eng::image::Pixels frame;
    ASSERT_TRUE(session->readFrame(frame));
    const auto px = [&](int x, int yFromBottom) {
        const std::size_t i = (static_cast<std::size_t>(frame.height - 1 - yFromBottom) * frame.width + x) * 4;
        return std::array<int, 3>{frame.rgba[i], frame.rgba[i + 1], frame.rgba[i + 2]};
    };
    EXPECT_EQ(px(2 * 300, 2 * (800 + 20 + 6)), (std::array<int, 3>{255, 214, 64})) << "above the focused 13";

    session->tap({440, 100});  // off every button
    EXPECT_FALSE(touches().isKeyboardInUse());
    EXPECT_EQ(focusedTag(), 0);
    session->key("enter");
    EXPECT_EQ(pressed[13], 1) << "after a touch, Enter presses nothing until a key has moved the focus";
}

TEST_F(FocusTest, TheScenesHandlerSeesKeysFirstAndEscapeIsTheBackKey) {
    start();
    session->key("h");
    EXPECT_EQ(focusedTag(), 0) << "a key the handler takes does not move the focus";
    session->key("tab");
    EXPECT_EQ(focusedTag(), 11);
    session->key("escape");
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(handled, "h tab ");
}

}  // namespace
