// The steps of a move's timeline, built from its trace, and the run through them.
#include "scenes/play/move_animation.h"

#include <string>
#include <utility>

#include "scenes/play/board_view.h"
#include "scenes/play/play_nodes.h"
#include "state/sound_effect.h"

namespace porcamo::play {

void MoveAnimation::play(BoardView& view, eng::Node& scene, Trace trace, Listener listener) {
    std::make_shared<MoveAnimation>(view, scene, std::move(trace), std::move(listener))->run(0);
}

MoveAnimation::MoveAnimation(BoardView& view, eng::Node& scene, Trace trace, Listener listener)
    : view_(view), scene_(scene), trace_(std::move(trace)), listener_(std::move(listener)) {
    // The copies fly into the cat; the first fall starts as the last arrives.
    steps_.push_back([this]() -> std::optional<double> { return view_.eat(trace_->eat, trace_->eatenKind); });
    addFall(trace_->firstFall);
    for (std::size_t i = 0; i < trace_->checks.size(); ++i) addCheck(i);
}

void MoveAnimation::addFall(const std::vector<rules::FallMove>& moves) {
    if (moves.empty()) {
        // Nothing falls: what follows waits for the next frame, as after a landing.
        steps_.push_back([]() -> std::optional<double> { return 0.0; });
        return;
    }
    steps_.push_back([this, &moves]() -> std::optional<double> {
        view_.fall(moves);
        return BoardView::kMoveTime;
    });
    // Every piece of a fall lands at once; what follows the landing starts in the next frame.
    steps_.push_back([]() -> std::optional<double> {
        playSoundEffect("sound/drop.ogg");
        return 0.0;
    });
}

void MoveAnimation::addCheck(std::size_t index) {
    const rules::CatCheck& check = trace_->checks[index];
    const bool escapes = !check.escapedColumns.empty();
    steps_.push_back([this, &check, escapes]() -> std::optional<double> {
        listener_.catsFreed(check.catsFreed);
        if (!escapes) return std::nullopt;  // no cat to free: the shift at once
        playSoundEffect("sound/nekoget.ogg");
        after(scene_, 0.5, [] { playSoundEffect("sound/tekoteko.ogg"); });
        // Kitten i sits in the row of freed cats: those freed before this check, then the check's own.
        const int freedBefore = check.catsFreed - static_cast<int>(check.escapedColumns.size());
        return view_.escape(check.escapedColumns, freedBefore) + 0.5;
    });
    if (escapes) addFall(check.fall);
    steps_.push_back([this, &check]() -> std::optional<double> {
        const bool moved = view_.shift(check.shift);
        if (moved) playSoundEffect("sound/move.ogg");
        // The shift's time is kept in single precision, as the timeline has always been timed.
        return static_cast<double>(moved ? static_cast<float>(BoardView::kMoveTime) : 0.0f) + 0.3;
    });
    const bool last = index + 1 == trace_->checks.size();
    steps_.push_back([this, index, last]() -> std::optional<double> {
        if (index == 0) listener_.counted();
        // Not the last: the move would have lost the level with a cat on the exit, which walks off first.
        if (last) listener_.ended(trace_->end);
        return std::nullopt;
    });
}

void MoveAnimation::run(std::size_t from) {
    for (std::size_t i = from; i < steps_.size(); ++i) {
        const std::optional<double> wait = steps_[i]();
        if (wait) {
            after(scene_, *wait, [self = shared_from_this(), i] { self->run(i + 1); });
            return;
        }
    }
}

}  // namespace porcamo::play
