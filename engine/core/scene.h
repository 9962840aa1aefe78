// Scene (the root of what the director shows) and Layer (the game's scenes derive from it).
#pragma once
#include <memory>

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

}  // namespace eng
