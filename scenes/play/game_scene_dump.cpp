// What the headless driver sees of a running play scene, and the test hook that lays out any board.
#include <nlohmann/json.hpp>

#include "engine/core/director.h"
#include "engine/render/label.h"
#include "scenes/play/game_scene.h"
#include "state/running_layer.h"

GameScene* GameScene::running() { return porcamo::runningLayer<GameScene>(); }

nlohmann::json GameScene::dumpState() const {
    nlohmann::json cells = nlohmann::json::array();
    for (int x = 0; x < 9; ++x) {
        nlohmann::json column = nlohmann::json::array();
        for (int y = 0; y < 9; ++y) column.push_back(play_.board.at(x, y));
        cells.push_back(column);
    }
    return {
        {"level", level},
        {"movesLeft", play_.movesLeft},
        {"catsFreed", play_.catsFreed},
        {"catCount", play_.catCount},
        {"piecesLeft", play_.piecesLeft},
        {"totalStars", totalStars},
        {"cells", cells},
        {"moveInProgress", moveInProgress},
        {"inputLocked", inputLocked},
        {"paused", paused},
        {"resultAnimating", resultAnimating},
        {"reviewShown", reviewShown},
        {"bannerShown", bannerShown},
    };
}

void GameScene::loadLayoutForTesting(const std::array<int, 81>& codes, int moves) {
    startLevel(porcamo::rules::boardFromLayout(codes.data()), moves);
}
