// The pause menu: every node of the scene frozen under a window with back to game, the hint, retry and give
// up. Its nodes exist only while it is open.
#pragma once
#include <functional>

#include "engine/base/types.h"

namespace eng {
class Menu;
class Node;
}  // namespace eng

namespace porcamo::play {

class PauseMenu {
public:
    struct Taps {
        std::function<void()> back;
        std::function<void()> retry;
        std::function<void()> giveUp;
        std::function<void()> hint;
    };

    PauseMenu(eng::Node& scene, eng::Size visible, Taps taps);

    // Freezes the scene's nodes and puts up the window with the buttons in the player's language.
    void open(int language);
    // Takes the window down and lets the scene's nodes go on.
    void close();
    bool isOpen() const { return backMenu_ != nullptr; }

    eng::Menu* backMenu() const { return backMenu_; }
    eng::Menu* retryMenu() const { return retryMenu_; }
    eng::Menu* giveUpMenu() const { return giveUpMenu_; }
    eng::Menu* hintMenu() const { return hintMenu_; }

private:
    eng::Node& scene_;
    eng::Size visible_;
    Taps taps_;
    eng::Menu* backMenu_ = nullptr;
    eng::Menu* retryMenu_ = nullptr;
    eng::Menu* giveUpMenu_ = nullptr;
    eng::Menu* hintMenu_ = nullptr;
};

}  // namespace porcamo::play
