// The hint: a move after which the level can still be won within the moves left, from the line with the most
// stars the search finds. Searched a slice of states at a time, so the game can spread it over frames.
#pragma once

#include "rules/board.h"
#include "solver/search.h"
#include "solver/stepped_search.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace porcamo::solver {

// States a frame's slice of the game's hint search: a few milliseconds on one core, well inside a 60 Hz frame.
inline constexpr std::uint64_t kHintStatesPerFrame = 1000;
// The proof tries moves at about a third of a beam state's cost (measured): a slice gives it that many more.
inline constexpr std::uint64_t kProofMovesPerState = 3;

struct HintAnswer {
    bool winnable = false;  // false only once the search has seen that no line wins within the moves left
    std::vector<Tap> line;  // a win from the position, the move to make first (empty when not winnable)
    int stars = 0;          // the rating at the end of that line
    Tap tap() const { return line.empty() ? Tap{-1, -1} : line.front(); }
};

struct HintOptions {
    int starsBeamWidth = 150;  // first: the line with the fewest pieces left
    // Then every line, best first, until one wins or none does. No budget: a position is never called lost
    // on a guess. (Wider win beams before it cost more than they saved: the proof finds their wins as soon.)
    std::size_t proofTableEntries = WinProofSearch::kDefaultTableEntries;
};

class HintSearch {
public:
    explicit HintSearch(HintOptions options = {});

    // Starts on a position, dropping a search still under way. A position met along the line of the last
    // answer (its moves followed so far) is answered at once when that line clears every piece, which no line
    // betters, or when it is the position answered last; otherwise it is searched afresh and the rest of
    // that line answers only if it has more stars.
    void start(const rules::Board& board, int movesLeft);
    // Searches up to about `slice` more states; true once the answer is known.
    bool step(std::uint64_t slice);
    void runToAnswer() {
        while (busy() && !step(UINT64_MAX)) {
        }
    }
    bool busy() const { return phase_ != Phase::Idle; }
    // Stops a search under way; its answer never comes.
    void cancel();
    const std::optional<HintAnswer>& answer() const { return answer_; }
    std::uint64_t states() const { return states_; }  // states searched for the current answer

private:
    enum class Phase { Idle, Stars, Proof };
    void beginPhase(Phase phase);
    std::uint64_t phaseStates() const;
    // Answers with a found line when it replays to a clear within the moves left, or with the rest of the
    // followed line when that has more stars; false when neither is a win.
    bool accept(const std::vector<Tap>& line);
    void answerWith(HintAnswer answer);

    HintOptions options_;
    rules::Board board_{};
    int movesLeft_ = 0;
    Phase phase_ = Phase::Idle;
    std::optional<BeamSearch> beam_;
    std::optional<WinProofSearch> proof_;
    std::optional<HintAnswer> answer_;
    std::optional<HintAnswer> followed_;  // the rest of the last answer's line, when the position lies on it
    std::uint64_t states_ = 0;
    // The last winning line, as the positions before each of its moves with the moves left there.
    struct LinePoint {
        rules::Board board;
        int movesLeft;
    };
    std::vector<LinePoint> linePoints_;
    std::vector<Tap> line_;
    int lineStars_ = 0;
};

}  // namespace porcamo::solver
