// The play scene headless: a second of frames (60) while a move runs over a full board of 81 animated
// pieces, with nothing drawn; and one drawn frame of it, as a capture would draw.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/common_item.h"
#include "app/driver_view.h"
#include "app/init_hook.h"
#include "engine/platform/headless.h"
#include "game/game_scene.h"

namespace {

// Level 1 with the rules taken as seen; the tap eats the big group of 0s beside the cat.
std::unique_ptr<eng::headless::Session> startLevel1() {
    eng::headless::Config config;
    auto session = std::make_unique<eng::headless::Session>(config);
    session->setStored("UDHOWTOPLAY", 1);
    CommonItem::resetForTesting();
    porcamo::app::startInLevel(1);
    session->launch(porcamoInitHook);
    session->advanceFrames(1);
    return session;
}

void tapCell(eng::headless::Session& session, int x, int y) {
    GameScene* game = GameScene::running();
    if (game) session.tap(game->getPosition(x, y));
}

void BM_PlaySceneSecondOfFrames(benchmark::State& state) {
    auto session = startLevel1();
    for (auto _ : state) {
        state.PauseTiming();
        tapCell(*session, 4, 8);
        state.ResumeTiming();
        session->advanceFrames(60);
    }
    state.SetLabel("advance 60 during a move, nothing drawn");
    session.reset();
    CommonItem::resetForTesting();
}
BENCHMARK(BM_PlaySceneSecondOfFrames)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_PlaySceneDrawnFrame(benchmark::State& state) {
    auto session = startLevel1();
    for (auto _ : state) session->drawFrame();
    state.SetLabel("one frame drawn at 1080 x 1920, software renderer");
    session.reset();
    CommonItem::resetForTesting();
}
BENCHMARK(BM_PlaySceneDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
