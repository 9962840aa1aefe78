// The stage clear. Its presentation (rating, saved progress, the panel sliding in) comes with the clear
// panel's behaviour; for now the board is locked and the clear is logged.
#include <string>

#include "engine/base/log.h"
#include "game/game_scene.h"

void GameScene::gameClear() {
    inputLocked = true;
    eng::log::debug("game", "stage clear: level " + std::to_string(level) + ", pieces left " +
                                std::to_string(piecesLeft));
}

// Clear panel buttons: they are off screen until the clear presentation brings them in.
void GameScene::tapEnd(eng::Node*) {}
void GameScene::tapTwetter(eng::Node*) {}
void GameScene::tapNextStage(eng::Node*) {}

// Review prompt buttons: likewise off screen until a review clear.
void GameScene::tapReview(eng::Node*) {}
void GameScene::tapReviewAfter(eng::Node*) {}
