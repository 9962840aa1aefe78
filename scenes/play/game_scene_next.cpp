// The ways on from a finished or paused level: the next level in this scene (or level selection when its
// page asks for more stars), the same level again, and back to the title.
#include <string>

#include "engine/core/actions.h"
#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "engine/services/audio.h"
#include "levels/level_data.h"
#include "online/native_launcher.h"
#include "scenes/play/game_scene.h"
#include "scenes/play/play_tags.h"
#include "state/common_item.h"
#include "state/navigation.h"
#include "state/progress.h"

namespace {

using HostBridge::NativeLauncher;
using porcamo::play::Phase;

constexpr double kPanelOutTime = 0.8;

void stopMusic() {
    if (CommonItem::sharedCommonItem()->soundOff == 0) eng::AudioEngine::getInstance()->stopBackgroundMusic();
}

// The star total that moving on to this level asks for: only the first level of a page has a gate.
int starsToMoveOnTo(int level) {
    const bool firstOfPage = (level - 1) % Progress::kLevelsPerPage == 0;
    return firstOfPage ? Progress::starsForPage(Progress::pageOf(level)) : 0;
}

}  // namespace

void GameScene::tapNextStage(eng::Node*) {
    if (!phase_.is(Phase::Cleared) || reviewShown()) return;
    if (level >= Progress::kLevels) return;  // the last level has no next button
    soundPlay("sound/button1.ogg");
    soundPlay("sound/open.ogg");
    NativeLauncher::visibleBanner();
    NativeLauncher::disableRect();
    if (getChildByTag(porcamo::play::kBannerTag)) {
        removeChildByTag(porcamo::play::kBannerTag);
        bannerShown_ = false;
    }

    level += 1;
    if (totalStars < starsToMoveOnTo(level)) {
        stopMusic();
        // Late banner replies must not reach a scene on its way out.
        phase_.go(Phase::Leaving);
        // Level selection shows the player the page's lock; should it fail to build, the title.
        if (Navigation::toSelectLevel() || Navigation::toTitle()) return;
        // Neither could be built (logged): stay on the panel, as it was.
        level -= 1;
        phase_.go(Phase::Cleared);
        return;
    }

    phase_.go(Phase::Advancing);

    levelLabel->setString(std::to_string(level));
    restartLevel();

    const float w = visibleSize.width;
    clearBack->runAction(eng::sequence({
        eng::EaseExponentialInOut::create(eng::MoveBy::create(kPanelOutTime, {w, 0})),
        eng::CallFunc::create([this] {
            NativeLauncher::disableRect();
            clearLevelLabel->setString(std::to_string(level));
            phase_.go(Phase::Ready);
        }),
    }));
    eng::Node* const panel[] = {clearEndMenu,    clearNextMenu, clearShareMenu, scoreBack,
                                clearLevelLabel, starSlot[0],   starSlot[1],    starSlot[2]};
    for (eng::Node* node : panel)
        node->runAction(eng::EaseExponentialInOut::create(eng::MoveBy::create(kPanelOutTime, {w, 0})));
    for (eng::Sprite* mark : starMark) mark->setVisible(false);
    after(kPanelOutTime, [this] { resetClearPanel(); });

    if (CommonItem::sharedCommonItem()->soundOff == 0) {
        eng::AudioEngine* audio = eng::AudioEngine::getInstance();
        audio->stopBackgroundMusic();
        audio->playBackgroundMusic("sound/game.ogg", true);
    }
    if (bannerEnabled) bannerFetcher.fetch(visibleSize);
}

void GameScene::restartLevel() {
    startLevel(porcamo::rules::boardFromLayout(porcamo::levels::layout(level - 1)),
               porcamo::levels::moveLimit(level - 1));
}

void GameScene::tapEnd(eng::Node*) {
    // Only on the panel at rest: while next is laying out the next level here (advancing), a second finger
    // on this button must not take that level away.
    if (!phase_.is(Phase::Cleared) || reviewShown()) return;
    soundPlay("sound/button1.ogg");
    NativeLauncher::visibleBanner();
    NativeLauncher::disableRect();
    stopMusic();
    phase_.go(Phase::Leaving);
    if (!Navigation::toTitle()) phase_.go(Phase::Cleared);
}

void GameScene::tapTitle(eng::Node*) {
    if (!phase_.is(Phase::Paused)) return;
    soundPlay("sound/button1.ogg");
    stopMusic();
    NativeLauncher::disableRect();
    phase_.go(Phase::Leaving);
    if (!Navigation::toTitle()) phase_.go(Phase::Paused);
}

void GameScene::tapRetry(eng::Node*) {
    if (!phase_.is(Phase::Paused)) return;
    soundPlay("sound/button1.ogg");
    restartLevel();
    stopTap();
}

// Also reached by the back key, which shares the button's guard: a second close must not open the menu.
void GameScene::tapBackGame(eng::Node*) {
    if (!phase_.is(Phase::Paused)) return;
    soundPlay("sound/button1.ogg");
    stopTap();
}
