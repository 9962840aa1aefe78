// A move the rules have already played, handed to its animation; the counters follow it and its verdict ends
// it.
#include "scenes/play/game_scene.h"
#include "scenes/play/move_animation.h"

namespace rules = porcamo::rules;

void GameScene::playMove(const Trace& trace) {
    phase_.go(porcamo::play::Phase::Moving);
    porcamo::play::MoveAnimation::play(*boardView_, *this, trace,
                                       {.catsFreed = [this](int freed) { hud_.setCatsFreed(freed); },
                                        .counted = [this] { hud_.setMovesLeft(play_.movesLeft); },
                                        .ended = [this](rules::MoveEnd end) { endMove(end); }});
}

void GameScene::endMove(rules::MoveEnd end) {
    switch (end) {
        case rules::MoveEnd::Cleared:
            gameClear();
            break;
        case rules::MoveEnd::MovesUsedUp:
        case rules::MoveEnd::NoMoveLeft:
            gameNotClear(rules::notClearReason(end));
            break;
        case rules::MoveEnd::Playing:
            phase_.go(porcamo::play::Phase::Ready);
            break;
    }
}
