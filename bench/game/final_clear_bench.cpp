// The game's busiest frame: the clear of level 100, with its 150 paper pieces falling over the clear panel.
// One frame is its update and its software draw, at two screen sizes: a second of the fall as it comes
// (from 3.5 s), and the worst case with every piece on screen; with window 1 the pictures are uploaded at the
// screen's density as a window does, against game_bench's ordinary frame drawn the same way.
#include <benchmark/benchmark.h>

#include <array>

#include "engine/armature/armature.h"
#include "engine/core/actions.h"
#include "engine/platform/headless.h"
#include "level_session.h"
#include "scenes/play/game_scene.h"

namespace {

// A cat over a pair of 1s in the bottom row: one tap clears the level.
std::array<int, 81> oneTapClear() {
    std::array<int, 81> codes;
    codes.fill(-1);
    codes[8 * 9 + 0] = 1;
    codes[8 * 9 + 1] = 1;
    codes[7 * 9 + 0] = 5;
    return codes;
}

int confettiOnScreen(GameScene& game) {
    int n = 0;
    const eng::Size size = game.visibleSize();
    for (const auto& child : game.getChildren()) {
        if (child->getLocalZOrder() != 5000) continue;
        const eng::Vec2 p = child->getPosition();
        n += p.x > -40 && p.x < size.width + 40 && p.y > -40 && p.y < size.height + 40;
    }
    return n;
}

void BM_FinalClearFrame(benchmark::State& state) {
    eng::headless::Config config;
    config.screenWidth = static_cast<int>(state.range(0));
    config.screenHeight = static_cast<int>(state.range(1));
    config.seed = 1;
    config.shrinkToFrame = state.range(3) != 0;
    porcamo::bench::LevelSession session(100, config);
    GameScene* game = GameScene::running();
    if (!game) {
        state.SkipWithError("no play scene");
        return;
    }
    game->loadLayoutForTesting(oneTapClear(), 5);
    session->tap(game->boardView().cellCentre(1, 0));
    while (game->moveInProgress()) session->advanceFrames(1);
    // From 3.5 s the first pieces have landed past the panel and most of the rest are on their way down.
    session->advance(3.5);
    if (state.range(2) != 0) {
        // The worst case the timing never quite reaches: all 150 pieces on screen at once, still falling.
        int k = 0;
        for (const auto& child : game->getChildren()) {
            if (child->getLocalZOrder() != 5000) continue;
            child->stopAllActions();
            const float x = static_cast<float>(20 + (k * 37) % 440);
            const float y = game->visibleSize().height - static_cast<float>(20 + (k * 53) % 500);
            child->setPosition(x, y);
            child->runAction(eng::MoveTo::create(5.0, {x - 150, -50}));
            ++k;
        }
    }
    long frames = 0, pieces = 0;
    for (auto _ : state) {
        session->advanceFrames(1);
        session->drawFrame();
        ++frames;
        pieces += confettiOnScreen(*game);
    }
    state.counters["pieces_on_screen"] = static_cast<double>(pieces) / static_cast<double>(frames);
    state.SetLabel("update + software draw, level 100 clear with its confetti falling");
}
BENCHMARK(BM_FinalClearFrame)
    ->ArgNames({"w", "h", "all150", "window"})
    ->Args({540, 960, 0, 0})
    ->Args({1080, 1920, 0, 0})
    ->Args({540, 960, 1, 0})
    ->Args({1080, 1920, 1, 0})
    ->Args({540, 960, 0, 1})
    ->Args({1080, 1920, 0, 1})
    ->Args({540, 960, 1, 1})
    ->Args({1080, 1920, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

}  // namespace
