// Menus as a player meets them: press shows the pressed picture, a touch that begins and ends on an item
// fires it once with the sender, items that cannot take touches do not fire, and the layer's handler still
// sees the touch that fired an item.
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/touch.h"
#include "engine/render/menu.h"
#include "stage.h"

namespace {

using eng::Vec2;

// What one launch of the fixture leaves for a test to look at. The node pointers own nothing: they
// are taken from shared pointers whose nodes the scene then holds, so read them only while the
// session lives and the nodes are still in the scene. The callbacks write into the counters and
// lists through the fixture.
struct Built {
    eng::Menu* menu = nullptr;
    eng::MenuItem* item = nullptr;
    eng::Node* holder = nullptr;  // the menu's parent
    int fired = 0;
    eng::Node* sender = nullptr;
    std::vector<eng::Touch> layerEnded;
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets.picture("btn.png", 80, 80, {0, 0, 255, 255});  // 40 × 40 units
        assets.picture("btn_push.png", 80, 80, {255, 0, 0, 255});
    }
    // The session ends first, while the members its callbacks write to still exist. The build
    // function is kept in a static that outlives the fixture and captures `this`, so it has to be
    // cleared before the next test.
    void TearDown() override {
        session.reset();
        rtest::setBuild(nullptr);
    }
    // A button at (240, 480) alone in a menu at (0, 0), as the game builds them; `adjust` changes it.
    void start(std::function<void(Built&)> adjust = nullptr) {
        // This runs inside launch(), before the scene is run, so no node has been entered yet.
        rtest::setBuild([this, adjust](eng::Scene&, rtest::StageLayer& layer) {
            auto holder = eng::Node::create();
            auto item = eng::MenuItem::create("btn.png", "btn_push.png", [this](eng::Node* s) {
                ++b.fired;
                b.sender = s;
            });
            item->setPosition(240, 480);
            auto menu = eng::Menu::create({item});
            menu->setPosition(0, 0);
            holder->addChild(menu, 4);
            layer.addChild(holder);
            b.menu = menu.get();
            b.item = item.get();
            b.holder = holder.get();
            // The listener is registered on entering, and StageLayer::onExit removes it again.
            layer.entered = [this](rtest::StageLayer& l) {
                auto listener = eng::TouchListener::create();
                listener->onTouchesEnded = [this](const std::vector<eng::Touch>& t) {
                    b.layerEnded.insert(b.layerEnded.end(), t.begin(), t.end());
                };
                eng::Director::getInstance()->touchDispatcher().addListener(listener, &l);
            };
            // Comes last, when the pointers in `b` are filled, so that a test can hide, pause,
            // scale or rewire what was built.
            if (adjust) adjust(b);
        });
        session = std::make_unique<eng::headless::Session>(rtest::config(assets, 960, 1920));
        ASSERT_TRUE(session->launch(rtest::initHook));
        session->advanceFrames(1);
    }
    eng::TouchDispatcher& touches() { return eng::Director::getInstance()->touchDispatcher(); }
    static eng::Touch at(Vec2 p) {
        eng::Touch t;
        t.location = t.startLocation = p;
        return t;
    }
    // Finds the first menu item in the session's dump and gives the picture it reports; an empty
    // string means that the dump holds no menu item.
    std::string shownImage() {
        const auto d = session->dump();  // held: the loop must not walk a freed temporary
        for (const auto& n : d["nodes"]) {
            if (n["type"] == "menuitem") return n["image"];
        }
        return {};
    }

    rtest::Scratch assets, out;
    Built b;
    std::unique_ptr<eng::headless::Session> session;
};

TEST_F(MenuTest, PressShowsThePressedPictureAndReleaseOnTheItemFiresOnceWithTheSender) {
    start();
    EXPECT_EQ(shownImage(), "btn.png");
    touches().touchesBegan({at({240, 480})});
    session->advanceFrames(1);
    EXPECT_TRUE(b.item->isPressed());
    EXPECT_EQ(shownImage(), "btn_push.png");
    const std::string shot = out.dir() + "pressed.png";
    ASSERT_TRUE(session->capture(shot));
    // The item's centre (240, 480) is pixel 480, 960 from the bottom at two pixels a unit;
    // captures count rows from the top, hence 1920 - 960.
    const rtest::Rgb p = rtest::readPng(shot).at(480, 1920 - 960);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.b, 0);
    EXPECT_EQ(b.fired, 0);

    // Sliding off lets go of the picture; coming back presses it again.
    touches().touchesMoved({at({400, 480})});
    // 400 is 160 units right of the centre, and the button reaches only 20.
    EXPECT_FALSE(b.item->isPressed());
    touches().touchesMoved({at({245, 485})});
    EXPECT_TRUE(b.item->isPressed());

    touches().touchesEnded({at({245, 485})});
    EXPECT_EQ(b.fired, 1);
    EXPECT_EQ(b.sender, b.item);
    EXPECT_FALSE(b.item->isPressed());
    session->tap({240, 480});
    EXPECT_EQ(b.fired, 2);
}

