// The fall over emptied cells, the closing-up of empty columns, and the end of a move with its judgement.
#include <string>

#include "engine/armature/armature.h"
#include "engine/base/log.h"
#include "engine/core/actions.h"
#include "engine/render/label.h"
#include "scenes/play/game_scene.h"

namespace rules = porcamo::rules;

void GameScene::blockDownAnimation(std::vector<int> tags, int phase) {
    movesStarted = 0;
    movesFinished = 0;
    // rules::fall takes the cells in tag order itself.
    std::vector<rules::Cell> emptied;
    for (int tag : tags) emptied.push_back({getTagX(tag), getTagY(tag)});

    rules::Board next = board();
    std::vector<rules::FallMove> moves;
    rules::fall(next, emptied, &moves);
    for (const rules::FallMove& m : moves) {
        eng::Node* piece = getChildByTag(getTag(m.x, m.fromY));
        if (!piece) {
            eng::log::error("game", "fall: no piece node at cell " + std::to_string(getTag(m.x, m.fromY)));
            continue;
        }
        // The tag goes with the piece at once, so the cell it lands in finds it.
        piece->setTag(getTag(m.x, m.toY));
        auto* armature = dynamic_cast<eng::Armature*>(piece);
        const bool bounces = m.code != rules::kCat;
        piece->runAction(eng::sequence({
            eng::MoveTo::create(0.1, getPosition(m.x, m.toY)),
            eng::CallFunc::create([this, armature, bounces] {
                if (bounces && armature) armature->getAnimation()->play("Bound");
                ++movesFinished;
            }),
        }));
        ++movesStarted;
    }
    setBoard(next);

    // The fall after the eat leads to the cat check, the one after an escape to the shift.
    const bool toCatCheck = phase == 0;
    if (moves.empty()) {
        (toCatCheck ? catCheckPending : shiftPending) = true;
        return;
    }
    after(0.1, [this, toCatCheck] {
        soundPlay("sound/drop.ogg");
        (toCatCheck ? catCheckPending : shiftPending) = true;
    });
}

void GameScene::blockMoveLeftAnimation() {
    rules::Board next = board();
    std::vector<rules::ShiftMove> moves;
    rules::shiftColumns(next, &moves);
    for (const rules::ShiftMove& m : moves) {
        eng::Node* piece = getChildByTag(getTag(m.fromX, m.y));
        if (!piece) {
            eng::log::error("game", "shift: no piece node at cell " + std::to_string(getTag(m.fromX, m.y)));
            continue;
        }
        piece->setTag(getTag(m.toX, m.y));
        piece->runAction(eng::MoveTo::create(0.1, getPosition(m.toX, m.y)));
    }
    setBoard(next);

    const float shiftDelay = moves.empty() ? 0.0f : 0.1f;
    if (shiftDelay != 0.0f) soundPlay("sound/move.ogg");
    after(static_cast<double>(shiftDelay) + 0.3, [this] { movedBlocks(); });
}

void GameScene::movedBlocks() {
    moveInProgress = false;
    movesLeft -= 1;
    movesLabel->setString(std::to_string(movesLeft));
    switch (rules::judgeMove(board(), catsFreed, catCount, movesLeft)) {
        case rules::MoveEnd::Cleared:
            gameClear();
            break;
        case rules::MoveEnd::MovesUsedUp:
            gameNotClear(2);
            break;
        case rules::MoveEnd::NoMoveLeft:
            gameNotClear(1);
            break;
        case rules::MoveEnd::Playing:
            break;
    }
}
