// Director: visible size, frame time, main-thread tasks, scene hand-over with and without transitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/core/actions.h"
#include "engine/core/transitions.h"
#include "stage.h"

using namespace eng;
using coretest::Marker;
using coretest::RecordingRenderer;

namespace {

class DirectorTest : public coretest::Stage {
protected:
    std::vector<std::string> log;  // outlives the scenes, which the fixture ends after the test body
};

// A scene that logs its hooks with its name and draws a marker of its name.
class HookScene : public Scene {
public:
    // The body reads name_ because the parameter has been moved from. The marker gets the address
    // of drawn, a member of the scene that holds it.
    HookScene(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {
        addChild(std::make_shared<Marker>(name_, &drawn));
    }
    // This and the other hooks call the base version first and log afterwards; without the base
    // call the scene would lose its normal hook handling.
    void onEnter() override {
        Scene::onEnter();
        log_->push_back(name_ + ":enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log_->push_back(name_ + ":entered");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        log_->push_back(name_ + ":exitStart");
    }
    void onExit() override {
        Scene::onExit();
        log_->push_back(name_ + ":exit");
    }
    // Gains one entry whenever the scene is drawn, so its size tells how many drawn frames showed
    // this scene.
    std::vector<std::string> drawn;

private:
    std::string name_;
    // Not owned; the log has to outlive the scene, since the exit hooks still write to it.
    std::vector<std::string>* log_;
};

}  // namespace

// The width stays at 480 and the height is 480 · frame height / frame width: 1080 x 2340 gives
// 1040, 768 x 1024 gives 640.
TEST_F(DirectorTest, VisibleSizeKeepsTheDesignWidthAndFollowsTheScreenShape) {
    const struct {
        Size frame;
        float height;
    } cases[] = {
        {{1080, 1920}, 853.333f}, {{540, 960}, 853.333f}, {{768, 1024}, 640}, {{1080, 2340}, 1040}, {{480, 960}, 960}};
    for (const auto& c : cases) {
        director().setFrameSize(c.frame);
        EXPECT_EQ(director().getVisibleSize().width, 480);
        EXPECT_NEAR(director().getVisibleSize().height, c.height, 1e-3f);
    }
}

TEST_F(DirectorTest, GameTimeSumsFrameStepsAndSkipsStoppedTimeAndLongGaps) {
    frames(60);
    EXPECT_NEAR(director().getTime(), 1.0, 1e-9);
    EXPECT_EQ(director().getFrameCount(), 60u);

    director().stopAnimation();
    auto n = onStage();
    n->runAction(MoveBy::create(0.1, {6, 0}));
    // While stopped, neither the game time nor the node's action advances.
    frames(30);
    EXPECT_NEAR(director().getTime(), 1.0, 1e-9);
    EXPECT_EQ(n->getPositionX(), 0);
    // This gap falls before the restart, so the first frame afterwards must add 1/60 s and not
    // five seconds more.
    clock.advance(5.0);
    director().startAnimation();
    frames(1);
    EXPECT_NEAR(director().getTime(), 1.0 + 1.0 / 60, 1e-9);

    clock.advance(3.0);  // a stall: the frame steps at most 0.1 s
    // The loop is called directly so that one frame sees the whole 3 s gap. The total becomes 1 +
    // 0.0167 + 0.1 s.
    director().mainLoop();
    EXPECT_NEAR(director().getTime(), 1.0 + 1.0 / 60 + 0.1, 1e-9);
}

TEST_F(DirectorTest, MainThreadTasksFromAnotherThreadRunInTheNextFrame) {
    const auto mainId = std::this_thread::get_id();
    std::thread::id ranOn;
    std::thread worker([&] { director().runOnMainThread([&] { ranOn = std::this_thread::get_id(); }); });
    // Joining first makes sure the task is queued and that no other thread touches ranOn during
    // the checks.
    worker.join();
    // A default id stands for no thread, which shows that the task did not run on the worker at
    // once.
    EXPECT_EQ(ranOn, std::thread::id());
    frames(1);
    EXPECT_EQ(ranOn, mainId);
}

TEST_F(DirectorTest, ReplacingWithoutTransitionHandsOverAtTheNextFrameAndFreesTheOldScene) {
    auto first = std::make_shared<HookScene>("old", &log);
    director().replaceScene(first);
    // The replacement takes effect in a frame, so one is needed before the old scene is the
    // running one.
    frames(1);
    EXPECT_EQ(director().getRunningScene(), first.get());
    std::weak_ptr<Scene> oldWatch = first;
    // From here on the test holds only a weak reference, so the expiry check below shows whether
    // the director let go.
    first.reset();
    log.clear();

    auto next = std::make_shared<HookScene>("new", &log);
    director().replaceScene(next);
    EXPECT_TRUE(log.empty());  // nothing changes until the next frame
    frames(1);
    // The old scene exits completely before the new one enters, unlike in a transition, where the
    // two overlap.
    EXPECT_EQ(log, (std::vector<std::string>{"old:exitStart", "old:exit", "new:enter", "new:entered"}));
    EXPECT_EQ(director().getRunningScene(), next.get());
    EXPECT_TRUE(oldWatch.expired());
    EXPECT_FALSE(director().isInTransition());
}

TEST_F(DirectorTest, FadeRunsItsDurationBlocksInputAndFreesTheOldScene) {
    auto out = std::make_shared<HookScene>("old", &log);
    director().replaceScene(out);
    frames(1);
    std::weak_ptr<Scene> oldWatch = out;
    auto in = std::make_shared<HookScene>("new", &log);
    log.clear();
    // 0.7 s is 42 frames, and the frame that starts the transition counts as the first of them.
    director().replaceScene(TransitionFade::create(0.7, in));
    frames(1);
    // The incoming scene is entered (and its actions run) from the start.
    EXPECT_EQ(log, (std::vector<std::string>{"old:exitStart", "new:enter"}));
    EXPECT_TRUE(director().isInTransition());
    EXPECT_TRUE(director().touchDispatcher().isBlocked());
    // During the transition the running scene is already the incoming one, not the transition that
    // wraps it.
    EXPECT_EQ(director().getRunningScene(), in.get());

    // First half: the old scene under a growing black cover; second half: the new one under a fading cover.
    RecordingRenderer r;
    frames(9);  // 10 of 42 frames
    director().drawFrame(r);
    // An assertion that ends the test, because the next lines index the list.
    ASSERT_EQ(r.fills.size(), 1u);
    // The cover reaches full black at half time, so 10 of 42 frames gives 255 · 20 / 42, rounded
    // to 121.
    EXPECT_EQ(r.fills[0].color.a, std::lround(255 * 2 * 10 / 42.0));
    EXPECT_EQ(r.fills[0].rect.size.height, director().getVisibleSize().height);
    EXPECT_EQ(out->drawn.size(), 1u);
    frames(22);  // 32 of 42
    director().drawFrame(r);
    // The recorder keeps the fills of earlier draws, so the second draw is at index 1. Frame 32 is
    // as far from the end as frame 10 is from the start, so the alpha is 121 again.
    EXPECT_EQ(r.fills[1].color.a, std::lround(255 * (1 - (32 / 42.0 - 0.5) * 2)));
    EXPECT_EQ(in->drawn.size(), 1u);
    EXPECT_EQ(out->drawn.size(), 1u);

    // Leaves the transition to keep the old scene alive, which it must do up to its last frame.
    out.reset();
    frames(9);  // frame 41 of 42
    EXPECT_TRUE(director().isInTransition());
    EXPECT_FALSE(oldWatch.expired());
    frames(1);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_FALSE(director().touchDispatcher().isBlocked());
    // The old scene's exit waits for the end of the transition and comes before the new scene is
    // told that it has fully entered.
    EXPECT_EQ(log, (std::vector<std::string>{"old:exitStart", "new:enter", "old:exit", "new:entered"}));
    EXPECT_TRUE(oldWatch.expired());
    EXPECT_EQ(director().getRunningScene(), in.get());
}

TEST_F(DirectorTest, TiledFadeSweepsFromBottomLeftToTopRight) {
    auto out = std::make_shared<HookScene>("old", &log);
    director().replaceScene(out);
    frames(1);
    auto in = std::make_shared<HookScene>("new", &log);
    director().replaceScene(TransitionFadeTR::create(1.0, in));
    // Returns the alpha of the first fill that covers the point, and 0 where none does, so a tile
    // left out counts as transparent.
    auto alphaAt = [](const RecordingRenderer& r, Vec2 p) {
        for (const auto& f : r.fills)
            if (f.rect.containsPoint(p)) return static_cast<int>(f.color.a);
        return 0;
    };
    const Size v = director().getVisibleSize();
    // Set 5 units in from the corners, so that the points do not lie on the edge of the screen.
    const Vec2 bottomLeft{5, 5}, middle{v.width / 2, v.height / 2}, topRight{v.width - 5, v.height - 5};

    frames(15);  // a quarter through: the front is in the middle of the screen
    // A fresh recorder for each sample, as fills pile up and alphaAt would find an older one
    // first.
    RecordingRenderer a;
    director().drawFrame(a);
    EXPECT_EQ(alphaAt(a, bottomLeft), 255);
    EXPECT_EQ(alphaAt(a, topRight), 0);
    EXPECT_EQ(out->drawn.size(), 1u);

    frames(14);  // just before half way: the far corner is still darkening
    RecordingRenderer b;
    director().drawFrame(b);
    EXPECT_EQ(alphaAt(b, middle), 255);
    EXPECT_GT(alphaAt(b, topRight), alphaAt(a, topRight));
    EXPECT_LT(alphaAt(b, topRight), 255);

    frames(1);  // half way: all black, and from now on over the new scene
    RecordingRenderer h;
    director().drawFrame(h);
    for (Vec2 p : {bottomLeft, middle, topRight}) EXPECT_EQ(alphaAt(h, p), 255);
    EXPECT_EQ(in->drawn.size(), 1u);

    frames(15);  // three quarters: the new scene shows at the bottom-left first
    RecordingRenderer c;
    director().drawFrame(c);
    EXPECT_EQ(alphaAt(c, bottomLeft), 0);
    EXPECT_EQ(alphaAt(c, topRight), 255);
    // The old scene was drawn at frames 15 and 29, and no more from frame 30 on.
    EXPECT_EQ(out->drawn.size(), 2u);

    frames(15);
    EXPECT_FALSE(director().isInTransition());
    RecordingRenderer d;
    director().drawFrame(d);
    EXPECT_TRUE(d.fills.empty());
    // Drawn at frames 30, 45 and 60, the last time without any cover.
    EXPECT_EQ(in->drawn.size(), 3u);
}

TEST_F(DirectorTest, AReplacementDuringATransitionCompletesItFirst) {
    auto a = std::make_shared<HookScene>("a", &log);
    director().replaceScene(a);
    frames(1);
    std::weak_ptr<Scene> aWatch = a, bWatch;
    {
        // The inner scope drops this reference at its end, so that bWatch can expire once the
        // director side lets go.
        auto b = std::make_shared<HookScene>("b", &log);
        bWatch = b;
        director().replaceScene(TransitionFade::create(0.7, b));
    }
    a.reset();
    // Only a few of the 42 frames, so the fade is still running when the next replacement arrives.
    frames(5);
    log.clear();
    director().replaceScene(std::make_shared<HookScene>("c", &log));
    frames(1);
    // The pending transition is finished first, which gives a its exit and b its entered hook;
    // then b hands over to c in the same frame. The exitStart of a and the enter of b came before
    // the log was cleared.
    EXPECT_EQ(log, (std::vector<std::string>{"a:exit", "b:entered", "b:exitStart", "b:exit", "c:enter", "c:entered"}));
    EXPECT_TRUE(aWatch.expired());
    EXPECT_TRUE(bWatch.expired());
    EXPECT_FALSE(director().isInTransition());
    EXPECT_FALSE(director().touchDispatcher().isBlocked());
}

TEST_F(DirectorTest, ResetEndsAndFreesTheRunningScene) {
    auto s = std::make_shared<HookScene>("s", &log);
    director().replaceScene(s);
    frames(1);
    std::weak_ptr<Scene> watch = s;
    s.reset();
    // The fixture's reference goes too, so that it cannot keep a scene alive across the reset.
    scene.reset();
    log.clear();
    director().reset();
    // The hooks run inside reset itself; no frame is stepped before this check.
    EXPECT_EQ(log, (std::vector<std::string>{"s:exitStart", "s:exit"}));
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(director().getRunningScene(), nullptr);
    EXPECT_EQ(director().getFrameCount(), 0u);
}

// The overlay shows the rate from the clock's steps and the work time the backend reports, over the scene
// and only while the flag is on; the scene itself draws no fills here, so every fill is the overlay's.
TEST_F(DirectorTest, StatisticsOverlayShowsRateAndWorkOnlyWhileOn) {
    EXPECT_EQ(director().getFramesPerSecond(), 0.0) << "no step taken yet";
    frames(40);
    EXPECT_NEAR(director().getFramesPerSecond(), 60.0, 1e-6);

    RecordingRenderer off;
    director().drawFrame(off);
    EXPECT_TRUE(off.fills.empty());

    director().setDisplayStats(true);
    // Reports the work time before drawing, so that the overlay has it for this frame, and returns
    // just this draw's fills.
    auto draw = [&](double workSeconds) {
        director().reportFrameWork(workSeconds);
        RecordingRenderer r;
        director().drawFrame(r);
        return r.fills;
    };
    auto count = [](const std::vector<RecordingRenderer::Fill>& fills, eng::Color4B color) {
        return std::count_if(fills.begin(), fills.end(), [&](const auto& f) { return f.color == color; });
    };
    // Fills are told apart by exact colour, so these values have to match those the overlay draws
    // with.
    const eng::Color4B rateInk{255, 255, 255, 255}, barOk{60, 210, 90, 255}, barOver{230, 60, 50, 255};
    const auto quick = draw(0.005);
    EXPECT_FALSE(quick.empty());
    for (const auto& f : quick) {
        EXPECT_LT(f.rect.maxX(), 120.0f) << "the overlay keeps to the bottom-left corner";
        EXPECT_LT(f.rect.maxY(), 60.0f);
    }
    // Digits are built from segments: 6 and 0 light six each, the point is one fill and the
    // leading space has none.
    EXPECT_EQ(count(quick, rateInk), 19) << "\" 60.0\" lights 6 + 6 + 1 + 6 segments";
    EXPECT_EQ(count(quick, barOk), 1);
    // The interval at 60 frames a second is 16.7 ms: 5 ms of work fits in it, 25 ms does not.
    EXPECT_EQ(count(draw(0.025), barOver), 1) << "a frame over the interval shows red";

    // Forty steps of 1/30 s have to push the earlier 1/60 s steps out of the average, or the rate
    // would stay above 30.
    for (int i = 0; i < 40; ++i) {  // half the rate: the digits follow within the averaging window
        clock.advance(2 * coretest::kFrame);
        director().mainLoop();
    }
    EXPECT_NEAR(director().getFramesPerSecond(), 30.0, 1e-6);
    EXPECT_EQ(count(draw(0.005), rateInk), 18) << "\" 30.0\" lights 5 + 6 + 1 + 6 segments";

    director().setDisplayStats(false);
}
