// The stage clear: the rating and the saved progress. The panel's presentation (the picture dropping in,
// the panel sliding, the stars spinning) comes with the clear panel's behaviour; until then the board stays
// locked on the cleared level.
#include <string>

#include "app/common_item.h"
#include "engine/base/log.h"
#include "engine/services/store.h"
#include "game/game_scene.h"
#include "game/rules/board.h"

namespace {

std::string levelKey(const char* prefix, int level) { return prefix + CommonItem::digitString(level, 3); }

}  // namespace

void GameScene::gameClear() {
    inputLocked = true;
    const int stars = porcamo::rules::starRating(piecesLeft);
    saveClear(stars);
    eng::log::debug("game", "stage clear: level " + std::to_string(level) + ", pieces left " +
                                std::to_string(piecesLeft) + ", stars " + std::to_string(stars));
}

// Keeps the best rating, recounts the star total and opens the next level, in the order the keys are
// written on the phone, each write flushed as it is made.
void GameScene::saveClear(int stars) {
    eng::Store* store = eng::Store::getInstance();
    const std::string ratingKey = levelKey("UDSTAR", level);
    if (store->getIntegerForKey(ratingKey, 0) < stars) {
        store->setIntegerForKey(ratingKey, stars);
        store->flush();
    }
    recountStars();
    store->setIntegerForKey(levelKey("LEVEL", level + 1), 1);
    store->flush();
    if (level != 100) {
        store->setIntegerForKey(levelKey("SOPEN", level + 1), 1);
        store->flush();
    }
}

void GameScene::recountStars() {
    eng::Store* store = eng::Store::getInstance();
    totalStars = 0;
    for (int n = 1; n <= 100; ++n) totalStars += store->getIntegerForKey(levelKey("UDSTAR", n), 0);
}

// Clear panel buttons: they are off screen until the clear presentation brings them in.
void GameScene::tapEnd(eng::Node*) {}
void GameScene::tapTwetter(eng::Node*) {}
void GameScene::tapNextStage(eng::Node*) {}

// Review prompt buttons: likewise off screen until a review clear.
void GameScene::tapReview(eng::Node*) {}
void GameScene::tapReviewAfter(eng::Node*) {}
