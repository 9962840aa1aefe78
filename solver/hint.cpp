// The hint's search: a stars beam, then wider win beams, then a full search that proves no win is left.
#include "solver/hint.h"

#include "rules/move.h"

namespace porcamo::solver {

// Finds a line of taps that clears the board within the moves left, in slices paced by the caller.
// start() either answers at once or opens the stars beam; step() then drives whichever of beam_
// and proof_ is live and moves on when one ends without a usable line. A line counts only once
// accept() has replayed it to a clear, and remember() keeps its positions so that following it
// needs no new search.
HintSearch::HintSearch(HintOptions options) : options_(std::move(options)) {}

void HintSearch::cancel() {
    phase_ = Phase::Idle;
    beam_.reset();
    proof_.reset();
}

void HintSearch::start(const rules::Board& board, int movesLeft) {
    cancel();
    board_ = board;
    movesLeft_ = movesLeft;
    answer_.reset();
    states_ = 0;
    // Following the last line: the rest of it still wins, and its stars are what the search found then.
    for (std::size_t k = 0; k < linePoints_.size(); ++k) {
        // With a line of 5 taps, the position before the third has k = 2 and rest = 3, so it
        // matches only with at least 3 moves left.
        const std::size_t rest = line_.size() - k;
        if (linePoints_[k].board == board && static_cast<int>(rest) <= movesLeft) {
            answer_ =
                HintAnswer{true, false, {line_.begin() + static_cast<std::ptrdiff_t>(k), line_.end()}, lineStars_};
            return;
        }
    }
    if (movesLeft < 1 || !rules::chkDelBlocks(board) || rules::countCats(board) == 0) {
        answer_ = HintAnswer{false, true, {}, 0};
        return;
    }
    beginPhase(Phase::Stars);
}

void HintSearch::beginPhase(Phase phase) {
    phase_ = phase;
    beam_.reset();
    proof_.reset();
    if (phase == Phase::Stars) beam_.emplace(board_, movesLeft_, options_.starsBeamWidth, BeamGoal::Stars);
    if (phase == Phase::Win) beam_.emplace(board_, movesLeft_, options_.winBeamWidths[winTry_], BeamGoal::Win);
    // The bound is one above the limit, so a win that uses every move left still counts.
    if (phase == Phase::Proof) proof_.emplace(board_, movesLeft_, movesLeft_ + 1, options_.proofBudget);
}

bool HintSearch::accept(const std::vector<Tap>& line) {
    if (line.empty()) return false;
    const ReplayResult r = replay(board_, movesLeft_, line);
    if (!r.allTaken || r.end != rules::MoveEnd::Cleared) return false;
    answer_ = HintAnswer{true, false, line, r.stars};
    remember();
    cancel();
    return true;
}

void HintSearch::remember() {
    line_ = answer_->line;
    lineStars_ = answer_->stars;
    linePoints_.clear();
    rules::Play play = rules::Play::start(board_, movesLeft_);
    for (const Tap& tap : line_) {
        linePoints_.push_back({play.board, play.movesLeft});
        play.tap(tap.x, tap.y);
    }
}

bool HintSearch::step(std::uint64_t slice) {
    while (phase_ != Phase::Idle) {
        const std::uint64_t before = beam_ ? beam_->states() : proof_->states();
        const bool done = beam_ ? beam_->step(slice) : proof_->step(slice);
        const std::uint64_t spent = (beam_ ? beam_->states() : proof_->states()) - before;
        states_ += spent;
        // What a finished phase leaves goes to the next: of 1000 states, a stars beam ending after
        // 400 leaves 600 for the first win beam.
        slice = spent >= slice ? 0 : slice - spent;
        if (!done) return false;
        if (phase_ == Phase::Stars || phase_ == Phase::Win) {
            if (accept(beam_->taps())) return true;
            if (phase_ == Phase::Stars)
                winTry_ = 0;
            else
                ++winTry_;
            beginPhase(winTry_ < options_.winBeamWidths.size() ? Phase::Win : Phase::Proof);
        } else {
            if (accept(proof_->taps())) return true;
            // A search that ran out of budget gives an unwinnable answer that is not proven.
            answer_ = HintAnswer{false, proof_->complete(), {}, 0};
            cancel();
            return true;
        }
        if (slice == 0) return false;
    }
    // Reached when idle: true if start() answered at once, false after a cancelled search, whose
    // answer start() had emptied.
    return answer_.has_value();
}

}  // namespace porcamo::solver
