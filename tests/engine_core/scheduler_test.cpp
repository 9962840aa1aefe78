// Scheduling: due times, the order of callbacks due in one frame, pause, and removal from inside a step.
#include <gtest/gtest.h>

#include "engine/core/actions.h"
#include "stage.h"

using namespace eng;

namespace {

// Steps a virtual clock frame by frame and checks in which frame, and in what order, callbacks on
// nodes of the running scene are called. A test schedules timers, updates or actions, calls
// frames(), the only place where time passes, and compares what the callbacks recorded. The frame
// number serves as the clock reading: 0.1 s is frame 6 and 0.5 s is frame 30. Callbacks capture
// the test's locals by reference, so those must outlive the last call of frames().
class SchedulerTest : public coretest::Stage {
protected:
    int frame() const { return static_cast<int>(director().getFrameCount()); }
};

// Counts its updates and can run a hook from inside one.
class Ticker : public Node {
public:
    void update(float dt) override {
        ++updates;
        lastDt = dt;
        // The hook comes last because it may remove this node: both counters are set by then and
        // no member is touched after it.
        if (onUpdate) onUpdate();
    }
    int updates = 0;
    float lastDt = 0;
    std::function<void()> onUpdate;
};

}  // namespace

TEST_F(SchedulerTest, OnceFiresInTheFirstFrameThatReachesItsDelay) {
    auto n = onStage();
    std::vector<std::pair<std::string, int>> fired;
    // 0.11 s is 6.6 frames, so it fires in frame 7. A zero delay still waits for the first step
    // and so shares frame 1 with the one-frame delay.
    const std::pair<const char*, float> delays[] = {
        {"zero", 0.0f}, {"oneFrame", 1.0f / 60}, {"half", 0.5f}, {"between", 0.11f}};
    for (const auto& [key, delay] : delays)
        n->scheduleOnce([&, k = std::string(key)] { fired.emplace_back(k, frame()); }, delay, key);
    frames(40);
    EXPECT_EQ(fired,
              (std::vector<std::pair<std::string, int>>{{"zero", 1}, {"oneFrame", 1}, {"between", 7}, {"half", 30}}));
}

TEST_F(SchedulerTest, UpdatesRunFirstThenTimersAndActionsInTheOrderTheyWereScheduled) {
    std::vector<std::string> log;
    auto a = onStage<Ticker>();
    auto b = onStage();
    a->onUpdate = [&] {
        // The update runs in all six frames; logging it only in frame 6, when the 0.1 s timers
        // fall due, keeps the log to the frame being compared.
        if (frame() == 6) log.push_back("update");
    };
    a->scheduleOnce([&] { log.push_back("a-once"); }, 0.1f, "first");
    b->runAction(sequence({DelayTime::create(0.1), CallFunc::create([&] { log.push_back("b-action"); })}));
    // Logged after b's action although it belongs to a: the order follows scheduling across nodes
    // and is not grouped by node.
    a->scheduleOnce([&] { log.push_back("a-once-2"); }, 0.1f, "second");
    b->scheduleOnce([&] { log.push_back("b-once"); }, 0.1f, "third");
    a->scheduleUpdate();  // scheduled last, still first in the frame: updates come before timers
    frames(5);
    EXPECT_TRUE(log.empty());
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"update", "a-once", "b-action", "a-once-2", "b-once"}));
}

TEST_F(SchedulerTest, WhatACallbackStartsGetsItsFirstStepNextFrame) {
    auto n = onStage();
    std::vector<int> at;
    n->scheduleOnce(
        [&] {
            at.push_back(frame());
            // Set from inside frame 3, a zero delay must wait for frame 4; otherwise a callback
            // that reschedules itself could keep one frame from ending.
            n->scheduleOnce([&] { at.push_back(frame()); }, 0.0f, "chained");
            n->runAction(sequence({DelayTime::create(1.0 / 60), CallFunc::create([&] { at.push_back(frame()); })}));
        },
        0.05f, "start");
    frames(6);
    EXPECT_EQ(at, (std::vector<int>{3, 4, 4}));
}

