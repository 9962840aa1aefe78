// A level that can no longer be won: the darkening, the notice of why dropping in with its two buttons,
// and the ways out (the same level afresh, or the title).
#include <string>

#include "engine/core/actions.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "engine/services/audio.h"
#include "scenes/play/game_scene.h"
#include "state/common_item.h"
#include "state/navigation.h"

void GameScene::gameNotClear(int reason) {
    phase_.go(porcamo::play::Phase::NotClearing);
    soundPlay("sound/ng1.ogg");
    after(2.0, [this] { soundPlay("sound/ng2.ogg"); });
    CommonItem* ci = CommonItem::sharedCommonItem();
    if (ci->soundOff == 0) eng::AudioEngine::getInstance()->stopBackgroundMusic();

    failMask->setOpacity(0);
    failMask->runAction(eng::FadeIn::create(3.0));

    const float h = visibleSize.height;
    failSprite->setTexture("back/StageClear/Notcleared" + std::to_string(ci->imageLanguage()) + std::to_string(reason) +
                           ".png");
    failSprite->runAction(eng::sequence({
        eng::EaseBounceOut::create(eng::MoveBy::create(3.0, {0, -h})),
        eng::CallFunc::create([this] { phase_.go(porcamo::play::Phase::NotCleared); }),
    }));
    failRetryMenu->runAction(eng::EaseBounceOut::create(eng::MoveBy::create(3.0, {0, -h})));
    failTitleMenu->runAction(eng::EaseBounceOut::create(eng::MoveBy::create(3.0, {0, -h})));
}

// Both ways out leave the not-cleared phase at once: two fingers on both buttons in one event (or two events
// before the next frame) must not build two scenes, the later of which would replace the earlier with the game
// music started by a play scene that never shows.
void GameScene::tapNGRetry(eng::Node*) {
    if (!phase_.is(porcamo::play::Phase::NotCleared)) return;
    soundPlay("sound/button1.ogg");
    // Banner replies still in flight for this scene must not reach it (they ask the phase).
    phase_.go(porcamo::play::Phase::Leaving);
    Navigation::toLevel(level);
}

void GameScene::tapNGTitle(eng::Node*) {
    if (!phase_.is(porcamo::play::Phase::NotCleared)) return;
    soundPlay("sound/button1.ogg");
    phase_.go(porcamo::play::Phase::Leaving);
    Navigation::toTitle();
}
