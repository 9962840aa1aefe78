// A level that can no longer be won: the not-cleared notice with its sounds, and its ways out (the same
// level afresh, or the title).
#include "engine/render/menu_focus.h"
#include "scenes/play/game_scene.h"
#include "state/navigation.h"
#include "state/sound_effect.h"

void GameScene::gameNotClear(int reason) {
    phase_.go(Phase::NotClearing);
    soundPlay("sound/ng1.ogg");
    after(2.0, [this] { soundPlay("sound/ng2.ogg"); });
    porcamo::music::stop();
    notClearPanel_.show(reason, [this] { phase_.go(Phase::NotCleared); });
}

// Both ways out leave the not-cleared phase at once: two fingers on both buttons in one event (or two events
// before the next frame) must not build two scenes, the later of which would replace the earlier with the game
// music started by a play scene that never shows. A scene that cannot be built (logged) leaves the panel as it
// was, its buttons live.
void GameScene::retryAfterLoss(const InputArgs&) {
    soundPlay("sound/button1.ogg");
    leaveFor(Navigation::prepareLevel(level_));
}

void GameScene::titleAfterLoss(const InputArgs&) {
    soundPlay("sound/button1.ogg");
    leaveFor(Navigation::prepareTitle());
}

void GameScene::lossPanelKey(const InputArgs& args) {
    eng::MenuItem* retry = notClearPanel_.nodes().retryItem;
    eng::MenuFocus::instance().focus(retry);
    if (args.press) retry->activate();
}
