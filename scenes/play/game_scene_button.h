// The play scene's buttons: each menu item alone in its own menu at (0, 0), so the item's position is a scene
// position (the driver's dump and the tests read it as one).
#pragma once
#include <memory>

#include "engine/render/menu.h"

namespace porcamo::play {

inline eng::Menu* addButton(eng::Node* scene, const std::shared_ptr<eng::MenuItem>& item, int z) {
    auto menu = eng::Menu::create({item});
    menu->setPosition(0, 0);
    scene->addChild(menu, z);
    return menu.get();
}

}  // namespace porcamo::play
