// A level that can no longer be won: the not-cleared notice with its sounds, and its ways out (the same
// level afresh, or the title).
#include "scenes/play/game_scene.h"
#include "state/navigation.h"
#include "state/sound_effect.h"

using porcamo::play::Phase;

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
// was, its buttons live again.
void GameScene::retryAfterLoss() {
    if (!phase_.is(Phase::NotCleared)) return;
    soundPlay("sound/button1.ogg");
    // Banner replies still in flight for this scene must not reach it (they ask the phase).
    phase_.go(Phase::Leaving);
    if (!Navigation::toLevel(level_)) phase_.go(Phase::NotCleared);
}

void GameScene::titleAfterLoss() {
    if (!phase_.is(Phase::NotCleared)) return;
    soundPlay("sound/button1.ogg");
    phase_.go(Phase::Leaving);
    if (!Navigation::toTitle()) phase_.go(Phase::NotCleared);
}
