// Test stage: an application of the test's own that runs a scene built by the test, pictures written into a
// scratch asset tree, and pixel reads from captures.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/core/scene.h"
#include "engine/platform/headless.h"

namespace rtest {

// The layer the test application shows; in a namespace so that the dump must strip it.
class StageLayer : public eng::Layer {
public:
    void onEnter() override;
    void onExit() override;
    std::function<void(StageLayer&)> entered;  // runs in onEnter (listeners register here)
};

// What the next launch builds in its first scene. The content scale factor is 2, as in the game.
void setBuild(std::function<void(eng::Scene&, StageLayer&)> build);
// The init hook the session calls: makes the test application.
void initHook();

// A scratch directory that lives for the test.
class Scratch {
public:
    Scratch();
    ~Scratch();
    const std::string& dir() const { return dir_; }  // ends with '/'
    // Writes a w × h PNG of one colour (RGBA) and returns its name relative to dir().
    std::string picture(const std::string& name, int w, int h, eng::Color4B color) const;

private:
    std::string dir_;
};

// A session on a scratch asset tree, screen in pixels.
eng::headless::Config config(const Scratch& assets, int screenW, int screenH);

struct Rgb {
    int r = 0, g = 0, b = 0;
};
// A PNG read back with SDL_image.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Pixel (x, y), top-left origin; {-1, -1, -1} outside or when the file could not be read.
    Rgb at(int x, int y) const;
};
Picture readPng(const std::string& path);

// The font for label tests: a rounded Debian font that the setup step installs.
std::string fixtureFont();

}  // namespace rtest
