// Playback on the director's clock: poses at given frames, loop and once, blending, events and pause.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/director.h"
#include "support/stage.h"

using arm_test::LogCapture;
using arm_test::Stage;
using eng::Armature;
using eng::MovementEventType;

namespace {

// The fixture runs at 30 frames a second: two director frames (1/60 s) per armature frame.
constexpr int kStepsPerFrame = 2;

struct Event {
    int step;
    std::string what;  // "start Idle", "complete Once", "loop Idle", "frame half"
};

// A fixture armature on the stage's scene, recording its events by the step they arrived in.
struct Player {
    explicit Player(Stage& s) : stage(s) {
        eng::ArmatureDataCache::getInstance()->addFile("tiny/tiny.ExportJson");
        node = Armature::create("tiny");
        stage.scene().addChild(node);
        stage.step();  // entered: the node's update now runs every frame
        node->getAnimation()->setMovementEventCallback(
            [this](Armature* a, MovementEventType type, const std::string& movement) {
                EXPECT_EQ(a, node.get());
                const char* kind = type == MovementEventType::Start      ? "start "
                                   : type == MovementEventType::Complete ? "complete "
                                                                         : "loop ";
                events.push_back({steps, kind + movement});
            });
        node->getAnimation()->setFrameEventCallback([this](Armature*, const std::string& name, int) {
            events.push_back({steps, "frame " + name});
        });
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ++steps;
            stage.step();
        }
    }
    eng::BonePose pose(const std::string& bone) const { return node->getBonePose(bone); }
    eng::ArmatureAnimation& anim() { return *node->getAnimation(); }

    Stage& stage;
    std::shared_ptr<Armature> node;
    std::vector<Event> events;
    int steps = 0;
};

std::string describe(const std::vector<Event>& events) {
    std::string out;
    for (const Event& e : events) out += std::to_string(e.step) + ":" + e.what + " ";
    return out;
}

