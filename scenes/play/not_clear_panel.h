// The not-cleared notice: a mask that darkens the screen, the notice of why (moves used up, no move left) and
// the retry and title buttons, built one screen height above their place and dropped in.
#pragma once
#include <functional>

#include "engine/base/types.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"

namespace porcamo::play {

class NotClearPanel {
public:
    struct Taps {
        std::function<void()> retry;
        std::function<void()> title;
    };

    // `language` picks the buttons' and the notice's pictures.
    void build(eng::Node& scene, eng::Size visible, int language, Taps taps);
    // The mask fades in and the notice of `reason` (rules::notClearReason) drops with its buttons in 3 s;
    // `landed` runs once it is in place.
    void show(int reason, std::function<void()> landed);

    struct Nodes {
        eng::Sprite* mask = nullptr;
        eng::Sprite* notice = nullptr;
        eng::MenuItem* retryItem = nullptr;
        eng::MenuItem* titleItem = nullptr;
        eng::Menu* retryMenu = nullptr;
        eng::Menu* titleMenu = nullptr;
    };
    const Nodes& nodes() const { return nodes_; }

private:
    int language_ = 0;
    float height_ = 0;
    Nodes nodes_;
};

}  // namespace porcamo::play
