// Actions and easing: each reaches its target in the frame its duration is reached, not before.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/actions.h"
#include "stage.h"

using namespace eng;

namespace {

class ActionTest : public coretest::Stage {};

// The defaults are those of an untouched node, so {} in the table below means a fresh node and
// {{100.3f, 50.7f}} changes the position alone. The rows fill the fields by place, so reordering
// these members would change their meaning.
struct Pose {
    Vec2 position;
    float rotation = 0;
    float scale = 1;
    uint8_t opacity = 255;
};

// Reads the x scale alone; a wrong y scale would go unnoticed here.
Pose poseOf(const Node& n) { return {n.getPosition(), n.getRotation(), n.getScaleX(), n.getOpacity()}; }

// Compares floats without a tolerance on purpose: an action has to end on its target itself, not
// close to it.
bool samePose(const Pose& a, const Pose& b) {
    return a.position == b.position && a.rotation == b.rotation && a.scale == b.scale && a.opacity == b.opacity;
}

struct TargetCase {
    const char* name;
    Pose start;
    // A factory rather than a finished action, so the action is built when its row runs.
    std::function<std::shared_ptr<Action>()> make;
    // Duration times 60, as a frame is 1/60 s: 0.35 s gives 21 frames.
    int frames;  // the frame (counted from the first after the start) in which the end pose is reached
    Pose end;
};

}  // namespace

// Stops one frame short of the end, where the pose must still differ and the action must still be
// listed, then steps the last frame and expects the exact pose and an empty list. An action that
// ends a frame early or late fails one of the two halves.
TEST_F(ActionTest, EachActionLandsExactlyOnItsTargetInItsLastFrame) {
    const TargetCase cases[] = {
        {"MoveTo",
         {},
         [] {
             return MoveTo::create(0.5, {100.3f, 50.7f});
         },
         30,
         {{100.3f, 50.7f}}},
        {"MoveBy",
         {{5, 5}},
         [] {
             // Relative to the start pose: {5, 5} plus {10, -20} gives {15, -15}.
             return MoveBy::create(0.25, {10, -20});
         },
         15,
         {{15, -15}}},
        {"JumpTo",
         {},
         [] {
             // Two hops of height 30 that begin and end at y = 0, so the last frame must leave
             // nothing of the hop's height behind.
             return JumpTo::create(0.4, {40, 0}, 30, 2);
         },
         24,
         {{40, 0}}},
        {"RotateTo", {{}, 30}, [] { return RotateTo::create(0.2, 90); }, 12, {{}, 90}},
        {"RotateBy", {{}, 10}, [] { return RotateBy::create(0.3, -45); }, 18, {{}, -35}},
        {"ScaleTo", {}, [] { return ScaleTo::create(0.1, 2.5f); }, 6, {{}, 0, 2.5f}},
        {"FadeIn", {{}, 0, 1, 0}, [] { return FadeIn::create(0.7); }, 42, {{}, 0, 1, 255}},
        {"FadeTo", {}, [] { return FadeTo::create(0.35, 100); }, 21, {{}, 0, 1, 100}},
        {"BounceOut",
         {},
         [] {
             return EaseBounceOut::create(MoveTo::create(0.6, {0, 300}));
         },
         36,
         {{0, 300}}},
        {"ExpoInOut",
         {},
         [] {
             // An exponential curve comes very near its target before the end, so the exact
             // comparison also needs the curve to yield exactly 1 at full time.
             return EaseExponentialInOut::create(MoveTo::create(0.7, {80, 0}));
         },
         42,
         {{80, 0}}},
        {"Spawn",
         {},
         [] {
             // A spawn lasts as long as its longest member, 0.5 s or 30 frames. The move is done
             // at frame 12, so one frame before the end it is the opacity that still differs.
             return spawn({MoveTo::create(0.2, {20, 0}), FadeTo::create(0.5, 0)});
         },
         30,
         {{20, 0}, 0, 1, 0}},
        {"Sequence",
         {},
         [] {
             // The durations add up: 6 + 12 = 18 frames. The second move starts where the first
             // one ended, which gives {10, 10}.
             return sequence({MoveBy::create(0.1, {10, 0}), MoveBy::create(0.2, {0, 10})});
         },
         18,
         {{10, 10}}},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = onStage();
        n->setPosition(c.start.position);
        n->setRotation(c.start.rotation);
        n->setScale(c.start.scale);
        n->setOpacity(c.start.opacity);
        n->runAction(c.make());
        frames(c.frames - 1);
        EXPECT_FALSE(samePose(poseOf(*n), c.end)) << "ended a frame early";
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
        frames(1);
        const Pose p = poseOf(*n);
        // Compared field by field, unlike the early check, so that a failure names the property
        // that missed.
        EXPECT_EQ(p.position, c.end.position);
        EXPECT_EQ(p.rotation, c.end.rotation);
        EXPECT_EQ(p.scale, c.end.scale);
        EXPECT_EQ(p.opacity, c.end.opacity);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        // Takes the finished node off the stage before the next row adds its own.
        n->removeFromParent();
    }
}

