// The pause menu: every node of the scene frozen under a window with back to game, the hint, retry and give
// up. Its nodes exist only while it is open.
#pragma once
#include <functional>

#include "engine/base/types.h"
#include "engine/render/menu.h"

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
    bool isOpen() const { return nodes_.backMenu != nullptr; }

    // Null while the menu is closed.
    struct Nodes {
        eng::Menu* backMenu = nullptr;
        eng::Menu* retryMenu = nullptr;
        eng::Menu* giveUpMenu = nullptr;
        eng::Menu* hintMenu = nullptr;
    };
    const Nodes& nodes() const { return nodes_; }

private:
    eng::Node& scene_;
    eng::Size visible_;
    Taps taps_;
    Nodes nodes_;
};

}  // namespace porcamo::play
