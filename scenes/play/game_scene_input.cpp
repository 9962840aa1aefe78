// What reaches the play scene from the player: a touch on the board (hit test, then the move the rules play
// for it) or on the banner, the pause button and the back key. Each is an input of the table.
#include <memory>
#include <utility>

#include "scenes/play/game_scene.h"
#include "scenes/play/play_tags.h"

namespace rules = porcamo::rules;

void GameScene::onTouchesEnded(const std::vector<eng::Touch>& touches) {
    if (std::exchange(touchTakenByButton_, false)) return;
    for (const eng::Touch& touch : touches) {
        const eng::Vec2 point = convertToNodeSpace(touch.getLocation());
        // One move per event: the first touch that reaches the board decides it, so two groups touched in
        // the same event never start two moves over the same counters.
        if (act(Input::BoardTouch, InputArgs::at(point))) return;
        if (banner_.covers(point) && act(Input::BannerTouch)) return;
    }
}

void GameScene::tapBoard(const InputArgs& args) {
    hint_->dismiss();  // any tap ends a hint, and wins over one still being searched for
    if (const std::optional<rules::Cell> hit = boardView_->cellAt(args.point)) tapCell(*hit);
}

void GameScene::tapCell(const rules::Cell& cell) {
    hint_->dismiss();
    auto trace = std::make_shared<rules::MoveTrace>();
    if (play_.tap(cell.x, cell.y, trace.get())) playMove(trace);
}

bool GameScene::bannerTakesTaps() const { return banner_.shown() && !review_.shown(); }

void GameScene::touchBanner(const InputArgs&) {
    if (!bannerTakesTaps()) return;
    soundPlay("sound/button1.ogg");
    banner_.openLink();
}

void GameScene::tapPauseForBanner(const InputArgs&) {
    if (!bannerTakesTaps() || !getChildByTag(porcamo::play::kBannerTag)) return;
    soundPlay("sound/button1.ogg");
    banner_.openLink();
    // Where the banner lies over the button, the same touch also reaches the banner's own tap.
    touchTakenByButton_ = true;
}

// The back key stands for the pause button while playing and for back to game while paused; on the panels
// it leaves, as a phone's back does (both panels' way back is their title button), and over the review
// window it answers "later". The table says which.
void GameScene::onBackKey() { act(Input::BackKey); }
