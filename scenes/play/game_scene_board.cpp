// The board's coordinates and the bridge between the scene's cell array and the board rules.
#include "scenes/play/game_scene.h"

#include "engine/render/sprite.h"

namespace rules = porcamo::rules;

eng::Vec2 GameScene::getPosition(int x, int y) const {
    const double px = (x + 0.5) * 46 + 33;
    const double py = (y + 0.5) * 46 + static_cast<double>(bottomMargin) + 33;
    return {static_cast<float>(px), static_cast<float>(py)};
}

float GameScene::fieldTop() const { return fieldSprite->getPositionY() + fieldSprite->getContentSize().height; }

rules::Board GameScene::board() const {
    rules::Board b;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) b.at(x, y) = cell[x][y];
    return b;
}

// Cell codes and tags follow the rules' board; a piece's tag is always the tag of the cell it stands in.
void GameScene::setBoard(const rules::Board& b) {
    for (int x = 0; x < 9; ++x) {
        for (int y = 0; y < 9; ++y) {
            cell[x][y] = b.at(x, y);
            cellTag[x][y] = cell[x][y] == rules::kEmpty ? -1 : getTag(x, y);
        }
    }
}

bool GameScene::chkDelBlocks() { return rules::chkDelBlocks(board()); }

bool GameScene::hasSameColorBlock(std::vector<int> tags, int tag) {
    for (int t : tags)
        if (t == tag) return true;
    return false;
}
