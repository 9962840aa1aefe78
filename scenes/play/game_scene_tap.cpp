// A touch on the board: hit test, the group and its eater from the rules, and the eating with its flying
// copies, sounds and the timed start of the first fall.
#include <string>

#include "engine/armature/armature.h"
#include "engine/core/actions.h"
#include "scenes/play/game_scene.h"

namespace rules = porcamo::rules;

void GameScene::onTouchesEnded(const std::vector<eng::Touch>& touches) {
    if ((inputLocked && !bannerShown) || paused || moveInProgress) return;
    if (skipNextTouch) {
        skipNextTouch = false;
        return;
    }
    for (const eng::Touch& touch : touches) {
        const eng::Vec2 point = convertToNodeSpace(touch.getLocation());
        if (bannerShown) {
            eng::Node* banner = getChildByTag(kBannerTag);
            if (!reviewShown && banner && banner->getBoundingBox().containsPoint(point)) {
                soundPlay("sound/button1.ogg");
                openBannerLink();
                return;
            }
            continue;
        }
        // One move per event: the first touch that reaches the board decides it, so two groups touched in
        // the same event never start two moves over the same counters.
        tapBoard(point);
        return;
    }
}

// Returns whether a group was eaten.
bool GameScene::tapBoard(eng::Vec2 point) {
    int hitX = -1;
    int hitY = -1;
    // Where boxes overlap the later cell (greater column, then greater row) wins.
    for (int x = 0; x < 9; ++x) {
        for (int y = 0; y < 9; ++y) {
            eng::Node* piece = getChildByTag(getTag(x, y));
            if (piece && piece->getBoundingBox().containsPoint(point)) {
                hitX = x;
                hitY = y;
            }
        }
    }
    if (hitX < 0) return false;
    const int code = cell[hitX][hitY];
    const std::optional<rules::Eat> eat = rules::findEat(board(), hitX, hitY);
    if (!eat) return false;
    eatGroup(*eat, code);
    return true;
}

void GameScene::eatGroup(const rules::Eat& eat, int code) {
    moveInProgress = true;
    std::weak_ptr<eng::Armature> cat;
    if (eng::Node* node = getChildByTag(getTag(eat.eater.x, eat.eater.y)))
        cat = std::dynamic_pointer_cast<eng::Armature>(node->shared_from_this());
    const eng::Vec2 catPoint = getPosition(eat.eater.x, eat.eater.y);
    const std::string name = "sushi" + std::to_string(code);

    float delay = 0.2f;
    std::vector<int> tags;
    for (const rules::Cell& c : eat.group) {
        if (eng::Node* piece = getChildByTag(c.tag())) {
            piece->runAction(eng::RemoveSelf::create());
            piece->setTag(-1);
        }
        cell[c.x][c.y] = rules::kEmpty;
        cellTag[c.x][c.y] = -1;
        tags.push_back(c.tag());

        auto copy = eng::Armature::create(name);
        copy->getAnimation()->play(name);
        copy->setPosition(getPosition(c.x, c.y));
        addChild(copy, 9);
        copy->runAction(eng::sequence({
            eng::DelayTime::create(static_cast<double>(delay)),
            eng::spawn({eng::MoveTo::create(0.1, {catPoint.x, catPoint.y + 5}), eng::RotateBy::create(0.1, 1440)}),
            eng::CallFunc::create([this] { soundPlay("sound/eat.ogg"); }),
            eng::RemoveSelf::create(),
        }));
        delay = static_cast<float>(static_cast<double>(delay) + 0.06);
    }
    soundPlay("sound/del.ogg");

    auto playOnCat = [cat](const char* movement) {
        return [cat, movement] {
            if (auto c = cat.lock()) c->getAnimation()->play(movement);
        };
    };
    after(0.3, playOnCat("Mogu"));
    // The swallow and the fall start when the last copy reaches the cat.
    const float d = static_cast<float>(static_cast<double>(delay) - 0.06 + 0.1);
    runAction(eng::sequence({eng::DelayTime::create(static_cast<double>(d)), eng::CallFunc::create(playOnCat("Gokun")),
                             eng::DelayTime::create(0.46), eng::CallFunc::create(playOnCat("Normal"))}));
    after(static_cast<double>(d), [this, tags] { blockDownAnimation(tags, 0); });
    piecesLeft -= static_cast<int>(eat.group.size());
}
