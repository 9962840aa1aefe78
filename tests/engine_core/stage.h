// Test stage: the director on a virtual clock with a running scene, stepped in exact 1/60 s frames.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/director.h"
#include "engine/core/renderer.h"
#include "engine/core/scene.h"

namespace coretest {

inline constexpr double kFrame = 1.0 / 60.0;

class Stage : public ::testing::Test {
protected:
    void SetUp() override {
        director().reset();
        director().setFrameSize({1080, 1920});
        director().setDesignResolution({480, 960}, eng::ResolutionPolicy::FixedWidth);
        director().setClock(&clock);
        scene = eng::Scene::create();
        director().runWithScene(scene);
    }
    void TearDown() override {
        scene.reset();
        director().reset();
    }
    static eng::Director& director() { return *eng::Director::getInstance(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.advance(kFrame);
            director().mainLoop();
        }
    }
    // A node added to the running scene.
    template <class T = eng::Node>
    std::shared_ptr<T> onStage(int z = 0) {
        auto n = std::make_shared<T>();
        scene->addChild(n, z);
        return n;
    }

    eng::VirtualClock clock;
    std::shared_ptr<eng::Scene> scene;
};

// Remembers every fill; pictures are not drawn by core nodes.
class RecordingRenderer : public eng::Renderer {
public:
    struct Fill {
        eng::Rect rect;
        eng::Color4B color;
    };
    void drawTexture(eng::Texture&, const eng::Affine&, eng::Size, eng::Rect, eng::Color3B, float) override {}
    void fillRect(const eng::Affine&, eng::Rect rect, eng::Color4B color) override { fills.push_back({rect, color}); }
    float pixelsPerUnit() const override { return 1.0f; }
    std::vector<Fill> fills;
};

// A node that writes its name (and the opacity it was drawn with) to a shared log when drawn.
class Marker : public eng::Node {
public:
    Marker() = default;
    Marker(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void draw(eng::Renderer&, const eng::Affine&, float opacity) override {
        drawnOpacity = opacity;
        if (log_) log_->push_back(name_);
    }
    float drawnOpacity = -1.0f;

private:
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

}  // namespace coretest
