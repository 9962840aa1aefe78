// The layer of a given scene class in the running scene, as each scene's `running()` finds itself for the
// shell and the driver; and whether a scene is still the current one, for the replies that arrive late.
#pragma once
#include "engine/core/director.h"
#include "engine/core/scene.h"

namespace porcamo {

// The first child of the running scene that is a `Layer`; null when there is no running scene or none is.
template <class Layer>
Layer* runningLayer() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (const auto& child : scene->getChildren())
        if (auto* layer = dynamic_cast<Layer*>(child.get())) return layer;
    return nullptr;
}

// Whether `layer` belongs to the running scene and no other scene is waiting to replace it: false from the
// moment a scene has asked to be left, and for a scene that was left, even when one of its kind runs now.
inline bool isCurrentScene(const eng::Node& layer) {
    const eng::Director* director = eng::Director::getInstance();
    const eng::Scene* running = director->getRunningScene();
    return running && layer.getParent() == running && !director->isSceneChangePending();
}

}  // namespace porcamo