TEST(ArmaturePlayback, PosesFollowTheKeyframesAtTheFileFrameRate) {
    Stage stage;
    Player p(stage);
    p.anim().play("Idle");
    struct Row {
        int steps;  // director frames since play
        float frame, bodyY, armRotation;
        int hatDisplay;
    };
    // Idle: body y 0 → 10 over frames 0 … 10; arm 0 → 90 → 0 degrees; hat shows 0, 1 from frame 6, none
    // from frame 8; then it wraps.
    const Row rows[] = {
        {0, 0, 0, 0, 0},    {1, 0.5f, 0.5f, 9, 0},   {5, 2.5f, 2.5f, 45, 0}, {10, 5, 5, 90, 0}, {12, 6, 6, 72, 1},
        {16, 8, 8, 36, -1}, {19, 9.5f, 9.5f, 9, -1}, {20, 0, 0, 0, 0},       {22, 1, 1, 18, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("step " + std::to_string(r.steps));
        p.step(r.steps - p.steps);
        EXPECT_FLOAT_EQ(p.anim().currentFrame(), r.frame);
        EXPECT_NEAR(p.pose("body").y, r.bodyY, 1e-4);
        EXPECT_NEAR(p.pose("arm").rotation, r.armRotation, 1e-3);
        EXPECT_EQ(p.pose("hat").display, r.hatDisplay);
    }
}

TEST(ArmaturePlayback, APoseStepHoldsThePoseBetweenStepsAndOnlyThoseFramesAskToBeDrawn) {
    Stage stage;
    Player p(stage);
    p.anim().play("Stepped");  // body y 0 → 10 over 10 frames, shown every second frame
    arm_test::RecordingRenderer renderer;
    // quiet: frames (of 30 a second) until the next pose or the event at frame 5, what the loop may sleep.
    const struct {
        int steps;
        float bodyY;
        bool drawn;
        double quiet;
    } rows[] = {{1, 0, false, 1.5}, {3, 0, false, 0.5}, {4, 2, true, 2},
                {5, 2, false, 1.5}, {7, 2, false, 0.5}, {8, 4, true, 1}};
    eng::Director::getInstance()->drawFrame(renderer);
    for (const auto& r : rows) {
        SCOPED_TRACE("step " + std::to_string(r.steps));
        p.step(r.steps - p.steps);
        EXPECT_NEAR(p.pose("body").y, r.bodyY, 1e-4);
        EXPECT_EQ(eng::Director::getInstance()->needsDraw(), r.drawn);
        EXPECT_NEAR(p.node->updateQuietSpan(), r.quiet / 30.0, 1e-6);
        eng::Director::getInstance()->drawFrame(renderer);
    }
    // Time and events still run frame by frame: the event at frame 5 comes at step 10.
    p.step(10 - p.steps);
    EXPECT_EQ(describe(p.events), "0:start Stepped 10:frame half ");
}

TEST(ArmaturePlayback, BoneTransformsComposeParentFirstAndRotateClockwise) {
    Stage stage;
    Player p(stage);
    // Bind pose: bounds run from (−10, −5), so the body's origin is at (10, 5) in node space.
    EXPECT_NEAR(p.node->getBoneTransform("body").tx, 10, 1e-4);
    EXPECT_NEAR(p.node->getBoneTransform("body").ty, 5, 1e-4);
    p.anim().play("Idle");
    p.step(5 * kStepsPerFrame);  // frame 5: body up by 5, arm turned 90° clockwise
    const eng::Vec2 pivot = p.node->getBoneTransform("pivot").apply({0, 0});
    // pivot sits 4 units along the arm: clockwise by 90° points it straight down.
    EXPECT_NEAR(pivot.x, 10 + 10, 1e-4);
    EXPECT_NEAR(pivot.y, 5 + 5 - 4, 1e-4);
    const eng::Vec2 armTip = p.node->getBoneTransform("arm").apply({1, 0});
    EXPECT_NEAR(armTip.x, 20, 1e-4);
    EXPECT_NEAR(armTip.y, 9, 1e-4);
}

TEST(ArmaturePlayback, LoopingWrapsWithOneLoopCompletePerCycleAndFrameEventsOnTime) {
    Stage stage;
    Player p(stage);
    p.anim().play("Idle");
    p.step(41);
    // Start inside play (before any step); "half" at frame 5; the wrap at frame 10 = step 20.
    EXPECT_EQ(describe(p.events), "0:start Idle 10:frame half 20:loop Idle 30:frame half 40:loop Idle ");
    EXPECT_TRUE(p.anim().isPlaying());
    EXPECT_FALSE(p.anim().isComplete());
}

TEST(ArmaturePlayback, OnceCompletesExactlyOnceAtItsLastFrameAndHoldsIt) {
    Stage stage;
    Player p(stage);
    p.anim().play("Once");
    p.step(6 * kStepsPerFrame - 1);
    EXPECT_TRUE(p.anim().isPlaying());
    EXPECT_EQ(describe(p.events), "0:start Once ");
    p.step();
    EXPECT_EQ(describe(p.events), "0:start Once 12:complete Once ");
    p.step(30);
    EXPECT_EQ(describe(p.events), "0:start Once 12:complete Once ");
    EXPECT_TRUE(p.anim().isComplete());
    EXPECT_FALSE(p.anim().isPlaying());
    EXPECT_FLOAT_EQ(p.anim().currentFrame(), 6);
    EXPECT_FLOAT_EQ(p.pose("body").x, 12);
    EXPECT_FLOAT_EQ(p.pose("body").scaleX, 2);
    EXPECT_EQ(p.anim().currentMovement(), "Once");
}

TEST(ArmaturePlayback, TheLoopArgumentOverridesTheFile) {
    Stage stage;
    Player p(stage);
    p.anim().play("Idle", -1, 0);  // a looping movement played once
    p.step(30);
    EXPECT_EQ(describe(p.events), "0:start Idle 10:frame half 20:complete Idle ");
    EXPECT_FLOAT_EQ(p.pose("body").y, 10);  // holds its last frame

    p.events.clear();
    p.steps = 0;
    p.anim().play("Once", 0, 1);  // a once movement looped
    p.step(25);
    EXPECT_EQ(describe(p.events), "0:start Once 12:loop Once 24:loop Once ");
}

TEST(ArmaturePlayback, SwitchingBlendsFromTheCurrentPoseOverTheBlendFrames) {
    Stage stage;
    Player p(stage);
    p.anim().play("Idle");
    p.step(5 * kStepsPerFrame);  // body y 5, arm 90°
    p.anim().play("Once");       // blend 4 frames from the file
    // Weight 0: still the old pose.
    EXPECT_NEAR(p.pose("body").y, 5, 1e-4);
    EXPECT_NEAR(p.pose("arm").rotation, 90, 1e-3);
    // Frame 2 of 4: halfway between the held Idle pose and Once at frame 2 (x 4, y and arm at bind).
    p.step(2 * kStepsPerFrame);
    EXPECT_NEAR(p.pose("body").x, 2, 1e-4);
    EXPECT_NEAR(p.pose("body").y, 2.5, 1e-4);
    EXPECT_NEAR(p.pose("arm").rotation, 45, 1e-3);
    // Blend over: Once alone at frame 4.
    p.step(2 * kStepsPerFrame);
    EXPECT_NEAR(p.pose("body").x, 8, 1e-4);
    EXPECT_NEAR(p.pose("body").y, 0, 1e-4);
    EXPECT_NEAR(p.pose("arm").rotation, 0, 1e-3);

    // Blend 0 given: the new movement shows at once.
    p.anim().play("Idle", 0);
    EXPECT_NEAR(p.pose("body").x, 0, 1e-4);
}

TEST(ArmaturePlayback, TheFirstMovementOfANewNodeDoesNotBlendFromTheBindPose) {
    Stage stage;
    Player p(stage);
    p.anim().play("Once");  // blend 4, but there is nothing to blend from
    p.step(2 * kStepsPerFrame);
    EXPECT_NEAR(p.pose("body").x, 4, 1e-4);
}

TEST(ArmaturePlayback, PausingTheNodeFreezesPlaybackAndEvents) {
    Stage stage;
    Player p(stage);
    p.anim().play("Once");
    p.step(4);
    p.node->pause();
    p.step(60);
    EXPECT_FLOAT_EQ(p.anim().currentFrame(), 2);
    EXPECT_EQ(describe(p.events), "0:start Once ");
    p.node->resume();
    p.step(8);
    EXPECT_EQ(describe(p.events), "0:start Once 72:complete Once ");
}

TEST(ArmaturePlayback, AnUnknownMovementIsLoggedAndTheCurrentOneGoesOn) {
    Stage stage;
    Player p(stage);
    p.anim().play("Idle");
    p.step(4);
    LogCapture log;
    p.anim().play("Nope", 0, 0);
    EXPECT_TRUE(log.has("armature", {"tiny/tiny.ExportJson", "\"tiny\"", "no movement \"Nope\"", "\"Idle\" goes on"}))
        << log.all();
    p.step(2);
    EXPECT_EQ(p.anim().currentMovement(), "Idle");
    EXPECT_FLOAT_EQ(p.anim().currentFrame(), 3);
    EXPECT_EQ(describe(p.events), "0:start Idle ");
}

TEST(ArmaturePlayback, CallbacksMayReplayOrRemoveTheNode) {
    Stage stage;
    Player p(stage);
    // On completion, chain into Idle (as a scene does with "Gokun" → "Normal").
    p.node->getAnimation()->setMovementEventCallback(
        [&p](Armature* a, MovementEventType type, const std::string& movement) {
            p.events.push_back({p.steps, movement + (type == MovementEventType::Start ? " start" : " end")});
            if (type == MovementEventType::Complete) a->getAnimation()->play("Idle", 0);
        });
    p.anim().play("Once");
    p.step(14);
    EXPECT_EQ(describe(p.events), "0:Once start 12:Once end 12:Idle start ");
    EXPECT_FLOAT_EQ(p.anim().currentFrame(), 1);

    // A node that removes itself on its event (nobody else holds it) is freed safely.
    auto self = Armature::create("tiny");
    std::weak_ptr<Armature> watch = self;
    bool called = false;
    self->getAnimation()->setMovementEventCallback([&called](Armature* a, MovementEventType type, const std::string&) {
        if (type != MovementEventType::Complete) return;
        called = true;
        a->removeFromParent();
    });
    self->getAnimation()->play("Once");
    stage.scene().addChild(self);
    self.reset();
    p.step(20);
    EXPECT_TRUE(called);
    EXPECT_TRUE(watch.expired());
}

TEST(ArmaturePlayback, EventsOfOneFrameArriveInNodeOrder) {
    Stage stage;
    eng::ArmatureDataCache::getInstance()->addFile("tiny/tiny.ExportJson");
    std::vector<std::string> order;
    std::vector<std::shared_ptr<Armature>> nodes;
    for (const char* name : {"a", "b", "c"}) {
        auto n = Armature::create("tiny");
        n->setName(name);
        n->getAnimation()->setMovementEventCallback([&order](Armature* a, MovementEventType type, const std::string&) {
            if (type == MovementEventType::Complete) order.push_back(a->getName());
        });
        n->getAnimation()->play("Once");
        nodes.push_back(n);
    }
    // Entered in the order b, c, a: that is the update order, whatever the draw order.
    stage.scene().addChild(nodes[1], 3);
    stage.scene().addChild(nodes[2], 1);
    stage.scene().addChild(nodes[0], 2);
    stage.step(13);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a"}));
}

}  // namespace
