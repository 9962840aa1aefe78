// The result panels the build puts off screen (clear panel, review window, not-cleared notice): each stands
// exactly one screen width or height from its place, so showing it is a single move by that distance.
#include <string>

#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "scenes/play/game_scene.h"
#include "scenes/play/game_scene_button.h"
#include "scenes/shared/save_notice.h"
#include "state/common_item.h"

using porcamo::play::addButton;

// Read afresh on each call, so the layout follows bannerEnabled. With h = 960 it gives 460 / 2 +
// 390 = 620 when the flag is set and 570 / 2 + 390 = 675 when it is not: the plate stands 55 lower
// with it.
float GameScene::clearPlateY() const {
    const float h = visibleSize.height;
    return bannerEnabled ? (h - 110 - 390) / 2 + 390 : (h - 390) / 2 + 390;
}

// Creates the nodes and leaves their placing to resetClearPanel. The members are plain pointers to
// children of the scene, so a child must not be removed while its member is still in use.
void GameScene::buildClearPanel() {
    const float w = visibleSize.width;

    auto back = eng::Sprite::create("back/StageClear/Back_Stageclear.png");
    back->setAnchorPoint({0.5f, 0.0f});
    clearBack = back.get();
    addChild(back, 15);

    auto plate = eng::Sprite::create("back/StageClear/Scoreback.png");
    scoreBack = plate.get();
    addChild(plate, 16);
    // Just under the plate, sliding in with it: the stars on show may not survive a relaunch.
    porcamo::addSaveNotice(*plate, {plate->getContentSize().width / 2, -20}, 1);

    auto levelText = eng::Label::createWithTTF(std::to_string(level), "Font/nikumaru.otf", 32);
    levelText->setTextColor({119, 92, 47});
    clearLevelLabel = levelText.get();
    addChild(levelText, 17);

    for (int k = 0; k < 3; ++k) {
        auto slot = eng::Sprite::create("back/StageClear/Star0.png");
        starSlot[k] = slot.get();
        addChild(slot, 17);
    }

    auto endItem = eng::MenuItem::create("back/StageClear/Button_Stop.png", "back/StageClear/Button_Stop_Push.png",
                                         [this](eng::Node* sender) { tapEnd(sender); });
    clearEndItem = endItem.get();
    clearEndMenu = addButton(this, endItem, 120);

    auto shareItem =
        eng::MenuItem::create("back/StageClear/Button_twitter.png", "back/StageClear/Button_twitter_Push.png",
                              [this](eng::Node* sender) { tapTwetter(sender); });
    clearShareItem = shareItem.get();
    clearShareMenu = addButton(this, shareItem, 120);

    auto nextItem = eng::MenuItem::create("back/StageClear/Button_Next.png", "back/StageClear/Button_Next_Push.png",
                                          [this](eng::Node* sender) { tapNextStage(sender); });
    clearNextItem = nextItem.get();
    clearNextMenu = addButton(this, nextItem, 120);

    // Has to follow the creation of all the nodes above, whose pointers it uses, and precede the
    // marks below, which take their places from the slots.
    resetClearPanel();
    // The earned stars wait hidden where the slots come to rest.
    for (int k = 0; k < 3; ++k) {
        auto mark = eng::Sprite::create("back/StageClear/Star1.png");
        // Taking w off undoes the slots' offset: with w = 640, slot 0 waits at x = 870 and its
        // mark at 230. On the way to the next level the marks are hidden where they stand, not
        // slid out.
        mark->setPosition(starSlot[k]->getPositionX() - w, starSlot[k]->getPositionY());
        mark->setVisible(false);
        starMark[k] = mark.get();
        addChild(mark, 18);
    }
}

