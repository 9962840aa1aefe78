// Helpers the play scene's parts build and move their nodes with.
#pragma once
#include <memory>

#include "engine/core/actions.h"
#include "engine/render/menu.h"

namespace porcamo::play {

// Each button is a menu item alone in its own menu at (0, 0), so the item's position is a scene position
// (the driver's dump and the tests read it as one).
inline eng::Menu* addButton(eng::Node& scene, const std::shared_ptr<eng::MenuItem>& item, int z) {
    auto menu = eng::Menu::create({item});
    menu->setPosition(0, 0);
    scene.addChild(menu, z);
    return menu.get();
}

// The clear's presentation: the picture drops for 2 s and waits 0.8 s; the panel (and the review window
// beside it) then slides in from one screen width to the right in 0.3 s.
inline constexpr double kClearDropTime = 2.0;
inline constexpr double kClearHoldTime = 1.0;
inline constexpr double kClearSlideStart = kClearDropTime + 0.8;
inline constexpr double kClearSlideTime = 0.3;
inline constexpr double kClearPanelInPlace = kClearSlideStart + kClearSlideTime;
// A panel leaves to the right in 0.8 s.
inline constexpr double kPanelOutTime = 0.8;

inline void slideInFromTheRight(eng::Node& node, float screenWidth) {
    node.runAction(eng::sequence({
        eng::DelayTime::create(kClearSlideStart),
        eng::EaseBounceOut::create(eng::MoveBy::create(kClearSlideTime, {-screenWidth, 0})),
    }));
}

inline std::shared_ptr<eng::Action> slideOutToTheRight(float screenWidth) {
    return eng::EaseExponentialInOut::create(eng::MoveBy::create(kPanelOutTime, {screenWidth, 0}));
}

// Runs fn on `node` after delay seconds (a timed action, stopped when the node's scene is left).
inline void after(eng::Node& node, double delay, std::function<void()> fn) {
    node.runAction(eng::sequence({eng::DelayTime::create(delay), eng::CallFunc::create(std::move(fn))}));
}

}  // namespace porcamo::play
