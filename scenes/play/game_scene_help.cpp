// The how-to-play overlay of a first play: opened by the build over a locked board, closed for good by the close
// button. The overlay itself is shared with the title.
#include "scenes/play/game_scene.h"
#include "state/progress.h"

void GameScene::tapBack(eng::Node*) {
    if (buttonLocked) return;
    buttonLocked = true;
    if (turnHelpPage(-1)) soundPlay("sound/button1.ogg");
    buttonLocked = false;
}

void GameScene::tapNext(eng::Node*) {
    if (buttonLocked) return;
    buttonLocked = true;
    if (turnHelpPage(+1)) soundPlay("sound/button1.ogg");
    buttonLocked = false;
}

void GameScene::tapClose(eng::Node*) {
    if (buttonLocked) return;
    buttonLocked = true;
    soundPlay("sound/button1.ogg");
    hideHelpOverlay();
    Progress::setHowToPlaySeen();
    inputLocked = false;
    buttonLocked = false;
}
