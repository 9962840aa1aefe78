// One frame of 250 armatures of 3 to 5 bones playing at once: update alone, update + draw into a renderer
// that does nothing, and update + draw with the software renderer at 480 × 854 (the final clear's load).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>

#include "engine/armature/armature.h"
#include "engine/base/log.h"
#include "engine/core/clock.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/render/sdl_renderer.h"
#include "engine/services/files.h"

namespace {

// Times one frame of a looping crowd of armatures at three levels of cost. Each benchmark builds
// its own Crowd, which resets the shared Director, hands it a virtual clock and loads the armature
// data before the timed loop starts. An iteration then calls step() and, where drawing is
// measured, drawFrame(). The Crowd destructor clears the same shared state, so two Crowds must not
// be alive at once.
constexpr int kArmatures = 250;

// Stands in for a real renderer, so the timing covers the armature's matrix work and draw calls
// but no pixels. The sinks in drawTexture keep the compiler from dropping the values computed for
// it.
class NullRenderer : public eng::Renderer {
public:
    void drawTexture(eng::Texture&, const eng::Affine& t, eng::Size, eng::Rect, eng::Color3B, float o) override {
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(o);
        ++calls;
    }
    void fillRect(const eng::Affine&, eng::Rect, eng::Color4B) override {}
    float pixelsPerUnit() const override { return 1.0f; }
    size_t calls = 0;
};

// 250 armatures on a scene, spread over the screen, each at its own phase of a looping movement.
struct Crowd {
    Crowd() {
        eng::files::setAssetRoot(ARMATURE_BENCH_ASSETS);
        eng::ArmatureDataCache::getInstance()->addFile("bench/bench.ExportJson");
        eng::Director* d = eng::Director::getInstance();
        d->reset();
        d->setClock(&clock);
        scene = eng::Scene::create();
        d->runWithScene(scene);
        step();
        const char* names[] = {"b3", "b4", "b5"};
        for (int i = 0; i < kArmatures; ++i) {
            auto a = eng::Armature::create(names[i % 3]);
            // A grid of 15 columns: the last armature, i = 249, lands in column 9, row 16, at
            // (290, 788), still inside 480 × 854.
            a->setPosition(static_cast<float>(20 + (i % 15) * 30), static_cast<float>(20 + (i / 15) * 48));
            a->setRotation(static_cast<float>(i * 7));
            a->getAnimation()->play("Loop");
            a->getAnimation()->advance((i % 60) / 60.0);  // each at its own phase
            scene->addChild(a, i % 5);
        }
        // The full crowd's first frame runs here, outside the timed loop.
        step();
    }
    ~Crowd() {
        // The director holds a raw pointer to the clock member, so it must let go of it before the
        // members are destroyed.
        eng::Director::getInstance()->reset();
        eng::Director::getInstance()->setClock(nullptr);
        eng::ArmatureDataCache::getInstance()->clear();
    }
    void step() {
        clock.advance(1.0 / 60.0);
        eng::Director::getInstance()->mainLoop();
    }
    eng::VirtualClock clock;
    std::shared_ptr<eng::Scene> scene;
};

void perArmature(benchmark::State& state) {
    // The inverted rate gives time divided by iterations and armatures: a 500 µs frame reads as 2
    // µs per armature.
    state.counters["per_armature"] =
        benchmark::Counter(kArmatures, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FrameUpdateOnly(benchmark::State& state) {
    Crowd crowd;
    for (auto _ : state) crowd.step();
    perArmature(state);
}
BENCHMARK(BM_FrameUpdateOnly)->Unit(benchmark::kMicrosecond);

void BM_FrameUpdateAndNullDraw(benchmark::State& state) {
    Crowd crowd;
    NullRenderer renderer;
    for (auto _ : state) {
        crowd.step();
        eng::Director::getInstance()->drawFrame(renderer);
    }
    state.counters["quads"] = static_cast<double>(renderer.calls) / static_cast<double>(state.iterations());
    perArmature(state);
}
BENCHMARK(BM_FrameUpdateAndNullDraw)->Unit(benchmark::kMicrosecond);

void BM_FrameUpdateAndSoftwareDraw(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 480, 854, 32, SDL_PIXELFORMAT_RGBA32);
    // A null surface leaves sdl null too, so one check covers both failures.
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!sdl) {
        state.SkipWithError("no software renderer");
        return;
    }
    {
        // The inner scope ends the crowd and its renderer before the SDL renderer they draw with
        // is destroyed.
        Crowd crowd;
        eng::SdlRenderer renderer(sdl, 480, 854, false);
        for (auto _ : state) {
            crowd.step();
            renderer.beginFrame(1.0f);
            eng::Director::getInstance()->drawFrame(renderer);
            // SDL may batch draw commands; flushing makes the rasterising happen inside the timed
            // iteration.
            SDL_RenderFlush(sdl);
        }
        perArmature(state);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_FrameUpdateAndSoftwareDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
