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

struct HintAnswer {
    bool winnable = false;  // false: no win within the moves left (proven, or none found within the budget)
    bool proven = false;    // for an unwinnable answer: the search saw every line
    std::vector<Tap> line;  // a win from the position, the move to make first (empty when not winnable)
    int stars = 0;          // the rating at the end of that line
    Tap tap() const { return line.empty() ? Tap{-1, -1} : line.front(); }
};

struct HintOptions {
    int starsBeamWidth = 150;                   // first: the line with the fewest pieces left
    std::vector<int> winBeamWidths{500, 2000};  // then any win, wider each time
    std::uint64_t proofBudget = 300000;         // last: every line, to prove that none wins
};

class HintSearch {
public:
    explicit HintSearch(HintOptions options = {});

    // Starts on a position, dropping a search still under way. A position met along the line of the last
    // answer (its moves followed so far) is answered at once from the rest of that line.
    void start(const rules::Board& board, int movesLeft);
    // Searches up to about `slice` more states; true once the answer is known.
    bool step(std::uint64_t slice);
    void runToAnswer() { step(UINT64_MAX); }
    bool busy() const { return phase_ != Phase::Idle; }
    // Stops a search under way; its answer never comes.
    void cancel();
    const std::optional<HintAnswer>& answer() const { return answer_; }
    std::uint64_t states() const { return states_; }  // states searched for the current answer

private:
    enum class Phase { Idle, Stars, Win, Proof };
    void beginPhase(Phase phase);
    // Takes a found line as the answer when it replays to a clear within the moves left.
    bool accept(const std::vector<Tap>& line);
    void remember();

    HintOptions options_;
    rules::Board board_{};
    int movesLeft_ = 0;
    Phase phase_ = Phase::Idle;
    std::size_t winTry_ = 0;
    std::optional<BeamSearch> beam_;
    std::optional<ShortestWinSearch> proof_;
    std::optional<HintAnswer> answer_;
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
