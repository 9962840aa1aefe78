// PLACEHOLDER title scene: loads the sound setting as the real title does at its build, and its start
// button goes straight to the play scene of the current level (the level selection does not exist yet).
#include "menus/title_scene.h"

#include "app/common_item.h"
#include "app/navigation.h"
#include "engine/core/director.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "engine/services/audio.h"
#include "engine/services/store.h"

// Builds a one-button screen and hands over to play when the button is tapped. Building it also
// copies the stored sound setting into the shared CommonItem, where soundPlay looks it up before
// each effect. The tap goes through tapStart, which lets one tap through, plays the click and
// navigates to the level held in CommonItem.
std::shared_ptr<eng::Scene> TitleScene::createScene() { return eng::sceneWith(create()); }

std::shared_ptr<TitleScene> TitleScene::create() { return eng::createLayer<TitleScene>(); }

bool TitleScene::init() {
    if (!eng::Layer::init()) return false;
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    // A visible height of 640 or less gives no margin, 641 gives 75; background and button both
    // rise by it.
    const float bottomMargin = visible.height > 640.0f ? 75.0f : 0.0f;
    CommonItem* ci = CommonItem::sharedCommonItem();

    auto back = eng::Sprite::create("back/Title/Tback.png");
    back->setAnchorPoint({0.5f, 0.0f});
    back->setPosition(w / 2, bottomMargin);
    addChild(back, 1);

    const std::string index = std::to_string(ci->imageLanguage);
    auto start = eng::MenuItem::create("back/Title/Start" + index + ".png", "back/Title/Start_Push" + index + ".png",
                                       [this](eng::Node* sender) { tapStart(sender); });
    start->setPosition(w / 2, bottomMargin + 15.0f + start->getContentSize().height / 2);
    auto menu = eng::Menu::create({start});
    // With the menu at the origin, the item's position above counts in layer coordinates.
    menu->setPosition(0, 0);
    addChild(menu, 2);

    // With no stored value the 0 leaves sound on.
    ci->soundOff = eng::Store::getInstance()->getIntegerForKey("SOUNDFLG", 0);
    return true;
}

void TitleScene::tapStart(eng::Node*) {
    // Nothing here resets busy, so a second tap cannot start another navigation.
    if (busy) return;
    busy = true;
    soundPlay("sound/button1.ogg");
    Navigation::toLevel(CommonItem::sharedCommonItem()->level);
}

void TitleScene::soundPlay(std::string path) {
    if (CommonItem::sharedCommonItem()->soundOff != 0) return;
    eng::AudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}
