// Test support: a director stepped frame by frame on a virtual clock, log capture and scratch asset trees.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/armature.h"
#include "engine/base/log.h"
#include "engine/core/clock.h"
#include "engine/core/renderer.h"
#include "engine/core/scene.h"

namespace arm_test {

// Collects every log line while alive; stderr stays quiet.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // True when some line of the tag contains every part.
    bool has(const std::string& tag, const std::vector<std::string>& parts) const;
    std::string all() const;
    std::vector<std::string> lines;  // "tag: text"
};

// A running scene on the director, advanced in exact 1/60 s frames. The armature caches and the asset
// root are set to the fixture tree (or another root) and restored afterwards.
class Stage {
public:
    explicit Stage(const std::string& assetRoot = fixtureDir());
    ~Stage();
    eng::Scene& scene() { return *scene_; }
    void step(int frames = 1);
    static std::string fixtureDir();

private:
    eng::VirtualClock clock_;
    std::shared_ptr<eng::Scene> scene_;
};

// A fresh directory under the system's temporary folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return path_; }
    void write(const std::string& relative, const std::string& content) const;
    void copyFixture(const std::string& fixtureRelative, const std::string& relative) const;

private:
    std::string path_;
};

// Records what a node draws.
struct DrawCall {
    std::string texture;
    eng::Affine toWorld;
    eng::Size size;
    float opacity;
};
class RecordingRenderer : public eng::Renderer {
public:
    void drawTexture(eng::Texture& texture, const eng::Affine& toWorld, eng::Size size, eng::Rect uv, eng::Color3B tint,
                     float opacity) override;
    void fillRect(const eng::Affine&, eng::Rect, eng::Color4B) override {}
    float pixelsPerUnit() const override { return 1.0f; }
    std::vector<DrawCall> calls;
};

}  // namespace arm_test
