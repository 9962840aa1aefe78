// What the headless driver sees of a running play scene (the dump's flags read from the phase), which
// promotion replies the scene takes, and the test hook that lays out any board.
#include <nlohmann/json.hpp>

#include "engine/core/director.h"
#include "scenes/play/game_scene.h"
#include "state/common_item.h"
#include "state/running_layer.h"

namespace {

using porcamo::play::Phase;

// While leaving, the flags stay as the phase that was left showed them.
Phase shownPhase(const porcamo::play::PhaseMachine& phase) {
    return phase.is(Phase::Leaving) ? phase.before() : phase.now();
}

}  // namespace

bool GameScene::moveInProgress() const { return phase_.is(Phase::Moving); }

bool GameScene::inputLocked() const {
    switch (shownPhase(phase_)) {
        case Phase::Ready:
        case Phase::Moving:
        case Phase::Paused:
        case Phase::Leaving:
            return false;
        case Phase::HelpOpen:
        case Phase::Clearing:
        case Phase::Cleared:
        case Phase::Reviewing:
        case Phase::ReviewClosing:
        case Phase::Sharing:
        case Phase::Advancing:
        case Phase::NotClearing:
        case Phase::NotCleared:
            return true;
    }
    return true;
}

bool GameScene::paused() const { return shownPhase(phase_) == Phase::Paused; }

bool GameScene::resultAnimating() const { return phase_.is(Phase::Clearing); }

// A reply is dropped once the scene is being left or no longer runs.
bool GameScene::promotionReplyWanted() const { return porcamo::isCurrentScene(*this) && !phase_.is(Phase::Leaving); }

GameScene* GameScene::running() { return porcamo::runningLayer<GameScene>(); }

nlohmann::json GameScene::dumpState() const {
    nlohmann::json cells = nlohmann::json::array();
    for (int x = 0; x < 9; ++x) {
        nlohmann::json column = nlohmann::json::array();
        for (int y = 0; y < 9; ++y) column.push_back(play_.board.at(x, y));
        cells.push_back(column);
    }
    return {
        {"level", level_},
        {"movesLeft", play_.movesLeft},
        {"catsFreed", play_.catsFreed},
        {"catCount", play_.catCount},
        {"piecesLeft", play_.piecesLeft},
        {"totalStars", totalStars_},
        {"cells", cells},
        {"phase", porcamo::play::phaseName(phase())},
        {"moveInProgress", moveInProgress()},
        {"inputLocked", inputLocked()},
        {"paused", paused()},
        {"resultAnimating", resultAnimating()},
        {"reviewShown", reviewShown()},
        {"bannerShown", bannerShown()},
        {"hint", hintState()},
    };
}

nlohmann::json GameScene::hintState() const {
    nlohmann::json pulsing = nlohmann::json::array();
    for (const porcamo::rules::Cell& c : hint_->pulsing()) pulsing.push_back({c.x, c.y});
    nlohmann::json cursor = nullptr;
    if (cursor_->shown() && cursor_->cell()) cursor = {cursor_->cell()->x, cursor_->cell()->y};
    return {
        {"searching", hint_->searching()}, {"pulsing", pulsing}, {"notice", hint_->noticeText()}, {"cursor", cursor}};
}

void GameScene::loadLayoutForTesting(const std::array<int, 81>& codes, int moves) {
    startLevel(porcamo::rules::boardFromLayout(codes.data()), moves);
}
