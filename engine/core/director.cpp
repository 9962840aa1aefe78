// The director: frame loop, game time, visible size and the hand-over between scenes.
#include "engine/core/director.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/redraw.h"
#include "engine/core/scene.h"
#include "engine/core/stats_overlay.h"
#include "engine/core/transitions.h"

namespace eng {
namespace {

// A longer gap (a debugger stop, a stalled window) must not fling every action to its end.
constexpr double kMaxFrameStep = 0.1;

}  // namespace

Director* Director::getInstance() {
    // Never destroyed: nodes freed during process exit still reach the scheduler and the dispatcher.
    static Director* instance = new Director();
    return instance;
}

void Director::reset() {
    next_.reset();
    if (transition_) {
        const auto t = std::move(transition_);
        transition_.reset();
        if (auto out = t->takeOutgoing()) {
            out->onExit();
            out->cleanup();
        }
        t->onExit();
    }
    if (running_) {
        const auto old = std::move(running_);
        running_.reset();
        exitScene(*old);
    }
    {
        std::lock_guard<std::mutex> lock(tasksMutex_);
        tasks_.clear();
    }
    touches_.cancelClaims();
    touches_.endKeyboardTurn();
    touches_.setBlocked(false);
    frameWork_ = 0.0;
    stepCount_ = stepNext_ = 0;
    animating_ = true;
    clock_ = nullptr;
    lastClock_ = -1.0;
    gameTime_ = 0.0;
    frames_ = 0;
    drawnChanges_ = 0;
    stepAllowance_ = 0.0;
}

// --- view and sizes ---

void Director::setRenderView(std::shared_ptr<RenderView> view) { view_ = std::move(view); }

void Director::setFrameSize(Size pixels) {
    assert(pixels.width > 0 && pixels.height > 0 && "setFrameSize: the screen needs a positive size");
    frameSize_ = pixels;
    updateVisibleSize();
    redraw::changed();
}

void Director::setDesignResolution(Size design, ResolutionPolicy) {
    assert(design.width > 0 && design.height > 0 && "setDesignResolution: positive size expected");
    design_ = design;
    updateVisibleSize();
    redraw::changed();
}

void Director::resizeFrame(Size pixels) {
    assert(pixels.width > 0 && pixels.height > 0 && "resizeFrame: the screen needs a positive size");
    frameSize_ = pixels;
    if (std::abs(frameVisibleSize().height - visibleSize_.height) < 0.5f) {
        updateVisibleSize();
    } else {
        updateViewport();
    }
    redraw::changed();
}

Size Director::frameVisibleSize() const {
    // Fixed width: the design width fills the screen and the height follows its shape, as far as the game's
    // layout holds (a wide screen would hide the top of every scene, a very tall one stretch it).
    const float shape = frameSize_.height / frameSize_.width;
    return {design_.width, design_.width * std::clamp(shape, kMinShape, kMaxShape)};
}

void Director::fitVisibleToFrame() {
    if (frameVisibleSize() == visibleSize_) return;
    updateVisibleSize();
    redraw::changed();
}

void Director::updateVisibleSize() {
    visibleSize_ = frameVisibleSize();
    updateViewport();
}

void Director::updateViewport() {
    const float shape = frameSize_.height / frameSize_.width;
    if (visibleSize_.width == design_.width && visibleSize_.height == design_.width * shape) {
        viewport_ = {0, 0, frameSize_.width, frameSize_.height, frameSize_.width / design_.width};
        return;
    }
    // Whole pixels, so that the bars are clean edges and the picture is centred to the pixel.
    const float ppu = std::min(frameSize_.width / visibleSize_.width, frameSize_.height / visibleSize_.height);
    const float w = std::round(visibleSize_.width * ppu), h = std::round(visibleSize_.height * ppu);
    viewport_ = {std::floor((frameSize_.width - w) / 2), std::floor((frameSize_.height - h) / 2), w, h, ppu};
}

bool Viewport::toDesign(float fx, float fy, float visibleHeight, bool clamp, Vec2& out) const {
    float lx = fx - x, ly = fy - y;
    if (clamp) {
        lx = std::clamp(lx, 0.0f, width);
        ly = std::clamp(ly, 0.0f, height);
    }
    if (lx < 0.0f || ly < 0.0f || lx > width || ly > height || pixelsPerUnit <= 0.0f) return false;
    out = {lx / pixelsPerUnit, visibleHeight - ly / pixelsPerUnit};
    return true;
}
// --- loop and time ---

void Director::startAnimation() {
    if (!animating_ && clock_) lastClock_ = clock_->now();
    animating_ = true;
    redraw::changed();  // what was on screen before the stop may be gone
}

void Director::setClock(Clock* clock) {
    clock_ = clock;
    lastClock_ = clock ? clock->now() : -1.0;
}

double Director::getFramesPerSecond() const {
    double sum = 0.0;
    for (size_t i = 0; i < stepCount_; ++i) sum += steps_[i];
    return sum > 0.0 ? static_cast<double>(stepCount_) / sum : 0.0;
}

void Director::setDisplayStats(bool on) {
    displayStats_ = on;
    redraw::changed();
}

bool Director::isInTransition() const { return transition_ != nullptr; }

void Director::runOnMainThread(std::function<void()> fn) {
    assert(fn && "runOnMainThread: null function");
    {
        std::lock_guard<std::mutex> lock(tasksMutex_);
        tasks_.push_back(std::move(fn));
    }
    if (void (*wake)() = wake_.load()) wake();
}

void Director::addAfterDrawHook(std::function<void(Renderer&)> hook) {
    assert(hook && "addAfterDrawHook: null hook");
    afterDraw_.push_back(std::move(hook));
}

void Director::mainLoop() {
    if (!animating_) return;
    double dt = animationInterval_;
    if (clock_) {
        const double now = clock_->now();
        dt = lastClock_ < 0.0 ? 0.0 : now - lastClock_;
        lastClock_ = now;
    }
    dt = std::clamp(dt, 0.0, std::max(kMaxFrameStep, stepAllowance_));
    stepAllowance_ = 0.0;
    if (dt > 0.0) {
        steps_[stepNext_] = dt;
        stepNext_ = (stepNext_ + 1) % kStatSteps;
        stepCount_ = std::min(stepCount_ + 1, kStatSteps);
    }
    ++frames_;
    gameTime_ += dt;

    // The scene asked for since the last frame enters before the tasks run: a reply that came back quickly
    // for the scene that sent it as it was built (a title's requests, on a fast network) then finds it
    // running instead of being dropped as meant for a scene not yet on stage.
    if (next_) applyPendingScene();

    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(tasksMutex_);
        tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();  // tasks queued meanwhile wait for the next frame

    if (next_) applyPendingScene();  // one a task asked for
    scheduler_.tick(dt);
    if (transition_ && transition_->advance(dt)) finishTransition();
}

void Director::drawFrame(Renderer& renderer) {
    drawnChanges_ = redraw::changes();
    Scene* root = transition_ ? static_cast<Scene*>(transition_.get()) : running_.get();
    if (root) root->visit(renderer, Affine::identity(), 1.0f);
    if (displayStats_)
        stats::drawOverlay(renderer, getFramesPerSecond(), frameWork_ * 1000.0, animationInterval_ * 1000.0);
    // By index: a hook may add another.
    for (size_t i = 0; i < afterDraw_.size(); ++i) {
        const auto hook = afterDraw_[i];
        hook(renderer);
    }
}

bool Director::needsDraw() const { return displayStats_ || redraw::changes() != drawnChanges_; }

double Director::quietSpan() {
    bool busy = displayStats_ || next_ || transition_;
    if (!busy) {
        std::lock_guard<std::mutex> lock(tasksMutex_);
        busy = !tasks_.empty();
    }
    const double quiet = busy ? 0.0 : scheduler_.quietSpan();
    stepAllowance_ = quiet + kMaxFrameStep;
    return quiet;
}

void Director::addSceneChangeHook(std::function<void()> hook) {
    assert(hook && "addSceneChangeHook: null hook");
    afterSceneChange_.push_back(std::move(hook));
}

void Director::sceneChanged() {
    for (size_t i = 0; i < afterSceneChange_.size(); ++i) {
        const auto hook = afterSceneChange_[i];
        hook();
    }
}

// --- scenes ---

void Director::runWithScene(std::shared_ptr<Scene> scene) {
    assert(scene && "runWithScene: null scene");
    if (running_ || transition_ || next_) {
        replaceScene(std::move(scene));
        return;
    }
    if (auto t = std::dynamic_pointer_cast<TransitionScene>(scene)) {
        startTransition(std::move(t));
    } else {
        enterScene(std::move(scene));
    }
}

void Director::replaceScene(std::shared_ptr<Scene> scene) {
    assert(scene && "replaceScene: null scene");
    next_ = std::move(scene);  // a second call before the next frame wins; the first scene never enters
}

void Director::applyPendingScene() {
    auto next = std::move(next_);
    next_.reset();
    if (transition_) finishTransition();
    if (next == running_) return;
    if (auto t = std::dynamic_pointer_cast<TransitionScene>(next)) {
        startTransition(std::move(t));
        return;
    }
    if (running_) {
        const auto old = std::move(running_);
        running_.reset();
        exitScene(*old);
    }  // the old scene is freed here unless someone else still holds it
    enterScene(std::move(next));
    sceneChanged();
}

void Director::exitScene(Scene& scene) {
    redraw::changed();
    scene.onExitTransitionDidStart();
    scene.onExit();
    scene.cleanup();
}

void Director::enterScene(std::shared_ptr<Scene> scene) {
    running_ = scene;
    redraw::changed();
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::startTransition(std::shared_ptr<TransitionScene> transition) {
    std::shared_ptr<Scene> out = std::move(running_);
    running_.reset();
    if (out) out->onExitTransitionDidStart();
    transition->begin(out);
    transition_ = transition;
    redraw::changed();
    touches_.setBlocked(true);
    // The incoming scene is on stage from now on: its actions run while the transition shows it.
    running_ = transition->incoming();
    transition->onEnter();
    running_->onEnter();
}

void Director::finishTransition() {
    const auto t = std::move(transition_);
    transition_.reset();
    if (auto out = t->takeOutgoing()) {
        out->onExit();
        out->cleanup();
    }  // the outgoing scene is freed here unless someone else still holds it
    t->onExit();
    redraw::changed();
    touches_.setBlocked(false);
    if (running_) running_->onEnterTransitionDidFinish();
    sceneChanged();
}

}  // namespace eng
