// Touch dispatch: menus (claimers) first from the topmost down, at most one action per event, then every
// listener gets the ended touches.
#include <gtest/gtest.h>

#include "engine/core/transitions.h"
#include "stage.h"

using namespace eng;

namespace {

// Stands in for a menu: claims touches that begin inside its box, registered while on stage.
class FakeClaimer : public Node, public TouchClaimer {
public:
    // The box decides which touches are claimed: placed at (200, 0), it takes a touch at (250, 50)
    // but not one at (500, 500).
    FakeClaimer(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {
        setContentSize({100, 100});
    }
    // Usually a second removal after onExit(), so removing a claimer that is no longer registered
    // has to be harmless. It ensures that the dispatcher keeps no pointer to a destroyed node.
    ~FakeClaimer() override { Director::getInstance()->touchDispatcher().removeClaimer(this); }
    void onEnter() override {
        Node::onEnter();
        Director::getInstance()->touchDispatcher().addClaimer(this);
    }
    // Undoes onEnter() in reverse order, so the claimer is registered only while the base class
    // counts it as entered.
    void onExit() override {
        Director::getInstance()->touchDispatcher().removeClaimer(this);
        Node::onExit();
    }
    bool claimTouchBegan(const Touch& t) override {
        // The location is compared with the box without conversion, which works only while the
        // parents leave coordinates unchanged, as the scene and the plain holder node do here.
        const bool hit = getBoundingBox().containsPoint(t.location);
        if (hit) log_->push_back(name_ + ":began" + std::to_string(t.id));
        return hit;
    }
    void claimedTouchMoved(const Touch& t) override { log_->push_back(name_ + ":moved" + std::to_string(t.id)); }
    bool claimedTouchEnded(const Touch& t) override {
        log_->push_back(name_ + ":ended" + std::to_string(t.id));
        // As a menu does: kept alive through its own action, which may remove it.
        auto keep = shared_from_this();
        if (onEnded) onEnded();
        // Read after the hook, which may have dropped the last other reference to this node;
        // without keep this would read freed memory. True uses up the event's one action.
        return acts;
    }
    void claimedTouchCancelled(const Touch& t) override {
        log_->push_back(name_ + ":cancelled" + std::to_string(t.id));
    }
    Node* claimerNode() override { return this; }
    std::function<void()> onEnded;
    bool acts = true;  // whether an ended touch fires its button (false: it ended off the button)

private:
    std::string name_;
    // Not owned and not checked for null. The fixture's log serves here, and Stage::TearDown()
    // lets go of the scene before that log is destroyed.
    std::vector<std::string>* log_;
};

// Touches go straight to the dispatcher and are delivered within the call, so the tests can
// compare the log without stepping a frame.
class TouchTest : public coretest::Stage {
protected:
    TouchDispatcher& touches() { return director().touchDispatcher(); }
    std::shared_ptr<FakeClaimer> claimer(const std::string& name, int z, Vec2 at = {0, 0}) {
        auto c = std::make_shared<FakeClaimer>(name, &log);
        c->setPosition(at);
        // Adding to the running scene calls onEnter(), which registers the claimer, so it can take
        // touches as soon as this returns.
        scene->addChild(c, z);
        return c;
    }
    // A listener on `owner` that logs the ids of every ended event it gets.
    std::shared_ptr<TouchListener> listen(Node* owner, const std::string& name) {
        auto l = TouchListener::create();
        // The name is captured by value because the listener is called long after listen() has
        // returned.
        l->onTouchesEnded = [this, name](const std::vector<Touch>& ts) {
            std::string ids;
            // Ids are joined without a separator: touches 1 and 2 in one event give "ended12",
            // while two events would give two entries.
            for (const Touch& t : ts) ids += std::to_string(t.id);
            log.push_back(name + ":ended" + ids);
        };
        // Callers may ignore the returned pointer: the listener stays registered for as long as
        // its owner lives.
        touches().addListener(l, owner);
        return l;
    }
    void tap(int id, Vec2 p) {
        // Began and ended are two separate events, with both points equal: a finger that does not
        // move.
        touches().touchesBegan({{id, p, p}});
        touches().touchesEnded({{id, p, p}});
    }
    std::vector<std::string> log;
};

}  // namespace

TEST_F(TouchTest, TheTopmostClaimerWinsAndPausedOrHiddenOnesAreSkipped) {
    auto low = claimer("low", 1);
    auto high = claimer("high", 2);
    auto holder = std::make_shared<Node>();
    scene->addChild(holder, 3);
    auto nested = std::make_shared<FakeClaimer>("nested", &log);
    // Its own z is 0, yet it beats high at z 2, because its parent's z of 3 decides where it is
    // drawn.
    holder->addChild(nested);

    tap(1, {50, 50});
    holder->setVisible(false);  // hidden through its parent
    tap(2, {50, 50});
    high->pause();
    tap(3, {50, 50});
    // Resumed before it is hidden, so that the fourth tap is refused for visibility alone.
    high->resume();
    high->setVisible(false);
    tap(4, {50, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"nested:began1", "nested:ended1", "high:began2", "high:ended2",
                                             "low:began3", "low:ended3", "low:began4", "low:ended4"}));
}

