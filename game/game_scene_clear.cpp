// The stage clear: the rating and the saved progress. The panel's presentation (the picture dropping in,
// the panel sliding, the stars spinning) comes with the clear panel's behaviour; until then the board stays
// locked on the cleared level.
#include <string>

#include "app/progress.h"
#include "engine/base/log.h"
#include "game/game_scene.h"
#include "game/rules/board.h"

void GameScene::gameClear() {
    inputLocked = true;
    const int stars = porcamo::rules::starRating(piecesLeft);
    saveClear(stars);
    eng::log::debug("game", "stage clear: level " + std::to_string(level) + ", pieces left " +
                                std::to_string(piecesLeft) + ", stars " + std::to_string(stars));
}

void GameScene::saveClear(int stars) {
    Progress::recordClear(level, stars);
    recountStars();
}

void GameScene::recountStars() { totalStars = Progress::totalStars(); }

// Clear panel buttons: they are off screen until the clear presentation brings them in.
void GameScene::tapEnd(eng::Node*) {}
void GameScene::tapNextStage(eng::Node*) {}

// Review prompt buttons: likewise off screen until a review clear.
void GameScene::tapReview(eng::Node*) {}
void GameScene::tapReviewAfter(eng::Node*) {}
