// The clear panel's nodes, its places and its movements.
#include "scenes/play/clear_panel.h"

#include <string>

#include "engine/core/actions.h"
#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "scenes/play/play_nodes.h"
#include "scenes/play/play_tags.h"
#include "scenes/shared/save_notice.h"
#include "state/sound_effect.h"

namespace porcamo::play {

// Creates the nodes, lets `reset` place them off screen, then adds the earned stars, which need
// the slots' positions. The scene owns the nodes and `nodes_` only points at them, so the other
// methods need this call first.
void ClearPanel::build(eng::Node& scene, eng::Size visible, bool bannerRoom, int level, Taps taps) {
    scene_ = &scene;
    visible_ = visible;
    const float w = visible.width;
    const float h = visible.height;
    // Centres a block 390 high and takes its upper edge, after setting 110 aside for the banner.
    // With a height of 800 that is 595 without the banner and 540 with it.
    plateY_ = bannerRoom ? (h - 110 - 390) / 2 + 390 : (h - 390) / 2 + 390;

    auto back = eng::Sprite::create("back/StageClear/Back_Stageclear.png");
    back->setAnchorPoint({0.5f, 0.0f});
    nodes_.back = back.get();
    scene.addChild(back, z::kClearBack);

    auto plate = eng::Sprite::create("back/StageClear/Scoreback.png");
    nodes_.plate = plate.get();
    scene.addChild(plate, z::kClearPlate);
    // Just under the plate, sliding in with it: the stars on show may not survive a relaunch.
    porcamo::addSaveNotice(*plate, {plate->getContentSize().width / 2, -20}, 1);

    auto levelText = eng::Label::createWithTTF(std::to_string(level), "Font/nikumaru.otf", 32);
    levelText->setTextColor({119, 92, 47});
    nodes_.level = levelText.get();
    scene.addChild(levelText, z::kClearLabels);

    // A reference to the pointer, so that the assignment fills the array itself.
    for (eng::Sprite*& slot : nodes_.slots) {
        auto sprite = eng::Sprite::create("back/StageClear/Star0.png");
        slot = sprite.get();
        scene.addChild(sprite, z::kClearLabels);
    }

    // Each of the three taps must be set: calling an empty std::function throws.
    auto endItem = eng::MenuItem::create("back/StageClear/Button_Stop.png", "back/StageClear/Button_Stop_Push.png",
                                         [tap = std::move(taps.end)](eng::Node*) { tap(); });
    nodes_.endItem = endItem.get();
    nodes_.endMenu = addButton(scene, endItem, z::kClearButtons);

    auto shareItem =
        eng::MenuItem::create("back/StageClear/Button_twitter.png", "back/StageClear/Button_twitter_Push.png",
                              [tap = std::move(taps.share)](eng::Node*) { tap(); });
    nodes_.shareItem = shareItem.get();
    nodes_.shareMenu = addButton(scene, shareItem, z::kClearButtons);

    auto nextItem = eng::MenuItem::create("back/StageClear/Button_Next.png", "back/StageClear/Button_Next_Push.png",
                                          [tap = std::move(taps.next)](eng::Node*) { tap(); });
    nodes_.nextItem = nextItem.get();
    nodes_.nextMenu = addButton(scene, nextItem, z::kClearButtons);

    // Must come before the stars below, which read the slots' positions.
    reset();
    // The earned stars wait hidden where the slots come to rest.
    for (std::size_t k = 0; k < nodes_.marks.size(); ++k) {
        auto mark = eng::Sprite::create("back/StageClear/Star1.png");
        // Taking off the width gives the slot's place after the slide. With a width of 480, slot 0
        // waits at 630 and its star stands at 150. The stars never slide; they are only shown and
        // hidden.
        mark->setPosition(nodes_.slots[k]->getPositionX() - w, nodes_.slots[k]->getPositionY());
        mark->setVisible(false);
        nodes_.marks[k] = mark.get();
        scene.addChild(mark, z::kClearStars);
    }
}

void ClearPanel::reset() {
    const float w = visible_.width;
    const float c = plateY_;
    nodes_.back->setPosition(w / 2 + w, 0);
    nodes_.plate->setPosition(w / 2 + w, c);
    nodes_.level->setPosition(w + 315, c + 91);
    for (std::size_t k = 0; k < nodes_.slots.size(); ++k)
        nodes_.slots[k]->setPosition(w / 2 - 90 + 90.0f * static_cast<float>(k) + w, c + 31);
    nodes_.endItem->setPosition(w / 2 - 120 + w, c - 66);
    nodes_.shareItem->setPosition(w / 2 + w, c - 66);
    nodes_.nextItem->setPosition(w / 2 + 120 + w, c - 66);
    // The slides move the menus while the items keep their own positions, so the menus go back to
    // zero for the items' places to hold again.
    for (eng::Menu* menu : {nodes_.endMenu, nodes_.shareMenu, nodes_.nextMenu}) menu->setPosition(0, 0);
}

// Without a next level, the next button's menu is left where it is, one width off screen.
void ClearPanel::slideIn(bool withNext) {
    const float w = visible_.width;
    eng::Node* const nodes[] = {nodes_.back,  nodes_.shareMenu, nodes_.endMenu,  nodes_.plate,
                                nodes_.level, nodes_.slots[0],  nodes_.slots[1], nodes_.slots[2]};
    for (eng::Node* node : nodes) slideInFromTheRight(*node, w);
    if (withNext) slideInFromTheRight(*nodes_.nextMenu, w);
}

// The stars start at 0.3, 0.5 and 0.7 s. The first spins without a check, so `stars` must be 1 to
// 3.
void ClearPanel::spinStars(int stars) {
    after(*scene_, 0.3, [this, stars] {
        spinStar(0);
        if (stars >= 2) after(*scene_, 0.2, [this] { spinStar(1); });
        if (stars == 3) after(*scene_, 0.4, [this] { spinStar(2); });
    });
}

// Zero shows none and more than three shows three. It only turns stars on; `slideOut` hides them.
void ClearPanel::showStars(int stars) {
    for (int k = 0; k < stars && k < 3; ++k) nodes_.marks[static_cast<std::size_t>(k)]->setVisible(true);
}

// The star shrinks from ten times its size while making five turns in 0.2 s, and its sound comes
// as it lands.
void ClearPanel::spinStar(int index) {
    eng::Sprite* mark = nodes_.marks[static_cast<std::size_t>(index)];
    mark->setScale(10);
    // From no turn, so a star of the next clear in this scene spins as well (it ended at 1800 degrees).
    mark->setRotation(0);
    mark->setVisible(true);
    mark->runAction(eng::sequence({
        eng::spawn({eng::ScaleTo::create(0.2, 1.0f), eng::RotateTo::create(0.2, 1800)}),
        eng::CallFunc::create([] { playSoundEffect("sound/star.ogg"); }),
    }));
}

// `gone` hangs on the backing's own slide, while the reset is timed on the scene.
void ClearPanel::slideOut(std::function<void()> gone) {
    const float w = visible_.width;
    nodes_.back->runAction(eng::sequence({slideOutToTheRight(w), eng::CallFunc::create(std::move(gone))}));
    eng::Node* const nodes[] = {nodes_.endMenu, nodes_.nextMenu, nodes_.shareMenu, nodes_.plate,
                                nodes_.level,   nodes_.slots[0], nodes_.slots[1],  nodes_.slots[2]};
    for (eng::Node* node : nodes) node->runAction(slideOutToTheRight(w));
    // The stars do not slide with the panel, so they are hidden at once; otherwise they would stay
    // behind on the screen.
    for (eng::Sprite* mark : nodes_.marks) mark->setVisible(false);
    // The reset waits until the slide is over, as placing the nodes earlier would clash with their
    // moves. It also brings back the next button's menu, which slides out even if it never came
    // in.
    after(*scene_, kPanelOutTime, [this] { reset(); });
}

// Only the text changes, so the same panel serves the next level without another build.
void ClearPanel::setLevel(int level) { nodes_.level->setString(std::to_string(level)); }

}  // namespace porcamo::play
