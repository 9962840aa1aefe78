// What the director knows of changes to the picture and of the time until something is due, which a frame
// loop uses to draw only on change and to sleep while nothing moves.
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "engine/core/actions.h"
#include "engine/core/transitions.h"
#include "stage.h"

namespace coretest {
namespace {

class RedrawTest : public Stage {
protected:
    // Draws the frame, as a window does when the director asks.
    void draw() { director().drawFrame(renderer); }
    bool wantsDraw() { return director().needsDraw(); }
    RecordingRenderer renderer;
};

TEST_F(RedrawTest, EveryChangeToSomethingDrawnAsksForAFrameAndTheSameValueAgainDoesNot) {
    auto node = onStage();
    auto other = onStage();
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"position", [&] { node->setPosition(10, 20); }},
        {"position y", [&] { node->setPositionY(30); }},
        {"anchor",
         [&] {
             node->setAnchorPoint({0.5f, 0.5f});
         }},
        {"content size",
         [&] {
             node->setContentSize({40, 40});
         }},
        {"scale", [&] { node->setScale(2.0f); }},
        {"scale y", [&] { node->setScaleY(3.0f); }},
        {"rotation", [&] { node->setRotation(45); }},
        {"opacity", [&] { node->setOpacity(100); }},
        {"colour",
         [&] {
             node->setColor({1, 2, 3});
         }},
        {"visibility", [&] { node->setVisible(false); }},
        {"z-order", [&] { other->setLocalZOrder(-1); }},
    };
    director().mainLoop();
    draw();
    for (const auto& c : changes) {
        c.change();
        EXPECT_TRUE(wantsDraw()) << c.what;
        draw();
        c.change();
        EXPECT_FALSE(wantsDraw()) << c.what << " set again to the same value";
    }
    // Children coming and going change the picture; nodes off the stage do not.
    auto child = eng::Node::create();
    node->addChild(child);
    EXPECT_TRUE(wantsDraw()) << "a child added";
    draw();
    child->removeFromParent();
    EXPECT_TRUE(wantsDraw()) << "a child removed";
    draw();
    child->setPosition(99, 99);
    child->addChild(eng::Node::create());
    EXPECT_FALSE(wantsDraw()) << "a node off the stage";
}

TEST_F(RedrawTest, AStillSceneDrawsNothingAndAnActionDrawsOnlyWhileItMoves) {
    auto node = onStage();
    frames(1);
    draw();
    int drawn = 0;
    auto count = [&](int n) {
        for (int i = 0; i < n; ++i) {
            frames(1);
            if (wantsDraw()) ++drawn, draw();
        }
    };
    count(60);
    EXPECT_EQ(drawn, 0) << "nothing moves";
    node->runAction(
        eng::sequence({eng::DelayTime::create(0.5), eng::MoveBy::create(0.25, {100, 0}), eng::DelayTime::create(0.5)}));
    count(30);
    EXPECT_EQ(drawn, 0) << "during the first delay";
    count(15);
    EXPECT_EQ(drawn, 15) << "every frame of the move";
    count(40);
    EXPECT_EQ(drawn, 15) << "after the move";
}

TEST_F(RedrawTest, TransitionsAndSceneChangesAskForFrames) {
    frames(1);
    draw();
    director().replaceScene(eng::TransitionFade::create(0.5, eng::Scene::create()));
    for (int i = 0; i < 30; ++i) {
        frames(1);
        EXPECT_TRUE(wantsDraw()) << "transition frame " << i;
        draw();
    }
    EXPECT_FALSE(director().isInTransition());
    frames(1);
    EXPECT_FALSE(wantsDraw());
    director().replaceScene(eng::Scene::create());
    frames(1);
    EXPECT_TRUE(wantsDraw()) << "a scene replaced without a transition";
}

TEST_F(RedrawTest, TheQuietSpanIsTheTimeToTheNextDueThingAndASleepThroughItLandsOnTime) {
    auto node = onStage();
    frames(1);
    EXPECT_TRUE(std::isinf(director().quietSpan())) << "nothing waits";

    bool fired = false;
    node->runAction(eng::sequence({eng::DelayTime::create(2.0), eng::CallFunc::create([&] { fired = true; })}));
    node->scheduleOnce([] {}, 5.0f, "later");
    frames(1);  // the delay's first step
    const double quiet = director().quietSpan();
    EXPECT_NEAR(quiet, 2.0 - kFrame, 1e-6);
    // A loop that sleeps the whole span: the one step after it covers it, and the callback is on time.
    clock.advance(quiet);
    director().mainLoop();
    EXPECT_TRUE(fired);
    EXPECT_NEAR(director().getTime(), 2.0 + kFrame, 1e-6);
    // Later steps are held to a tenth of a second again (a stalled loop must not fling actions).
    clock.advance(1.0);
    director().mainLoop();
    EXPECT_NEAR(director().getTime(), 2.1 + kFrame, 1e-6);

    node->scheduleUpdate();
    EXPECT_EQ(director().quietSpan(), 0.0) << "a per-frame update wants every frame";
    node->unscheduleUpdate();
    node->runAction(eng::MoveBy::create(1.0, {1, 0}));
    EXPECT_EQ(director().quietSpan(), 0.0) << "a move wants every frame";
}

TEST_F(RedrawTest, ATaskQueuedFromAnotherThreadWakesTheLoopAndIsDueAtOnce) {
    static std::atomic<int> wakes{0};
    wakes = 0;
    director().setWakeHandler([] { ++wakes; });
    frames(1);
    std::thread([] { eng::Director::getInstance()->runOnMainThread([] {}); }).join();
    director().setWakeHandler(nullptr);
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_EQ(director().quietSpan(), 0.0);
    frames(1);
    EXPECT_TRUE(std::isinf(director().quietSpan()));
}

}  // namespace
}  // namespace coretest
