// The director: owns the running scene, the visible size, the clock, the frame loop and scene changes.
#pragma once
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/base/types.h"
#include "engine/core/clock.h"
#include "engine/core/scheduler.h"
#include "engine/core/touch.h"

namespace eng {

class Scene;
class TransitionScene;
class Renderer;
class RenderView;

enum class ResolutionPolicy { FixedWidth };

// Where the visible area lands in the frame: frame pixels from the top-left corner, and its scale.
struct Viewport {
    float x = 0, y = 0, width = 0, height = 0;
    float pixelsPerUnit = 1;
    // A frame pixel (from the top-left) in design units (y up) of a visible area this tall; false on the
    // bars. With `clamp`, a point on the bars is first moved to the nearest edge of the picture.
    bool toDesign(float fx, float fy, float visibleHeight, bool clamp, Vec2& out) const;
};

class Director {
public:
    static Director* getInstance();
    // Drops the running scene and every pending thing (tests and shutdown); the instance stays usable.
    void reset();

    // --- view and sizes ---
    void setRenderView(std::shared_ptr<RenderView> view);
    RenderView* getRenderView() const { return view_.get(); }
    // The device screen in pixels (the backend sets it at launch); the visible size follows its shape.
    void setFrameSize(Size pixels);
    // The screen changed under a running game (a window resized, a phone turned): the scene on show keeps
    // the visible size it was laid out for, drawn as large as the new frame holds and centred, until
    // fitVisibleToFrame() takes the new shape's (a change of under half a unit is taken at once).
    void resizeFrame(Size pixels);
    Size getFrameSize() const { return frameSize_; }
    // The visible size the frame's shape asks for: getVisibleSize() unless resizeFrame has left it behind.
    Size frameVisibleSize() const;
    // Scenes made from now on are laid out for the frame's shape.
    void fitVisibleToFrame();
    // Fixed width: the visible area is designWidth wide and designWidth × frame height ÷ frame width tall,
    // for the portrait shapes phones have, 3 : 4 to 9 : 21 (640 to 1120 tall at 480 wide). A screen of
    // another shape keeps the nearest of them, drawn as large as fits and centred, with black bars.
    void setDesignResolution(Size design, ResolutionPolicy policy);
    Size getVisibleSize() const { return visibleSize_; }
    // The whole frame, except on a screen outside that range of shapes.
    Viewport getViewport() const { return viewport_; }
    static constexpr float kMinShape = 4.0f / 3.0f;   // height ÷ width: 3 : 4
    static constexpr float kMaxShape = 21.0f / 9.0f;  // 9 : 21
    void setContentScaleFactor(float f) { contentScale_ = f; }
    float getContentScaleFactor() const { return contentScale_; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    // Display statistics: a frame-rate and frame-time overlay drawn over every frame while on.
    void setDisplayStats(bool on);
    bool isDisplayingStats() const { return displayStats_; }
    // The backend tells how long the last frame's work took (update, draw, submit), for the overlay.
    void reportFrameWork(double seconds) { frameWork_ = seconds; }
    // Frames per second over the last frames' clock steps; 0 until a step has been taken.
    double getFramesPerSecond() const;

    // --- animation loop (stopped in the background: no frames, no updates, no actions) ---
    void stopAnimation() { animating_ = false; }
    // Time spent stopped does not pass: the first frame after a restart steps from the restart.
    void startAnimation();
    bool isAnimating() const { return animating_; }

    // --- scenes ---
    void runWithScene(std::shared_ptr<Scene> scene);
    // Replaces the running scene at the start of the next frame. A TransitionScene shows the change.
    // A replacement asked for while a transition runs first completes that transition.
    void replaceScene(std::shared_ptr<Scene> scene);
    // The scene whose layer the game sees: the incoming scene during a transition.
    Scene* getRunningScene() const { return running_.get(); }
    bool isInTransition() const;
    // Whether a replacement has been asked for and waits for the next frame.
    bool isSceneChangePending() const { return next_ != nullptr; }
    // The transition on stage (it holds the outgoing scene), or null.
    TransitionScene* getTransition() const { return transition_.get(); }

    // --- time ---
    // Frame steps are measured from the moment the clock is set.
    void setClock(Clock* clock);
    double getTime() const { return gameTime_; }  // game seconds: the sum of frame steps
    uint64_t getFrameCount() const { return frames_; }

    // --- the frame: the backend calls this once per frame ---
    // Order: main-thread tasks (e.g. HTTP completions), pending scene change, updates, timers and actions,
    // transition progress. The backend hands input to touchDispatcher() between two calls, so touch
    // handlers run before the next frame's updates; what they start gets its first step in that frame.
    // Drawing is separate (drawFrame) so headless runs draw only on demand.
    void mainLoop();
    void drawFrame(Renderer& renderer);

    // --- drawing only on change ---
    // True when the picture may differ from the one drawFrame drew last (always while statistics show).
    bool needsDraw() const;
    // Seconds until a mainLoop may change or call something: 0 when the next frame is due at the animation
    // interval, infinity when only input or a main-thread task can. A frame loop may sleep that long; the
    // step after such a wait then covers the whole span instead of being held to a tenth of a second.
    double quietSpan();
    // Called from any thread once runOnMainThread has queued a task, so that a loop asleep wakes up.
    void setWakeHandler(void (*wake)()) { wake_.store(wake); }

    Scheduler& scheduler() { return scheduler_; }
    TouchDispatcher& touchDispatcher() { return touches_; }

    // Runs fn on the main thread before the next frame's updates. Callable from any thread.
    void runOnMainThread(std::function<void()> fn);

    // Called at the end of every drawn frame (screen captures hook in here).
    void addAfterDrawHook(std::function<void(Renderer&)> hook);
    // Called once the outgoing scene of a scene change has been let go (caches drop what it used).
    void addSceneChangeHook(std::function<void()> hook);

private:
    Director() = default;
    void applyPendingScene();
    void enterScene(std::shared_ptr<Scene> scene);
    void startTransition(std::shared_ptr<TransitionScene> transition);
    void finishTransition();
    void exitScene(Scene& scene);
    void sceneChanged();
    void updateVisibleSize();
    void updateViewport();

    std::shared_ptr<RenderView> view_;
    std::shared_ptr<Scene> running_;
    std::shared_ptr<Scene> next_;
    std::shared_ptr<TransitionScene> transition_;
    Size frameSize_{1080, 1920};
    Size design_{480, 960};
    Size visibleSize_{480, 853.333f};
    Viewport viewport_{0, 0, 1080, 1920, 2.25f};
    float contentScale_ = 1.0f;
    double animationInterval_ = 1.0 / 60.0;
    bool displayStats_ = false;
    double frameWork_ = 0.0;
    static constexpr size_t kStatSteps = 30;  // half a second at 60 fps: steady digits that still follow a change
    std::array<double, kStatSteps> steps_{};
    size_t stepCount_ = 0, stepNext_ = 0;
    bool animating_ = true;
    Clock* clock_ = nullptr;
    double lastClock_ = -1.0;
    double gameTime_ = 0.0;
    uint64_t frames_ = 0;
    uint64_t drawnChanges_ = 0;   // the picture's change count when drawFrame last drew
    double stepAllowance_ = 0.0;  // the longest next step, set by quietSpan()
    std::atomic<void (*)()> wake_{nullptr};
    Scheduler scheduler_;
    TouchDispatcher touches_;
    std::mutex tasksMutex_;
    std::vector<std::function<void()>> tasks_;
    std::vector<std::function<void(Renderer&)>> afterDraw_;
    std::vector<std::function<void()>> afterSceneChange_;
};

}  // namespace eng
