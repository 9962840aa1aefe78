// The cat check after the first fall: cats in the bottom row hop off and walk away, kittens come up
// above the field, and a second fall closes the cells they left.
#include <algorithm>
#include <string>

#include "engine/armature/armature.h"
#include "engine/core/actions.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "scenes/play/game_scene.h"

namespace rules = porcamo::rules;

void GameScene::getCatAnimation() {
    const std::vector<int> columns = rules::catsInBottomRow(board());
    const int n = static_cast<int>(columns.size());
    if (n == 0) {
        catsFreedLabel->setString(std::to_string(catsFreed));
        blockMoveLeftAnimation();
        return;
    }
    float farthest = 0;
    for (int x : columns) farthest = std::max(farthest, getPosition(x, 0).x);
    const double walkTime = static_cast<double>(farthest) / 360;

    soundPlay("sound/nekoget.ogg");
    after(0.5, [this] { soundPlay("sound/tekoteko.ogg"); });

    std::vector<int> escaped;
    for (int k = 0; k < n; ++k) {
        const int x = columns[static_cast<size_t>(k)];
        const int tag = cellTag[x][0];
        escaped.push_back(tag);
        if (eng::Node* cat = getChildByTag(tag)) {
            const float px = cat->getPositionX();
            const eng::Size size = cat->getContentSize();
            const float groundY = bottomMargin + size.height / 2 + 10;
            auto* armature = dynamic_cast<eng::Armature*>(cat);
            // Off the board at once, so the cell's tag finds only what lands there next.
            cat->setTag(-1);
            cat->runAction(eng::sequence({
                eng::JumpTo::create(0.2, {px, groundY}, 20, 1),
                eng::DelayTime::create(0.3),
                eng::CallFunc::create([armature] {
                    if (armature) armature->getAnimation()->play("Aruku");
                }),
                eng::MoveTo::create(static_cast<double>(px) / 360, {-size.width / 2, groundY}),
                eng::RemoveSelf::create(),
            }));
        }
        // Kitten i sits in the row of freed cats: those freed before this batch, then k.
        const int index = catsFreed + k;
        // The move may end before the kitten is due; a retry in between starts a layout without it.
        after(1.5, [this, index, layout = layoutsMade] {
            if (layout == layoutsMade) putUpKitten(index);
        });
        cell[x][0] = rules::kEmpty;
        cellTag[x][0] = -1;
    }
    catsFreed += n;
    catsFreedLabel->setString(std::to_string(catsFreed));
    piecesLeft -= n;
    after(walkTime + 0.5, [this, escaped] { blockDownAnimation(escaped, 1); });
}

void GameScene::putUpKitten(int index) {
    auto kitten = eng::Armature::create("Nekodassyutu");
    kitten->getAnimation()->play("Nun");
    kitten->setAnchorPoint({0.5f, 0.0f});
    kitten->setPosition(165 + 55.0f * static_cast<float>(index), fieldTop() - 8);
    addChild(kitten, 5, 750 + index);
    std::weak_ptr<eng::Armature> ref = kitten;
    after(0.25, [ref] {
        if (auto k = ref.lock()) k->getAnimation()->play("Nunnormal");
    });
}
