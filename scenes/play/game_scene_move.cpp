// The timeline of a move the rules have already played: the eat, the first fall, each cat check (the escape
// with its kittens, the fall over the cells the cats left, the shift), then the verdict. Each step starts
// when the one before it has ended on screen; a fall ends when its last piece has landed.
#include <numeric>
#include <string>

#include "scenes/play/game_scene.h"

namespace rules = porcamo::rules;

namespace {

using Trace = std::shared_ptr<const rules::MoveTrace>;

int escapedIn(const rules::CatCheck& check) { return static_cast<int>(check.escapedColumns.size()); }

}  // namespace

void GameScene::playMove(const Trace& trace, int code) {
    phase_.go(porcamo::play::Phase::Moving);
    // The rules have counted the whole move already; the kittens and the label count from before it.
    const int freedBefore =
        std::accumulate(trace->checks.begin(), trace->checks.end(), play_.catsFreed,
                        [](int freed, const rules::CatCheck& check) { return freed - escapedIn(check); });
    const double arrival = boardView_->eat(trace->eat, code);
    after(arrival, [this, trace, freedBefore] {
        fallThen(trace->firstFall, [this, trace, freedBefore] { checkCats(trace, 0, freedBefore); });
    });
}

void GameScene::fallThen(const std::vector<rules::FallMove>& moves, std::function<void()> next) {
    if (!boardView_->fall(moves)) {
        whenBoardAtRest_ = std::move(next);
        return;
    }
    after(0.1, [this, next = std::move(next)] {
        soundPlay("sound/drop.ogg");
        whenBoardAtRest_ = next;
    });
}

void GameScene::checkCats(const Trace& trace, std::size_t index, int freedBefore) {
    const rules::CatCheck& check = trace->checks[index];
    const int freed = freedBefore + escapedIn(check);
    hud_.setCatsFreed(freed);
    if (check.escapedColumns.empty()) {
        shiftThen(trace, index, freed);
        return;
    }
    soundPlay("sound/nekoget.ogg");
    after(0.5, [this] { soundPlay("sound/tekoteko.ogg"); });
    // Kitten i sits in the row of freed cats: those freed before this check, then the check's own.
    const double walk = boardView_->escape(check.escapedColumns, freedBefore);
    after(walk + 0.5, [this, trace, index, freed] {
        fallThen(trace->checks[index].fall, [this, trace, index, freed] { shiftThen(trace, index, freed); });
    });
}

void GameScene::shiftThen(const Trace& trace, std::size_t index, int freedBefore) {
    const bool moved = boardView_->shift(trace->checks[index].shift);
    if (moved) soundPlay("sound/move.ogg");
    // The shift's 0.1 s is kept in single precision, as the timeline has always been timed.
    after(static_cast<double>(moved ? 0.1f : 0.0f) + 0.3,
          [this, trace, index, freedBefore] { endMove(trace, index, freedBefore); });
}

void GameScene::endMove(const Trace& trace, std::size_t index, int freedBefore) {
    if (index == 0) hud_.setMovesLeft(play_.movesLeft);
    // The move would have lost the level with a cat on the exit: that cat walks off first.
    if (index + 1 < trace->checks.size()) {
        checkCats(trace, index + 1, freedBefore);
        return;
    }
    switch (trace->end) {
        case rules::MoveEnd::Cleared:
            gameClear();
            break;
        case rules::MoveEnd::MovesUsedUp:
        case rules::MoveEnd::NoMoveLeft:
            gameNotClear(rules::notClearReason(trace->end));
            break;
        case rules::MoveEnd::Playing:
            phase_.go(porcamo::play::Phase::Ready);
            break;
    }
}
