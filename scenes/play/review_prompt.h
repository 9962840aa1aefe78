// The review prompt beside the clear panel of some levels: a window with review now and later. Built one
// screen width to the right of its place; it slides in with the clear panel and out once either button has
// been taken.
#pragma once
#include <functional>

#include "engine/base/types.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"

namespace porcamo::play {

class ReviewPrompt {
public:
    enum class State { Away, Up, Closing };

    struct Taps {
        std::function<void()> now;
        std::function<void()> later;
    };

    void build(eng::Node& scene, eng::Size visible, Taps taps);
    void slideIn();
    // Slides away; `gone` runs once it has.
    void close(std::function<void()> gone);

    State state() const { return state_; }
    bool shown() const { return state_ != State::Away; }

    struct Nodes {
        eng::Sprite* window = nullptr;
        eng::MenuItem* laterItem = nullptr;
        eng::MenuItem* nowItem = nullptr;
        eng::Menu* laterMenu = nullptr;
        eng::Menu* nowMenu = nullptr;
    };
    const Nodes& nodes() const { return nodes_; }

private:
    State state_ = State::Away;
    float width_ = 0;
    Nodes nodes_;
};

}  // namespace porcamo::play
