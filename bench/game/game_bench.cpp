// The play scene headless: a second of frames (60) while a move runs over a full board of 81 animated
// pieces, with nothing drawn; and one drawn frame of it, as a capture would draw.
#include <benchmark/benchmark.h>

#include "engine/platform/headless.h"
#include "level_session.h"
#include "scenes/play/game_scene.h"

namespace {

using porcamo::bench::LevelSession;

void tapCell(eng::headless::Session& session, int x, int y) {
    GameScene* game = GameScene::running();
    if (game) session.tap(game->boardView().cellCentre(x, y));
}

void BM_PlaySceneSecondOfFrames(benchmark::State& state) {
    LevelSession session(1);
    for (auto _ : state) {
        state.PauseTiming();
        // Level 1: the tap eats the big group of 0s beside the cat.
        tapCell(*session, 4, 8);
        state.ResumeTiming();
        session->advanceFrames(60);
    }
    state.SetLabel("advance 60 during a move, nothing drawn");
}
BENCHMARK(BM_PlaySceneSecondOfFrames)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_PlaySceneDrawnFrame(benchmark::State& state) {
    LevelSession session(1);
    for (auto _ : state) session->drawFrame();
    state.SetLabel("one frame drawn at 1080 x 1920, software renderer");
}
BENCHMARK(BM_PlaySceneDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// An ordinary frame as a window draws it: level 1's board with its idle poses moving, every frame redrawn,
// pictures at the screen's density. The measure the busiest frame (final_clear_bench) is held against.
void BM_PlaySceneWindowFrame(benchmark::State& state) {
    eng::headless::Config config;
    config.screenWidth = static_cast<int>(state.range(0));
    config.screenHeight = static_cast<int>(state.range(1));
    config.shrinkToFrame = true;
    config.damageLimited = state.range(2) != 0;
    LevelSession session(1, config);
    for (auto _ : state) {
        session->advanceFrames(1);
        session->drawFrame();
    }
    state.SetLabel(config.damageLimited ? "update + software draw where the frame changed, level 1's board at rest"
                                        : "update + software draw, level 1's board at rest");
}
BENCHMARK(BM_PlaySceneWindowFrame)
    ->ArgNames({"w", "h", "damage"})
    ->Args({540, 960, 0})
    ->Args({1080, 1920, 0})
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
