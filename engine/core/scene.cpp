// Scene and Layer: full-screen roots sized to the visible area.
#include "engine/core/scene.h"

#include "engine/core/director.h"

namespace eng {

Scene::Scene() { setContentSize(Director::getInstance()->getVisibleSize()); }

Layer::Layer() { setContentSize(Director::getInstance()->getVisibleSize()); }

bool Layer::init() {
    // The visible size may have been fixed after construction (launch order); take the current one.
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

}  // namespace eng