TEST_F(MenuTest, TapFiresWithinTheItemsTransformedBounds) {
    struct Case {
        const char* what;
        float scale;
        Vec2 tap;
        int fired;
    };
    // The button is 40 units wide, so its right edge lies at 240 + 20 = 260, and the edge itself
    // still counts. Scaled by 1.3 the half width is 26 and the edge moves to 266, between the taps
    // at 265 and 267.
    const Case cases[] = {
        {"centre", 1.0f, {240, 480}, 1},
        {"on the edge", 1.0f, {260, 480}, 1},
        {"just outside", 1.0f, {261, 480}, 0},
        {"inside once scaled by 1.3", 1.3f, {265, 480}, 1},
        {"outside even scaled", 1.3f, {267, 480}, 0},
    };
    for (const Case& c : cases) {
        b = {};
        start([&c](Built& built) { built.item->setScale(c.scale); });
        session->tap(c.tap);
        EXPECT_EQ(b.fired, c.fired) << c.what;
        // Ends this row's session before the next start(), which would otherwise construct the new
        // session while the old one was still alive.
        session.reset();
    }
}

TEST_F(MenuTest, ItemsThatCannotTakeTouchesDoNotFire) {
    struct Case {
        const char* what;
        std::function<void(Built&)> adjust;
    };
    // Each row changes one thing and the tap stays on the button's centre, so a missed position
    // cannot be why nothing fires.
    const Case cases[] = {
        {"item hidden", [](Built& x) { x.item->setVisible(false); }},
        {"menu hidden", [](Built& x) { x.menu->setVisible(false); }},
        {"menu's parent hidden", [](Built& x) { x.holder->setVisible(false); }},
        {"item paused", [](Built& x) { x.item->pause(); }},
        {"menu paused", [](Built& x) { x.menu->pause(); }},
        {"item disabled", [](Built& x) { x.item->setEnabled(false); }},
        {"menu disabled", [](Built& x) { x.menu->setEnabled(false); }},
    };
    for (const Case& c : cases) {
        b = {};
        start(c.adjust);
        session->tap({240, 480});
        EXPECT_EQ(b.fired, 0) << c.what;
        EXPECT_FALSE(b.item->isPressed()) << c.what;
        session.reset();
    }
}

TEST_F(MenuTest, ATouchThatEndsOffTheItemOrAfterThePauseDoesNotFire) {
    start();
    touches().touchesBegan({at({240, 480})});
    touches().touchesEnded({at({300, 480})});
    EXPECT_EQ(b.fired, 0);
    touches().touchesBegan({at({240, 480})});
    b.menu->pause();  // the game paused its menus while the finger was down
    touches().touchesEnded({at({240, 480})});
    EXPECT_EQ(b.fired, 0);
    b.menu->resume();
    // A whole tap after the resume fires once, so the interrupted touch neither fired late nor
    // blocked the item.
    session->tap({240, 480});
    EXPECT_EQ(b.fired, 1);
}

TEST_F(MenuTest, TheLayersHandlerAlsoGetsTheTouchThatFiredAnItem) {
    start();
    session->tap({240, 480});
    EXPECT_EQ(b.fired, 1);
    ASSERT_EQ(b.layerEnded.size(), 1u);
    EXPECT_EQ(b.layerEnded[0].location, Vec2(240, 480));
}

TEST_F(MenuTest, AnItemWhoseCallbackRemovesItsMenuIsSafe) {
    start([](Built& x) {
        // Replaces the callback from start(), so this one counts for itself. `x` is the fixture's
        // `b`, which outlives the build step, so holding it by reference works.
        x.item->setCallback([&x](eng::Node*) {
            ++x.fired;
            // Takes the menu and the item out of the scene while the item's own callback is still
            // running. From here on the test reads only the counter, not the node pointers.
            x.holder->removeFromParent();
        });
    });
    session->tap({240, 480});
    EXPECT_EQ(b.fired, 1);
    session->advanceFrames(2);
    // The same spot must now hit nothing, so the count stays at 1.
    session->tap({240, 480});
    EXPECT_EQ(b.fired, 1);
}

}  // namespace