TEST_F(TouchTest, DrawOrderNotRegistrationOrderRanksClaimers) {
    // Registered first but drawn last (higher z): it is on top.
    auto top = claimer("top", 5);
    auto under = claimer("under", 0);
    tap(1, {10, 10});
    // Going from 0 to 9 puts it above top's 5. The next touch must see the new order without the
    // claimer being registered again.
    under->setLocalZOrder(9);
    tap(2, {10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"top:began1", "top:ended1", "under:began2", "under:ended2"}));
}

// Each finger is its own touch, and a tap counts where it began: the layers hear the event's touches that no
// menu claimed and that ended near where they began; a press slid off a button, or from one place on the
// board to another, is nothing below.
TEST_F(TouchTest, LayersHearTheTapsOfTheEventAfterTheMenus) {
    struct Case {
        const char* what;
        Vec2 secondEnds;  // the second finger began at (300, 300)
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"a tap beside a press slid off its button",
         {300, 300},
         {"menu:began1", "menu:moved1", "menu:ended1", "first:ended2", "second:ended2"}},
        {"a tap that shook a little",
         {310, 295},
         {"menu:began1", "menu:moved1", "menu:ended1", "first:ended2", "second:ended2"}},
        {"a slide across the layer", {300, 380}, {"menu:began1", "menu:moved1", "menu:ended1"}},
    };
    auto menu = claimer("menu", 1);
    menu->acts = false;  // the finger slid off the button
    auto layer = std::make_shared<Node>();
    scene->addChild(layer);
    listen(layer.get(), "first");
    listen(scene.get(), "second");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        touches().touchesBegan({{1, {50, 50}, {50, 50}}, {2, {300, 300}, {300, 300}}});
        touches().touchesMoved({{1, {60, 60}, {50, 50}}});
        touches().touchesEnded({{1, {60, 60}, {50, 50}}, {2, c.secondEnds, {300, 300}}});
        EXPECT_EQ(log, c.log);
    }
}

// A finger resting where nothing is pressed does not hold up another finger's tap, before or after it lifts.
TEST_F(TouchTest, ARestingFingerLeavesAnotherFingersTap) {
    auto layer = std::make_shared<Node>();
    scene->addChild(layer);
    listen(layer.get(), "layer");
    touches().touchesBegan({{1, {20, 20}, {20, 20}}});
    touches().touchesBegan({{2, {300, 300}, {300, 300}}});
    touches().touchesEnded({{2, {300, 300}, {300, 300}}});
    touches().touchesBegan({{3, {200, 200}, {200, 200}}});
    touches().touchesEnded({{3, {200, 200}, {200, 200}}});
    touches().touchesEnded({{1, {20, 20}, {20, 20}}});
    EXPECT_EQ(log, (std::vector<std::string>{"layer:ended2", "layer:ended3", "layer:ended1"}));
}

