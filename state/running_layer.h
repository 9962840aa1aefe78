// The layer of a given scene class in the running scene, as each scene's `running()` finds itself for the
// shell and the driver.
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

}  // namespace porcamo
