// The pause menu over a level in play: opened by the pause button or the back key, and its three ways: back
// to the game, the level afresh, give up.
#include "online/host_requests.h"
#include "scenes/play/game_scene.h"
#include "state/common_item.h"
#include "state/navigation.h"
#include "state/sound_effect.h"

void GameScene::openPause(const InputArgs&) {
    pauseMenu_->open(CommonItem::sharedCommonItem()->imageLanguage());
    porcamo::music::pause();
    phase_.go(Phase::Paused);
}

void GameScene::closePause() {
    pauseMenu_->close();
    porcamo::music::resume();
    touchTakenByButton_ = true;
    phase_.go(Phase::Ready);
}

void GameScene::tapPause(const InputArgs& args) {
    soundPlay("sound/button1.ogg");
    openPause(args);
}

void GameScene::backToGame(const InputArgs&) {
    soundPlay("sound/button1.ogg");
    closePause();
}

// The back key presses no button on the board, so the closing leaves the player's next touch alone.
void GameScene::backKeyToGame(const InputArgs& args) {
    backToGame(args);
    touchTakenByButton_ = false;
}

void GameScene::retryFromPause(const InputArgs&) {
    soundPlay("sound/button1.ogg");
    restartLevel();
    closePause();
}

void GameScene::giveUp(const InputArgs&) {
    soundPlay("sound/button1.ogg");
    porcamo::music::stop();
    HostBridge::HostRequests::disableRect();
    leaveFor(Navigation::prepareTitle());
}

void GameScene::closePauseForHint(const InputArgs&) {
    closePause();
    touchTakenByButton_ = false;  // no touch is on its way: the hint came frames after its button
}
