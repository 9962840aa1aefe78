// The hint's search: a stars beam, then a full search that finds a win or proves that none is left.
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
    followed_.reset();
    states_ = 0;
    bool sameAsLast = false;
    for (std::size_t k = 0; k < linePoints_.size(); ++k) {
        const std::size_t rest = line_.size() - k;
        if (linePoints_[k].board == board && static_cast<int>(rest) <= movesLeft) {
            followed_ = HintAnswer{true, {line_.begin() + static_cast<std::ptrdiff_t>(k), line_.end()}, lineStars_};
            sameAsLast = k == 0 && linePoints_[k].movesLeft == movesLeft;
            break;
        }
    }
    // Nothing betters a line that clears every piece; and the position last answered would be searched the
    // same way again.
    if (followed_ && (followed_->stars == 3 || sameAsLast)) {
        answer_ = followed_;
        return;
    }
    if (movesLeft < 1 || !rules::chkDelBlocks(board) || rules::countCats(board) == 0) {
        answer_ = HintAnswer{false, {}, 0};
        return;
    }
    beginPhase(Phase::Stars);
}

void HintSearch::beginPhase(Phase phase) {
    phase_ = phase;
    beam_.reset();
    proof_.reset();
    if (phase == Phase::Stars) beam_.emplace(board_, movesLeft_, options_.starsBeamWidth, BeamGoal::Stars);
    if (phase == Phase::Proof) proof_.emplace(board_, movesLeft_, options_.proofTableEntries);
}

std::uint64_t HintSearch::phaseStates() const { return beam_ ? beam_->states() : proof_ ? proof_->states() : 0; }

bool HintSearch::accept(const std::vector<Tap>& line) {
    std::optional<HintAnswer> found;
    if (!line.empty()) {
        const ReplayResult r = replay(board_, movesLeft_, line);
        if (r.allTaken && r.end == rules::MoveEnd::Cleared) found = HintAnswer{true, line, r.stars};
    }
    // A tie goes to the fresh line: the hint then follows what a search from here finds.
    if (followed_ && (!found || followed_->stars > found->stars)) found = followed_;
    if (!found) return false;
    answerWith(*found);
    return true;
}

void HintSearch::answerWith(HintAnswer answer) {
    answer_ = std::move(answer);
    cancel();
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
        const std::uint64_t before = phaseStates();
        const std::uint64_t moves = slice > UINT64_MAX / kProofMovesPerState ? UINT64_MAX : slice * kProofMovesPerState;
        const bool done = beam_ ? beam_->step(slice) : proof_->step(moves);
        const std::uint64_t spent = (phaseStates() - before) / (beam_ ? 1 : kProofMovesPerState);
        states_ += spent;
        slice = spent >= slice ? 0 : slice - spent;
        if (!done) return false;
        if (phase_ == Phase::Stars) {
            if (accept(beam_->taps())) return true;
            beginPhase(Phase::Proof);
            return false;  // clearing the proof's table is a slice's work of its own: the proof starts next
        } else {
            // The proof ran to its end: the win it found, or none from here.
            if (!accept(proof_->taps())) {
                answer_ = HintAnswer{false, {}, 0};
                cancel();
            }
            return true;
        }
        if (slice == 0) return false;
    }
    return answer_.has_value();
}

}  // namespace porcamo::solver
