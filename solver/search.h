// Search over tap sequences of a level: a win within the limit, the fewest moves, the best stars, random play.
#pragma once

#include "rules/board.h"

#include <array>
#include <cstdint>
#include <vector>

namespace porcamo::solver {

struct Tap {
    int x = 0;
    int y = 0;
    friend bool operator==(const Tap&, const Tap&) = default;
};

// A board packed 3 bits a cell, for hash sets of searched states.
struct Key {
    std::array<std::uint64_t, 4> w{};
    friend bool operator==(const Key&, const Key&) = default;
};
struct KeyHash {
    std::size_t operator()(const Key& k) const;
};
Key packBoard(const rules::Board& board);
rules::Board unpackBoard(const Key& key);

// A lower bound on the moves still needed: every cat needs at least one move, and at least one move
// for each kind of piece lying under it.
int movesLowerBound(const rules::Board& board);

struct Options {
    int beamWidth = 500;                 // states kept per move by the win and stars searches
    int beamRetries = 3;                 // win search: tries, each with a beam four times wider
    std::uint64_t exactBudget = 400000;  // states the exhaustive search for the fewest moves may visit
    bool searchStars = true;
};

struct Report {
    bool clearable = false;    // a win within the limit was found
    int minMoves = -1;         // moves of the shortest win found
    bool minExact = false;     // no shorter win exists
    std::vector<Tap> winning;  // a shortest win found
    int bestStars = 0;         // best rating found within the limit
    int bestPiecesLeft = -1;   // pieces left at that clear
    std::vector<Tap> bestStarsSequence;
    std::uint64_t states = 0;  // distinct states visited over all searches
};

Report solve(const rules::Board& start, int moveLimit, const Options& options = {});

struct ReplayResult {
    rules::MoveEnd end = rules::MoveEnd::Playing;
    int movesUsed = 0;
    int piecesLeft = 0;
    int stars = 0;
    bool allTaken = true;  // every tap of the sequence was a legal move
};
// Plays a tap sequence through the game's own rules, stopping when the level ends.
ReplayResult replay(const rules::Board& start, int moveLimit, const std::vector<Tap>& taps);

struct RandomPlay {
    double winShare = 0;  // share of playouts that clear the level
    double threeStarShare = 0;
};
// The seed of a level's random playouts, shared by the solver report and the generator.
constexpr std::uint64_t playoutSeed(int level) { return 20240u + static_cast<std::uint64_t>(level); }
inline constexpr int kPlayouts = 200;

// Plays `playouts` games picking uniformly among the edible groups, from a seeded source.
RandomPlay randomPlayouts(const rules::Board& start, int moveLimit, int playouts, std::uint64_t seed);

}  // namespace porcamo::solver
