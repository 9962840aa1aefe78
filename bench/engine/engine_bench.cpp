// Headless engine benchmarks on a scene like a busy play screen: an opaque full-screen backdrop and 400
// sprites with transparent edges, each moving, turning and fading for ever.
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/application.h"
#include "engine/platform/headless.h"
#include "engine/render/sprite.h"

namespace {

// Measures the engine through headless sessions: frames with drawing, a start up to the first
// frame, and long updates without drawing. The test pictures are generated once, on the first call
// to assets(), and shared by the benchmarks until the process exits. Each benchmark points a
// Session at that directory through config() and launches it with makeApp, whose BusyApp builds
// the scene when launching finishes.
constexpr int kSprites = 400;
constexpr int kKinds = 5;

// Pictures at content scale 2, as the game's: a 480 × 960 unit backdrop and 44 × 44 unit round pieces.
class Assets {
public:
    Assets() {
        const std::string pattern = (std::filesystem::temp_directory_path() / "render-bench-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so the pattern is copied into a writable
        // buffer with its own terminating zero.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        // The slash is added here because file names are appended to dir directly.
        dir = mkdtemp(buf.data()) ? std::string(buf.data()) + "/" : std::string();
        write("back.png", 960, 1920, false, 0);
        for (int k = 0; k < kKinds; ++k) write("piece" + std::to_string(k) + ".png", 88, 88, true, k);
    }
    ~Assets() {
        // The error_code overload reports a failed removal in ec; a filesystem exception leaving a
        // destructor would end the process.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;

private:
    void write(const std::string& name, int w, int h, bool round, int kind) const {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < h; ++y) {
            // Rows are stepped by pitch, in bytes, because SDL may pad a row beyond 4 * w.
            auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
            for (int x = 0; x < w; ++x) {
                const float dx = static_cast<float>(x - w / 2), dy = static_cast<float>(y - h / 2);
                // For an 88-pixel piece the limit is 44² = 1936. In the middle row x = 0 gives
                // exactly 1936 and stays outside, while x = 1 gives 1849 and is inside.
                const bool inside = !round || dx * dx + dy * dy < static_cast<float>(w * w) / 4.0f;
                // The sum stays within a byte: the largest kind, 4, on an 88-pixel piece reaches
                // 160 + 87 = 247, and the backdrop reaches 199.
                row[4 * x] = static_cast<uint8_t>(40 * kind + x % 200);
                row[4 * x + 1] = static_cast<uint8_t>(y % 256);
                row[4 * x + 2] = static_cast<uint8_t>(120 + 20 * kind);
                row[4 * x + 3] = inside ? 255 : 0;
            }
        }
        IMG_SavePNG(s, (dir + name).c_str());
        SDL_FreeSurface(s);
    }
};

class BusyApp : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        eng::Director* d = eng::Director::getInstance();
        // Set before any sprite is made, so that 88-pixel pieces measure 44 units and the
        // 960-pixel backdrop 480.
        d->setContentScaleFactor(2.0f);
        d->getRenderView()->setDesignResolutionSize(480, 960, eng::ResolutionPolicy::FixedWidth);
        // Read after the design resolution is set, since the visible size depends on it.
        const eng::Size visible = d->getVisibleSize();
        auto scene = eng::Scene::create();
        auto layer = std::make_shared<eng::Layer>();
        layer->init();
        scene->addChild(layer);
        auto back = eng::Sprite::create("back.png");
        back->setAnchorPoint({0.5f, 0.0f});
        back->setPosition(visible.width / 2, 0);
        layer->addChild(back, -1);
        for (int i = 0; i < kSprites; ++i) {
            auto s = eng::Sprite::create("piece" + std::to_string(i % kKinds) + ".png");
            // Twenty columns by twenty rows: i = 399 lands at (461, 762).
            s->setPosition(static_cast<float>(24 + (i % 20) * 23), static_cast<float>(40 + (i / 20) * 38));
            const float dx = static_cast<float>((i % 7) - 3) * 10.0f;
            // Steps last 1, 1.5 or 2 seconds, so neighbours do not move in time with each other.
            // MoveBy is relative, and each repeat starts where the last ended: sprite 0 shifts by
            // (-30, 12) every second.
            s->runAction(eng::RepeatForever::create(eng::MoveBy::create(1.0 + (i % 3) * 0.5, {dx, 12})));
            s->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0, 360)));
            // Targets run from 60 to 209, below full opacity, so a faded sprite has to be blended
            // even where its picture is opaque.
            s->runAction(eng::RepeatForever::create(eng::FadeTo::create(1.5, static_cast<uint8_t>(60 + i % 150))));
            layer->addChild(s, i % 3);
        }
        d->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// The pointer is not stored here: the engine keeps the constructed application as its running one.
void makeApp() { new BusyApp(); }

eng::headless::Config config(const Assets& assets, int w, int h) {
    eng::headless::Config c;
    c.assetRoot = assets.dir;
    c.screenWidth = w;
    c.screenHeight = h;
    return c;
}

const Assets& assets() {
    // Built on the first call and destroyed at process exit, so the returned reference outlives
    // every session made from it.
    static Assets a;
    return a;
}

// One frame: the director's update step, then drawing it into the offscreen target.
void BM_FrameOf400Sprites(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    eng::headless::Session session(config(assets(), w, h));
    session.launch(makeApp);
    session.advanceFrames(60);  // past the first upload of every texture
    session.drawFrame();
    for (auto _ : state) {
        session.advanceFrames(1);
        session.drawFrame();
    }
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}
BENCHMARK(BM_FrameOf400Sprites)->Args({480, 854})->Args({720, 1280})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// Process-level start of a session to its first drawn frame: SDL offscreen, launch, decode, one frame.
void BM_StartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        // The session is local to the iteration, so its teardown is timed along with the start.
        eng::headless::Session session(config(assets(), 1080, 1920));
        session.launch(makeApp);
        session.advanceFrames(1);
        session.drawFrame();
    }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond);

// "advance 60": 3600 frames of the busy scene, nothing drawn.
void BM_Advance60SecondsWithoutDrawing(benchmark::State& state) {
    eng::headless::Session session(config(assets(), 1080, 1920));
    session.launch(makeApp);
    // The session carries on between iterations: each one plays the next minute of the same scene.
    for (auto _ : state) session.advance(60.0);
    // This is a running total, so three iterations add 180 seconds to it.
    state.counters["gameSeconds"] = session.time();  // proves the frames ran
}
BENCHMARK(BM_Advance60SecondsWithoutDrawing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
