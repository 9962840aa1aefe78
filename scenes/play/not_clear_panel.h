// The not-cleared notice: a mask that darkens the screen, the notice of why (moves used up, no move left) and
// the retry and title buttons, built one screen height above their place and dropped in.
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

    eng::Sprite* mask() const { return mask_; }
    eng::Sprite* notice() const { return notice_; }
    eng::MenuItem* retryItem() const { return retryItem_; }
    eng::Menu* retryMenu() const { return retryMenu_; }
    eng::MenuItem* titleItem() const { return titleItem_; }
    eng::Menu* titleMenu() const { return titleMenu_; }

private:
    int language_ = 0;
    float height_ = 0;
    eng::Sprite* mask_ = nullptr;
    eng::Sprite* notice_ = nullptr;
    eng::MenuItem* retryItem_ = nullptr;
    eng::MenuItem* titleItem_ = nullptr;
    eng::Menu* retryMenu_ = nullptr;
    eng::Menu* titleMenu_ = nullptr;
};

}  // namespace porcamo::play
