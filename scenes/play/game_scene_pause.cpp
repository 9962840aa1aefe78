// The pause menu over a level in play and its three ways: back to the game, the level afresh, give up.
#include "online/native_launcher.h"
#include "scenes/play/game_scene.h"
#include "state/common_item.h"
#include "state/navigation.h"
#include "state/sound_effect.h"

using porcamo::play::Phase;

void GameScene::togglePause() {
    if (phase_.is(Phase::Paused)) {
        pauseMenu_->close();
        porcamo::music::resume();
        // The touch that pressed the closing button also ends on the board: it must not eat a group there.
        touchTakenByButton_ = true;
        phase_.go(Phase::Ready);
        return;
    }
    if (!phase_.is(Phase::Ready)) return;
    pauseMenu_->open(CommonItem::sharedCommonItem()->imageLanguage());
    porcamo::music::pause();
    phase_.go(Phase::Paused);
}

// Also reached by the back key, which shares the button's guard: a second close must not open the menu.
void GameScene::backToGame() {
    if (!phase_.is(Phase::Paused)) return;
    soundPlay("sound/button1.ogg");
    togglePause();
}

void GameScene::retryFromPause() {
    if (!phase_.is(Phase::Paused)) return;
    soundPlay("sound/button1.ogg");
    restartLevel();
    togglePause();
}

void GameScene::giveUp() {
    if (!phase_.is(Phase::Paused)) return;
    soundPlay("sound/button1.ogg");
    porcamo::music::stop();
    HostBridge::NativeLauncher::disableRect();
    phase_.go(Phase::Leaving);
    if (!Navigation::toTitle()) phase_.go(Phase::Paused);
}
