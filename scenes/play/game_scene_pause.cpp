// The pause menu over a level in play: every node of the scene frozen under a window with back to game,
// retry and give up. The phone's back key (Esc on the desktop) opens and closes it too.
#include <string>

#include "engine/core/director.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "engine/services/audio.h"
#include "online/native_launcher.h"
#include "scenes/play/game_scene.h"
#include "scenes/play/game_scene_button.h"
#include "scenes/play/play_tags.h"
#include "state/common_item.h"

namespace {

constexpr int kWindowTag = 6;

}  // namespace

using porcamo::play::addButton;
using porcamo::play::Phase;

void GameScene::tapStop(eng::Node*) {
    // After a clear the banner sits where the player looks: the button leads to its link.
    if (bannerShown_ && !reviewShown() && getChildByTag(porcamo::play::kBannerTag)) {
        soundPlay("sound/button1.ogg");
        openBannerLink();
        // Where the banner lies over the button, the same touch also reaches the banner's own tap.
        touchTakenByButton_ = true;
        return;
    }
    if (!phase_.is(Phase::Ready) && !phase_.is(Phase::Paused)) return;
    soundPlay("sound/button1.ogg");
    stopTap();
}

void GameScene::stopTap() {
    if (!phase_.is(Phase::Ready) && !phase_.is(Phase::Paused)) return;
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const bool soundOn = CommonItem::sharedCommonItem()->soundOff == 0;
    if (phase_.is(Phase::Paused)) {
        resume();
        for (const auto& child : getChildren()) child->resume();
        removeChildByTag(kWindowTag);
        for (eng::Menu* menu : {pauseBackMenu, pauseGiveUpMenu, pauseRetryMenu, pauseHintMenu})
            if (menu) removeChild(menu);
        pauseBackMenu = pauseGiveUpMenu = pauseRetryMenu = pauseHintMenu = nullptr;
        if (soundOn) eng::AudioEngine::getInstance()->resumeBackgroundMusic();
        // The touch that pressed the closing button also ends on the board: it must not eat a group there.
        touchTakenByButton_ = true;
        phase_.go(Phase::Ready);
        return;
    }

    for (const auto& child : getChildren()) child->pause();
    const std::string lang = std::to_string(CommonItem::sharedCommonItem()->imageLanguage());

    auto window = eng::Sprite::create("back/Window.png");
    window->setPosition(w / 2, h / 2);
    addChild(window, 12, kWindowTag);
    const eng::Size windowSize = window->getContentSize();

    auto back = eng::MenuItem::create("back/b_gback.png", "back/b_gback_p.png",
                                      [this](eng::Node* sender) { tapBackGame(sender); });
    back->setPosition(window->getPositionX() + windowSize.width / 2 - 40,
                      window->getPositionY() + windowSize.height / 2 - 40);
    pauseBackMenu = addButton(this, back, 13);

    // The hint sits in the window's other top corner, the back button's mirror.
    auto hint =
        eng::MenuItem::create("back/b_hint.png", "back/b_hint_p.png", [this](eng::Node* sender) { tapHint(sender); });
    hint->setPosition(window->getPositionX() - windowSize.width / 2 + 40,
                      window->getPositionY() + windowSize.height / 2 - 40);
    pauseHintMenu = addButton(this, hint, 13);

    auto retry = eng::MenuItem::create("back/Retry" + lang + ".png", "back/Retry_Push" + lang + ".png",
                                       [this](eng::Node* sender) { tapRetry(sender); });
    retry->setPosition(w / 2, h / 2 - retry->getContentSize().height / 2 - 15);
    pauseRetryMenu = addButton(this, retry, 13);

    auto giveUp = eng::MenuItem::create("back/Giveup" + lang + ".png", "back/Giveup_Push" + lang + ".png",
                                        [this](eng::Node* sender) { tapTitle(sender); });
    giveUp->setPosition(w / 2, h / 2 + giveUp->getContentSize().height / 2 + 15);
    pauseGiveUpMenu = addButton(this, giveUp, 14);

    if (soundOn) eng::AudioEngine::getInstance()->pauseBackgroundMusic();
    phase_.go(Phase::Paused);
}

// The back key stands for the pause button while playing and for back to game while paused. It presses no
// button on the board, so the closing leaves the player's next touch alone.
void GameScene::onBackKey() {
    if (phase_.is(Phase::Paused)) {
        tapBackGame(nullptr);
        touchTakenByButton_ = false;
        return;
    }
    if (!phase_.is(Phase::Ready)) return;
    soundPlay("sound/button1.ogg");
    stopTap();
}