// Three nodes run side by side for 1 s and are sampled at the same frames, so one pass checks the
// three curves.
TEST_F(ActionTest, EasingAndJumpShapesAtChosenPoints) {
    // Progress t of a 1 s move over 1000 units is read as x / 1000 at frame 60 t.
    auto bounce = onStage();
    bounce->runAction(EaseBounceOut::create(MoveTo::create(1.0, {1000, 0})));
    auto expo = onStage();
    expo->runAction(EaseExponentialInOut::create(MoveTo::create(1.0, {1000, 0})));
    auto jump = onStage();
    jump->runAction(JumpTo::create(1.0, {60, 0}, 30, 1));
    // 0.25 is below 1/2.75 = 0.364, where the first bounce arc ends; the expected x is 472.66.
    frames(15);                                                         // t = 0.25
    EXPECT_NEAR(bounce->getPositionX(), 1000 * 7.5625 * 0.0625, 0.05);  // first arc: 7.5625 t²
    // The first half of the curve is 0.5 · 2^(20t − 10); at t = 0.25 that is 0.5 / 32, or 15.625
    // units.
    EXPECT_NEAR(expo->getPositionX(), 1000 * 0.5 * std::pow(2.0, -5.0), 0.05);
    // The hop is the parabola 4 · height · t · (1 − t), here 22.5.
    EXPECT_NEAR(jump->getPositionY(), 30 * 4 * 0.25 * 0.75, 1e-3);
    frames(15);                                          // t = 0.5
    EXPECT_NEAR(bounce->getPositionX(), 765.625, 0.05);  // second arc: 7.5625 (t − 1.5/2.75)² + 0.75
    EXPECT_NEAR(expo->getPositionX(), 500, 0.05);
    EXPECT_NEAR(jump->getPositionX(), 30, 1e-3);
    EXPECT_NEAR(jump->getPositionY(), 30, 1e-3);  // the top of the hop
    frames(15);                                   // t = 0.75
    // The second half mirrors the first: 984.375 here and 15.625 at t = 0.25 add up to 1000.
    EXPECT_NEAR(expo->getPositionX(), 1000 * 0.5 * (2 - std::pow(2.0, -5.0)), 0.05);
}

TEST_F(ActionTest, DelayThenCallbackFiresInTheFrameTheDelayIsReached) {
    auto n = onStage();
    int firedAt = 0;
    n->runAction(sequence(
        {DelayTime::create(0.2), CallFunc::create([&] { firedAt = static_cast<int>(director().getFrameCount()); })}));
    // Queuing the action steps no frame, so this is the count before the delay begins; 0.2 s later
    // is 12 frames on.
    const auto start = director().getFrameCount();
    frames(20);
    EXPECT_EQ(firedAt - static_cast<int>(start), 12);
}

TEST_F(ActionTest, SequencePassesLeftoverTimeOnWithinTheFrame) {
    // Four delays of 0.025 s add up to 0.1 s: six frames, not the eight that rounding each up would take.
    auto n = onStage();
    int firedAt = 0;
    // Each delay is 1.5 frames long, so they end at 1.5, 3, 4.5 and 6 frames. The half frame left
    // over in frame 2 has to count towards the second delay.
    n->runAction(sequence({DelayTime::create(0.025), DelayTime::create(0.025), DelayTime::create(0.025),
                           DelayTime::create(0.025),
                           CallFunc::create([&] { firedAt = static_cast<int>(director().getFrameCount()); })}));
    frames(10);
    // Compared without a start value, so it relies on the frame count being zero when the test
    // begins.
    EXPECT_EQ(firedAt, 6);
}

