// What reaches the play scene from the player: a touch on the board (hit test, then the move the rules play
// for it) or on the banner, the pause button and the back key. Each asks the phase first.
#include <memory>
#include <utility>

#include "scenes/play/game_scene.h"
#include "scenes/play/play_tags.h"

namespace rules = porcamo::rules;
using porcamo::play::Phase;

void GameScene::onTouchesEnded(const std::vector<eng::Touch>& touches) {
    if (std::exchange(touchTakenByButton_, false)) return;
    const bool bannerUp =
        banner_.shown() && (phase_.is(Phase::Clearing) || phase_.is(Phase::Cleared) || phase_.is(Phase::Sharing));
    if (!bannerUp && !phase_.is(Phase::Ready)) return;
    for (const eng::Touch& touch : touches) {
        const eng::Vec2 point = convertToNodeSpace(touch.getLocation());
        if (bannerUp) {
            if (!review_.shown() && banner_.covers(point)) {
                soundPlay("sound/button1.ogg");
                banner_.openLink();
                return;
            }
            continue;
        }
        // One move per event: the first touch that reaches the board decides it, so two groups touched in
        // the same event never start two moves over the same counters.
        tapBoard(point);
        return;
    }
}

bool GameScene::tapBoard(eng::Vec2 point) {
    hint_->dismiss();  // any tap ends a hint, and wins over one still being searched for
    const std::optional<rules::Cell> hit = boardView_->cellAt(point);
    return hit && tapCell(*hit);
}

bool GameScene::tapCell(const rules::Cell& cell) {
    hint_->dismiss();
    auto trace = std::make_shared<rules::MoveTrace>();
    if (!play_.tap(cell.x, cell.y, trace.get())) return false;
    playMove(trace);
    return true;
}

void GameScene::tapPause() {
    // After a clear the banner sits where the player looks: the button leads to its link.
    if (banner_.shown() && !review_.shown() && getChildByTag(porcamo::play::kBannerTag)) {
        soundPlay("sound/button1.ogg");
        banner_.openLink();
        // Where the banner lies over the button, the same touch also reaches the banner's own tap.
        touchTakenByButton_ = true;
        return;
    }
    if (!phase_.is(Phase::Ready) && !phase_.is(Phase::Paused)) return;
    soundPlay("sound/button1.ogg");
    togglePause();
}

// The back key stands for the pause button while playing and for back to game while paused (on the panels,
// see panelBackKey). It presses no button on the board, so the closing leaves the player's next touch alone.
void GameScene::onBackKey() {
    if (panelBackKey()) return;
    if (phase_.is(Phase::Paused)) {
        backToGame();
        touchTakenByButton_ = false;
        return;
    }
    if (!phase_.is(Phase::Ready)) return;
    soundPlay("sound/button1.ogg");
    togglePause();
}
