// Scene transitions: a fade through a colour and a tiled fade sweeping from bottom-left to top-right.
#pragma once
#include <memory>

#include "engine/base/types.h"
#include "engine/core/scene.h"

namespace eng {

// A scene that shows the outgoing scene and the incoming one over `duration` seconds and then hands the
// stage to the incoming scene. Input is ignored meanwhile. The old scene gets onExitTransitionDidStart and
// onExit and is freed afterwards; the new one gets onEnter ("entered") and, once the transition is over,
// onEnterTransitionDidFinish ("transition finished").
class TransitionScene : public Scene {
public:
    TransitionScene(double duration, std::shared_ptr<Scene> incoming);
    std::shared_ptr<Scene> incoming() const { return in_; }
    double duration() const { return duration_; }
    // Progress 0 … 1 of the transition, from the director's clock.
    float progress() const { return progress_; }
    // Called by the director with the outgoing scene when the transition starts.
    void begin(std::shared_ptr<Scene> outgoing);
    // Advances; returns true when finished.
    bool advance(double dt);
    void draw(Renderer& renderer, const Affine& toWorld, float opacity) override;
    const char* dumpType() const override { return "scene"; }
    std::shared_ptr<Scene> outgoing() const { return out_; }
    // Hands the outgoing scene back (the director ends it and lets it go when the transition is over).
    std::shared_ptr<Scene> takeOutgoing() { return std::move(out_); }

protected:
    virtual void drawTransition(Renderer& renderer) = 0;
    std::shared_ptr<Scene> in_;
    std::shared_ptr<Scene> out_;
    double duration_;
    double elapsed_ = 0.0;
    float progress_ = 0.0f;
};

// First half: the old scene fades to the colour; second half: the new scene fades in from it.
class TransitionFade : public TransitionScene {
public:
    static std::shared_ptr<TransitionFade> create(double duration, std::shared_ptr<Scene> scene,
                                                  Color3B color = colors::kBlack);
    TransitionFade(double duration, std::shared_ptr<Scene> scene, Color3B color);

protected:
    void drawTransition(Renderer& renderer) override;

private:
    Color3B color_;
};

// A tiled fade through black: in the first half black tiles fade in over the old scene in a diagonal sweep
// from bottom-left to top-right until the screen is black; in the second half the new scene shows and the
// tiles fade out again in the same sweep. (The renderer has no clipping, so the old scene cannot be cut into
// tiles over the new one; the sweep through black keeps the look of tiles leaving in that order.)
class TransitionFadeTR : public TransitionScene {
public:
    static std::shared_ptr<TransitionFadeTR> create(double duration, std::shared_ptr<Scene> scene);
    using TransitionScene::TransitionScene;

protected:
    void drawTransition(Renderer& renderer) override;
};

}  // namespace eng