TEST_F(ActionTest, RepeatForeverRestartsWithTheTimeLeftOver) {
    auto n = onStage();
    int rounds = 0;
    // A round takes 0.05 s, or 3 frames, so 60 frames hold 20 rounds. Time lost at a restart would
    // lower the count.
    n->runAction(RepeatForever::create(sequence({DelayTime::create(0.05), CallFunc::create([&] { ++rounds; })})));
    auto spinner = onStage();
    spinner->runAction(RepeatForever::create(RotateBy::create(0.5, 360)));
    frames(60);
    EXPECT_EQ(rounds, 20);
    // Two full turns in 1 s. The angle is not wrapped at 360, and each new round starts from the
    // angle the last one reached.
    EXPECT_NEAR(spinner->getRotation(), 720, 1e-3);
    // The repeat stays one running action however many rounds it has made.
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, RemoveSelfDetachesAndFreesTheNodeAndEndsItsSequence) {
    auto n = onStage();
    std::weak_ptr<Node> watch = n;
    bool after = false;
    n->runAction(sequence({DelayTime::create(0.1), RemoveSelf::create(), CallFunc::create([&] { after = true; })}));
    // Drops the test's own reference, so that the removal can free the node and the weak pointer
    // can show it.
    n.reset();
    frames(5);
    EXPECT_FALSE(watch.expired());
    frames(1);
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(scene->getChildren().empty());
    // Gives a callback that survived the removal time to fire before the flag is checked.
    frames(5);
    EXPECT_FALSE(after);  // removal cleans up the node, which stops what was left of its sequence
}

TEST_F(ActionTest, ActionsAdvanceOnlyWhileTheirNodeIsOnStageAndNotPaused) {
    auto offStage = Node::create();
    offStage->runAction(MoveBy::create(0.1, {6, 0}));
    auto n = onStage();
    // 30 units in 30 frames is one unit a frame, so the x position below equals the number of
    // frames that counted.
    n->runAction(MoveBy::create(0.5, {30, 0}));
    frames(10);
    EXPECT_EQ(offStage->getPosition(), Vec2(0, 0));
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);

    n->pause();
    frames(60);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
    n->resume();
    frames(19);
    EXPECT_NEAR(n->getPositionX(), 29, 1e-3);
    frames(1);
    // Exact again: after the pause the move still ends on its target, with 10 + 19 + 1 frames run.
    EXPECT_EQ(n->getPositionX(), 30);

    scene->addChild(offStage);
    // The full six frames are needed now, since the time spent off stage did not count.
    frames(6);
    EXPECT_EQ(offStage->getPosition(), Vec2(6, 0));
}

TEST_F(ActionTest, PausingAParentLeavesItsChildrenRunning) {
    auto parent = onStage();
    auto child = Node::create();
    parent->addChild(child);
    parent->runAction(MoveBy::create(0.1, {6, 0}));
    child->runAction(MoveBy::create(0.1, {6, 0}));
    parent->pause();
    frames(6);
    EXPECT_EQ(parent->getPositionX(), 0);
    // The child's position is relative to its parent, so 6 is its own movement.
    EXPECT_EQ(child->getPositionX(), 6);
}

TEST_F(ActionTest, StopActionStopsOnlyThatOne) {
    auto n = onStage();
    Action* move = n->runAction(MoveBy::create(0.1, {6, 0}));
    n->runAction(FadeTo::create(0.1, 0));
    frames(3);
    // The pointer returned by runAction picks out the action; it is used at frame 3 of 6, while
    // the move is still running.
    n->stopAction(move);
    frames(3);
    // The move keeps the half it had done, while the fade goes on to its end.
    EXPECT_NEAR(n->getPositionX(), 3, 1e-3);
    EXPECT_EQ(n->getOpacity(), 0);
}