// Two fingers in one event: the first touch a menu acts on is the event's only action. The other claimed
// touches are cancelled, and the layers hear only the acting touch, so they act on no second one either.
TEST_F(TouchTest, OneEventActsOnAtMostOneButton) {
    struct Case {
        const char* what;
        bool leftActs;
        std::vector<std::string> log;
    };
    // Touch 3 hits neither box. The layer does not hear it in either case, since one button has
    // acted: it logs "ended1" or "ended2", not "ended13" or "ended23".
    const Case cases[] = {
        {"the first acts", true, {"left:began1", "right:began2", "left:ended1", "right:cancelled2", "layer:ended1"}},
        {"the first ends off its button",
         false,
         {"left:began1", "right:began2", "left:ended1", "right:ended2", "layer:ended2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        auto left = claimer("left", 1, {0, 0});
        auto right = claimer("right", 1, {200, 0});
        left->acts = c.leftActs;
        auto layer = std::make_shared<Node>();
        scene->addChild(layer);
        listen(layer.get(), "layer");
        const std::vector<Touch> both{{1, {50, 50}, {50, 50}}, {2, {250, 50}, {250, 50}}, {3, {500, 500}, {500, 500}}};
        touches().touchesBegan(both);
        touches().touchesEnded(both);
        EXPECT_EQ(log, c.log);
        // Clears the stage for the next case, whose claimers take the same places; leftovers would
        // claim its touches or log twice. The casts give the list a single element type.
        for (const auto& n : {std::static_pointer_cast<Node>(left), std::static_pointer_cast<Node>(right), layer})
            n->removeFromParent();
    }
}

TEST_F(TouchTest, ListenersOfPausedDisabledOrOffStageOwnersHearNothing) {
    auto paused = std::make_shared<Node>();
    scene->addChild(paused);
    listen(paused.get(), "paused");
    paused->pause();
    auto off = Node::create();
    listen(off.get(), "off");
    auto layer = std::make_shared<Node>();
    scene->addChild(layer);
    auto disabled = listen(layer.get(), "disabled");
    // The flag belongs to the listener, not the node, so the second listener on the same layer
    // still hears the tap.
    disabled->enabled = false;
    listen(layer.get(), "live");
    tap(7, {1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"live:ended7"}));

    // A listener goes with its node.
    log.clear();
    layer->removeFromParent();
    layer.reset();
    tap(8, {1, 1});
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchTest, AMenuThatRemovesItselfOnItsTouchStillLetsTheLayerSwallowIt) {
    auto menu = claimer("menu", 1);
    std::weak_ptr<Node> watch = menu;
    // A raw pointer, since a shared one held by the menu's own hook would form a cycle and the
    // watch below would never expire.
    menu->onEnded = [raw = menu.get()] { raw->removeFromParent(); };
    // Leaves the scene's reference, so the hook's removal would destroy the menu in the middle of
    // claimedTouchEnded() but for the reference taken there.
    menu.reset();
    listen(scene.get(), "layer");
    tap(1, {20, 20});
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(log, (std::vector<std::string>{"menu:began1", "menu:ended1", "layer:ended1"}));
}

TEST_F(TouchTest, InputIsIgnoredDuringATransitionAndHeldTouchesAreCancelled) {
    auto next = Scene::create();
    auto menu = std::make_shared<FakeClaimer>("menu", &log);
    next->addChild(menu);
    auto oldMenu = claimer("old", 1);
    listen(next.get(), "layer");
    // Held across the scene change: the old menu must get a cancel, as the end sent during the
    // transition will not reach it.
    touches().touchesBegan({{1, {50, 50}, {50, 50}}});
    director().replaceScene(TransitionFade::create(0.1, next));
    frames(1);
    tap(2, {50, 50});
    touches().touchesEnded({{1, {50, 50}, {50, 50}}});
    // With the frame stepped above this makes six, the whole 0.1 s of the fade, after which
    // touches reach the new scene.
    frames(5);
    EXPECT_FALSE(director().isInTransition());
    tap(3, {50, 50});
    EXPECT_EQ(log,
              (std::vector<std::string>{"old:began1", "old:cancelled1", "menu:began3", "menu:ended3", "layer:ended3"}));
}

TEST_F(TouchTest, TheBackKeyGoesToTheNewestLiveHandlerOnly) {
    auto sceneLayer = std::make_shared<Node>();
    scene->addChild(sceneLayer);
    touches().addBackKeyHandler([this] { log.push_back("scene"); }, sceneLayer.get());
    auto overlay = std::make_shared<Node>();
    scene->addChild(overlay);
    touches().addBackKeyHandler([this] { log.push_back("overlay"); }, overlay.get());
    auto offStage = Node::create();
    // The newest handler of all, but its owner never enters the scene, so the first press goes to
    // the overlay instead.
    touches().addBackKeyHandler([this] { log.push_back("off"); }, offStage.get());

    touches().backKeyPressed();
    overlay->pause();
    touches().backKeyPressed();
    // The overlay is live again before the block, so the silence of the next press is due to the
    // block alone.
    overlay->resume();
    touches().setBlocked(true);  // a transition: the key does nothing
    touches().backKeyPressed();
    touches().setBlocked(false);
    overlay->removeFromParent();
    overlay.reset();  // its handler goes with it
    touches().backKeyPressed();
    EXPECT_EQ(log, (std::vector<std::string>{"overlay", "scene", "scene"}));
}

TEST_F(TouchTest, ABackKeyHandlerMayFreeItsOwner) {
    auto layer = std::make_shared<Node>();
    scene->addChild(layer);
    touches().addBackKeyHandler(
        [this, raw = layer.get()] {
            raw->removeFromParent();
            // Runs after the owner may have been destroyed and still uses the captured this, so
            // the handler must outlive its own removal until it returns.
            log.push_back("gone");
        },
        layer.get());
    std::weak_ptr<Node> watch = layer;
    layer.reset();
    touches().backKeyPressed();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(log, (std::vector<std::string>{"gone"}));
}