TEST_F(SchedulerTest, RepeatingTimersAndUpdatesFollowTheirInterval) {
    auto n = onStage<Ticker>();
    std::vector<int> every;
    std::vector<int> tenth;
    n->schedule(
        [&](float dt) {
            EXPECT_NEAR(dt, 1.0 / 60, 1e-6);
            every.push_back(frame());
        },
        0.0f, "every");
    n->schedule(
        [&](float dt) {
            // dt is the time since the timer's last call, six frames here, not the length of the
            // current frame.
            EXPECT_NEAR(dt, 0.1, 1e-5);
            tenth.push_back(frame());
        },
        0.1f, "tenth");
    n->scheduleUpdate();
    frames(18);
    EXPECT_EQ(every.size(), 18u);
    EXPECT_EQ(tenth, (std::vector<int>{6, 12, 18}));
    EXPECT_EQ(n->updates, 18);
    EXPECT_NEAR(n->lastDt, 1.0 / 60, 1e-6);

    n->unschedule("tenth");
    n->unscheduleUpdate();
    frames(6);
    EXPECT_EQ(tenth.size(), 3u);
    EXPECT_EQ(n->updates, 18);
    n->unscheduleAllCallbacks();
    frames(1);
    EXPECT_EQ(every.size(), 24u);
}

TEST_F(SchedulerTest, PauseFreezesUpdatesAndTimersUntilResume) {
    auto n = onStage<Ticker>();
    n->scheduleUpdate();
    bool fired = false;
    n->scheduleOnce([&] { fired = true; }, 0.5f, "half");
    frames(10);
    n->pause();
    frames(100);
    EXPECT_EQ(n->updates, 10);
    EXPECT_FALSE(fired);
    n->resume();
    // 10 frames before the pause and 19 after it make 29, one short of the 30 that 0.5 s needs.
    frames(19);
    EXPECT_FALSE(fired);  // paused frames do not count towards the delay
    frames(1);
    EXPECT_TRUE(fired);
    EXPECT_EQ(n->updates, 30);
}

TEST_F(SchedulerTest, NodesRemovedFromInsideAStepAreSafeAndTheirLaterEntriesSkipped) {
    std::vector<std::string> log;
    auto self = onStage<Ticker>();
    auto victim = onStage();
    std::weak_ptr<Node> selfWatch = self, victimWatch = victim;
    // In one frame: an update that frees its own node, a timer that frees another node before that node's
    // timer comes, and an action callback that frees its own node mid-sequence.
    self->onUpdate = [raw = self.get()] { raw->removeFromParent(); };
    self->scheduleUpdate();
    auto killer = onStage();
    killer->scheduleOnce(
        [&log, raw = victim.get()] {
            log.push_back("killer");
            raw->removeFromParent();
        },
        0.0f, "kill");
    victim->scheduleOnce([&] { log.push_back("victim"); }, 0.0f, "late");
    auto actor = onStage();
    std::weak_ptr<Node> actorWatch = actor;
    Node* actorRaw = actor.get();
    actor->runAction(sequence({CallFunc::create([&, actorRaw] {
                                   actorRaw->removeFromParent();
                                   log.push_back("actor");
                               }),
                               CallFunc::create([&] { log.push_back("after"); })}));
    // With the local references gone, the scene's are the ones left, so removeFromParent() inside
    // a callback really frees the node.
    self.reset();
    victim.reset();
    actor.reset();
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"killer", "actor"}));
    EXPECT_TRUE(selfWatch.expired());
    EXPECT_TRUE(victimWatch.expired());
    EXPECT_TRUE(actorWatch.expired());
}

TEST_F(SchedulerTest, SchedulingAKeyAgainReplacesTheTimer) {
    auto n = onStage();
    int count = 0;
    n->scheduleOnce([&] { count += 1; }, 0.1f, "k");
    n->scheduleOnce([&] { count += 10; }, 0.2f, "k");
    // Frame 12 is 0.2 s. Had the first timer survived, it would have fired in frame 6 and made the
    // count 11.
    frames(12);
    EXPECT_EQ(count, 10);
}
