// The review prompt beside the clear panel of some levels: a window with review now and later. Built one
// screen width to the right of its place; it slides in with the clear panel and out once either button has
// been taken.
#pragma once
#include <functional>

#include "engine/base/types.h"

namespace eng {
class Menu;
class MenuItem;
class Node;
class Sprite;
}  // namespace eng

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

    eng::Sprite* window() const { return window_; }
    eng::MenuItem* laterItem() const { return laterItem_; }
    eng::Menu* laterMenu() const { return laterMenu_; }
    eng::MenuItem* nowItem() const { return nowItem_; }
    eng::Menu* nowMenu() const { return nowMenu_; }

private:
    State state_ = State::Away;
    float width_ = 0;
    eng::Sprite* window_ = nullptr;
    eng::MenuItem* laterItem_ = nullptr;
    eng::MenuItem* nowItem_ = nullptr;
    eng::Menu* laterMenu_ = nullptr;
    eng::Menu* nowMenu_ = nullptr;
};

}  // namespace porcamo::play
