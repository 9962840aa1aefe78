// A touch on the board: the hit test, and the move the rules play for it, handed to the move's timeline.
#include <memory>
#include <utility>

#include "scenes/play/game_scene.h"
#include "scenes/play/play_tags.h"

namespace rules = porcamo::rules;

void GameScene::onTouchesEnded(const std::vector<eng::Touch>& touches) {
    using porcamo::play::Phase;
    if (std::exchange(touchTakenByButton_, false)) return;
    const bool onBanner =
        bannerShown_ && (phase_.is(Phase::Clearing) || phase_.is(Phase::Cleared) || phase_.is(Phase::Sharing));
    if (!onBanner && !phase_.is(Phase::Ready)) return;
    for (const eng::Touch& touch : touches) {
        const eng::Vec2 point = convertToNodeSpace(touch.getLocation());
        if (onBanner) {
            eng::Node* banner = getChildByTag(porcamo::play::kBannerTag);
            if (!reviewShown() && banner && banner->getBoundingBox().containsPoint(point)) {
                soundPlay("sound/button1.ogg");
                openBannerLink();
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

// Returns whether a group was eaten.
bool GameScene::tapBoard(eng::Vec2 point) {
    hint_->dismiss();  // any tap ends a hint, and wins over one still being searched for
    const std::optional<rules::Cell> hit = boardView_->cellAt(point);
    return hit && tapCell(*hit);
}

bool GameScene::tapCell(const rules::Cell& cell) {
    hint_->dismiss();
    const int code = play_.board.at(cell.x, cell.y);
    auto trace = std::make_shared<rules::MoveTrace>();
    if (!play_.tap(cell.x, cell.y, trace.get())) return false;
    playMove(trace, code);
    return true;
}
