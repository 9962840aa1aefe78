// Scene (the root of what the director shows) and Layer (the game's scenes derive from it).
#pragma once
#include <memory>
#include <utility>

#include "engine/core/node.h"

namespace eng {

class Scene : public Node {
public:
    Scene();
    static std::shared_ptr<Scene> create() { return std::make_shared<Scene>(); }
    const char* dumpType() const override { return "scene"; }
};

// A full-screen node that the game's scene classes derive from; content size = visible size.
class Layer : public Node {
public:
    Layer();
    // Base initialisation; subclasses call it first from their own build and stop when it fails.
    virtual bool init();
    const char* dumpType() const override { return "layer"; }
};

// A new layer of type T, made from `args` and built by its init(); null when the build fails.
template <class T, class... Args>
std::shared_ptr<T> createLayer(Args&&... args) {
    auto layer = std::make_shared<T>(std::forward<Args>(args)...);
    if (!layer->init()) return nullptr;
    return layer;
}

// A new scene holding `layer`; null when there is none (its build failed).
inline std::shared_ptr<Scene> sceneWith(std::shared_ptr<Layer> layer) {
    if (!layer) return nullptr;
    auto scene = Scene::create();
    scene->addChild(std::move(layer));
    return scene;
}

}  // namespace eng
