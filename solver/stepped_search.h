// The searches of the solver as objects that can stop after a number of states and go on later: the
// solver's command line runs them through at once, the game's hint a slice per frame.
#pragma once

#include "rules/board.h"
#include "solver/search.h"

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace porcamo::solver {

// A searched state that keeps its path: the parent's index in the same node list and the tap taken.
struct SearchNode {
    Key key;
    int parent;
    Tap tap;
    int score;
};

enum class BeamGoal {
    Win,    // stops at the first clear, so the clear is the shortest this beam can find
    Stars,  // runs to the limit and keeps the clear with the fewest pieces left (stops early at none left)
};

// Layered search that keeps the best `width` states of each move.
class BeamSearch {
public:
    BeamSearch(const rules::Board& start, int moveLimit, int width, BeamGoal goal);
    // Generates up to about `budget` more states (a layer's sort may come on top); true once finished.
    bool step(std::uint64_t budget);
    void run() { step(UINT64_MAX); }
    bool finished() const { return finished_; }
    const std::vector<Tap>& taps() const { return taps_; }  // best sequence found; empty when none
    int piecesLeft() const { return piecesLeft_; }          // at its clear; -1 when none
    std::uint64_t states() const { return seen_.size(); }

private:
    void closeLayer();
    int moveLimit_;
    int width_;
    BeamGoal goal_;
    std::vector<SearchNode> nodes_;
    std::unordered_set<Key, KeyHash> seen_;
    std::vector<int> layer_, next_;
    std::size_t nextParent_ = 0;  // index into layer_ of the parent to expand next
    int depth_ = 1;
    bool finished_ = false;
    std::vector<Tap> taps_;
    int piecesLeft_ = -1;
};

// Breadth-first search for a win in fewer than `bound` moves, pruned by the lower bound; it gives up
// (incomplete) once it has seen more than `budget` states. The level's limit matters too: the last move
// lets a cat standing on the exit walk off.
class ShortestWinSearch {
public:
    ShortestWinSearch(const rules::Board& start, int moveLimit, int bound, std::uint64_t budget);
    bool step(std::uint64_t slice);
    void run() { step(UINT64_MAX); }
    bool finished() const { return finished_; }
    bool complete() const { return complete_; }  // no state below the bound was left unsearched
    const std::vector<Tap>& taps() const { return taps_; }
    std::uint64_t states() const { return seen_.size(); }

private:
    int moveLimit_;
    int bound_;
    std::uint64_t budget_;
    std::vector<SearchNode> nodes_;
    std::unordered_set<Key, KeyHash> seen_;
    std::size_t layerBegin_ = 0, layerEnd_ = 1, nextParent_ = 0;
    int depth_ = 1;
    bool finished_ = false;
    bool complete_ = false;
    std::vector<Tap> taps_;
};

// Depth-first search for any win within the moves left, the most promising move tried first, that either
// finds one or proves that none exists: it has no budget, only a slice per step. Positions found lost are
// remembered with the moves they were lost with, in a table of fixed size: memory stays bounded however
// long it runs, and a remembered position that is pushed out costs time, never a wrong answer.
class WinProofSearch {
public:
    static constexpr std::size_t kDefaultTableEntries = std::size_t{1} << 18;
    WinProofSearch(const rules::Board& start, int moveLimit, std::size_t tableEntries = kDefaultTableEntries);
    // Tries up to about `slice` more moves; true once finished.
    bool step(std::uint64_t slice);
    void run() { step(UINT64_MAX); }
    bool finished() const { return finished_; }
    // A win from the start once finished; empty when finished without one: no win exists.
    const std::vector<Tap>& taps() const { return taps_; }
    std::uint64_t states() const { return states_; }  // moves tried so far

private:
    struct Child {
        Key key;
        Tap tap;
        int score;
    };
    struct Frame {
        Key key;
        int movesLeft;  // before this position's next move
        std::vector<Child> children;
        std::size_t next = 0;
    };
    struct Lost {
        Key key;
        int movesLeft = -1;  // lost with this many moves left, and so with any fewer; -1: unused
    };
    // Pushes a position: its moves that neither lose nor are known lost, best first. False when one wins.
    bool push(const rules::Board& board, const Key& key, int movesLeft);
    bool knownLost(const Key& key, int movesLeft) const;
    void remember(const Key& key, int movesLeft);
    std::size_t slotOf(const Key& key) const;

    std::vector<Frame> stack_;
    std::vector<Lost> lost_;
    bool finished_ = false;
    std::vector<Tap> taps_;
    std::uint64_t states_ = 0;
};

}  // namespace porcamo::solver
