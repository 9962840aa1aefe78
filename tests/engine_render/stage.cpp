// The test stage behind the render tests.
#include "stage.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/director.h"
#include "engine/platform/application.h"

namespace rtest {
namespace {

// The one build function shared by setBuild() and StageApp. It stays set until replaced, so a test
// whose function captures the fixture has to clear it.
std::function<void(eng::Scene&, StageLayer&)>& build() {
    static std::function<void(eng::Scene&, StageLayer&)> b;
    return b;
}

class StageApp : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        eng::Director* d = eng::Director::getInstance();
        // Set before the build step, so that pictures made there are measured with it: 80 pixels
        // become 40 units.
        d->setContentScaleFactor(2.0f);
        d->getRenderView()->setDesignResolutionSize(480, 960, eng::ResolutionPolicy::FixedWidth);
        auto scene = eng::Scene::create();
        auto layer = std::make_shared<StageLayer>();
        layer->init();
        scene->addChild(layer);
        // Runs before the scene does, so an `entered` hook set here is in place when onEnter
        // comes. With no build function the layer stays empty.
        if (build()) build()(*scene, *layer);
        d->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { eng::Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { eng::Director::getInstance()->startAnimation(); }
};

}  // namespace

void StageLayer::onEnter() {
    eng::Layer::onEnter();
    if (entered) entered(*this);
}

void StageLayer::onExit() {
    // Drops the layer's listeners while it is still the running layer, so no touch reaches a
    // handler of a layer that has left.
    eng::Director::getInstance()->touchDispatcher().removeListenersFor(this);
    eng::Layer::onExit();
}

void setBuild(std::function<void(eng::Scene&, StageLayer&)> b) { build() = std::move(b); }

void initHook() { new StageApp(); }

// mkdtemp overwrites the six X's in place, so it needs a writable copy ending in a null byte. If
// it fails, dir_ stays empty and the destructor removes nothing.
Scratch::Scratch() {
    const std::string pattern = (std::filesystem::temp_directory_path() / "render-test-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) dir_ = std::string(buf.data()) + "/";
}

Scratch::~Scratch() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

std::string Scratch::picture(const std::string& name, int w, int h, eng::Color4B c) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    // Lets a name contain folders that do not exist yet.
    std::filesystem::create_directories(std::filesystem::path(dir_ + name).parent_path());
    IMG_SavePNG(s, (dir_ + name).c_str());
    SDL_FreeSurface(s);
    return name;
}

eng::headless::Config config(const Scratch& assets, int screenW, int screenH) {
    eng::headless::Config c;
    c.assetRoot = assets.dir();
    c.screenWidth = screenW;
    c.screenHeight = screenH;
    return c;
}

// Converts to four bytes a pixel in RGBA order whatever the file holds. On failure the result is 0
// × 0, for which at() gives {-1, -1, -1}.
Picture readPng(const std::string& path) {
    Picture out;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return out;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return out;
    out.width = s->w;
    out.height = s->h;
    out.rgba.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4);
    for (int y = 0; y < s->h; ++y) {
        // A surface row may be padded beyond 4 × width bytes, so rows are found by pitch and
        // copied without the padding.
        const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        std::copy(row, row + 4 * s->w, out.rgba.begin() + static_cast<ptrdiff_t>(y) * s->w * 4);
    }
    SDL_FreeSurface(s);
    return out;
}

Rgb Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
    const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {p[0], p[1], p[2]};
}

std::string fixtureFont() { return "/usr/share/fonts/truetype/migmix/migmix-1p-regular.ttf"; }

}  // namespace rtest