// Serves the build and also tapNextStage, once the panel has slid out, so that the next clear
// starts from the same places.
void GameScene::resetClearPanel() {
    const float w = visibleSize.width;
    const float c = clearPlateY();
    clearBack->setPosition(w / 2 + w, 0);
    scoreBack->setPosition(w / 2 + w, c);
    clearLevelLabel->setPosition(w + 315, c + 91);
    // With w = 640 the slots come to rest at 230, 320 and 410, evenly about the centre.
    for (int k = 0; k < 3; ++k) starSlot[k]->setPosition(w / 2 - 90 + 90.0f * static_cast<float>(k) + w, c + 31);
    clearEndItem->setPosition(w / 2 - 120 + w, c - 66);
    clearShareItem->setPosition(w / 2 + w, c - 66);
    clearNextItem->setPosition(w / 2 + 120 + w, c - 66);
    // The slide out moves the menus, while the offsets above belong to the items. A shift left on
    // a menu would add to its item's place, so the menus return to the origin.
    for (eng::Menu* menu : {clearEndMenu, clearShareMenu, clearNextMenu}) menu->setPosition(0, 0);
}

void GameScene::buildReviewWindow() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    auto window = eng::Sprite::create("back/Review/Review_Window.png");
    window->setPosition(w / 2 + w, h / 2);
    reviewWindow = window.get();
    addChild(window, 130);
    // Both buttons are anchored at their bottom edge, so this is where that edge goes. With h =
    // 960 and a window 300 high it is 480 - 150 + 30 = 360.
    const float buttonY = window->getPositionY() - window->getContentSize().height / 2 + 30;

    auto later = eng::MenuItem::create("back/Review/Review_Kondo.png", "back/Review/Review_Kondo_Push.png",
                                       [this](eng::Node* sender) { tapReviewAfter(sender); });
    later->setAnchorPoint({0.5f, 0.0f});
    // Half the picture's width plus 15 keeps the inner edge 15 from the centre for a picture of
    // any width; the other button mirrors it, which leaves a gap of 30.
    later->setPosition(w / 2 - 15 - later->getContentSize().width / 2 + w, buttonY);
    reviewLaterItem = later.get();
    reviewLaterMenu = addButton(this, later, 130);

    auto now = eng::MenuItem::create("back/Review/Review_Neko.png", "back/Review/Review_neko_Push.png",
                                     [this](eng::Node* sender) { tapReview(sender); });
    now->setAnchorPoint({0.5f, 0.0f});
    now->setPosition(w / 2 + 15 + now->getContentSize().width / 2 + w, buttonY);
    reviewNowItem = now.get();
    reviewNowMenu = addButton(this, now, 130);
}

// The mask is already in place and starts fully transparent, while the notice and its buttons wait
// one height above. Z-orders 90, 100 and 110 keep the mask under the notice and the buttons over
// it.
void GameScene::buildNotClearPanel() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    // Part of the button picture names: a value of 2 asks for retry2.png and retry_p2.png.
    const std::string lang = std::to_string(CommonItem::sharedCommonItem()->imageLanguage());

    auto mask = eng::Sprite::create("back/BG_Mask.png");
    mask->setPosition(w / 2, h / 2);
    mask->setOpacity(0);
    failMask = mask.get();
    addChild(mask, 90);

    auto notice = eng::Sprite::create("back/StageClear/Notcleared01.png");
    notice->setPosition(w / 2, h / 2 + h);
    failSprite = notice.get();
    addChild(notice, 100);

    auto retry =
        eng::MenuItem::create("back/StageClear/retry" + lang + ".png", "back/StageClear/retry_p" + lang + ".png",
                              [this](eng::Node* sender) { tapNGRetry(sender); });
    retry->setPosition(w / 2 + 105, h / 2 + h - 70);
    failRetryItem = retry.get();
    failRetryMenu = addButton(this, retry, 110);

    auto title =
        eng::MenuItem::create("back/StageClear/gotitle" + lang + ".png", "back/StageClear/gotitle_p" + lang + ".png",
                              [this](eng::Node* sender) { tapNGTitle(sender); });
    title->setPosition(w / 2 - 105, h / 2 + h - 70);
    failTitleItem = title.get();
    failTitleMenu = addButton(this, title, 110);
}
