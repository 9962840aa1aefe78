// Searches over tap sequences, played through the game's own move rules.
#include "solver/search.h"

#include "rules/move.h"

#include <algorithm>
#include <bit>
#include <random>
#include <unordered_set>

namespace porcamo::solver {

using rules::Board;
using rules::kCat;
using rules::kEmpty;
using rules::kSize;

namespace {
// Beam scores: how much a cat's height, a piece left and an edible group weigh. Mobility matters most:
// most lost games end with cats that have nothing left to eat.
constexpr int kCatHeightWeight = 8;
constexpr int kPieceWeight = 1;
constexpr int kMobilityWeight = 20;

constexpr int kCellsPerWord = 21;  // 3 bits each

std::uint64_t mix(std::uint64_t v) {
    v += 0x9e3779b97f4a7c15ULL;
    v = (v ^ (v >> 30)) * 0xbf58476d1ce4e5b9ULL;
    v = (v ^ (v >> 27)) * 0x94d049bb133111ebULL;
    return v ^ (v >> 31);
}

Board unpackBoard(const Key& key) {
    Board board;
    for (int i = 0; i < kSize * kSize; ++i) {
        const auto v = (key.w[static_cast<std::size_t>(i / kCellsPerWord)] >> (3 * (i % kCellsPerWord))) & 7U;
        board.at(i / kSize, i % kSize) = static_cast<int>(v) - 1;
    }
    return board;
}

// Height of every cat still on the board, summed: how far the cats still have to fall.
int catHeights(const Board& board) {
    int sum = 0;
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y)
            if (board.at(x, y) == kCat) sum += y + 1;
    return sum;
}

// A searched state that keeps its path: the parent's index in the same node list and the tap taken.
struct Node {
    Key key;
    int parent;
    Tap tap;
    int score;
};

std::vector<Tap> pathTo(const std::vector<Node>& nodes, int index) {
    std::vector<Tap> taps;
    for (int i = index; nodes[static_cast<std::size_t>(i)].parent >= 0; i = nodes[static_cast<std::size_t>(i)].parent)
        taps.push_back(nodes[static_cast<std::size_t>(i)].tap);
    std::reverse(taps.begin(), taps.end());
    return taps;
}

Tap tapOf(const rules::Eat& eat) { return {eat.group.front().x, eat.group.front().y}; }

enum class BeamGoal { Win, Stars };

struct BeamResult {
    std::vector<Tap> taps;  // best sequence found (empty when none)
    int piecesLeft = -1;    // at its clear
    std::uint64_t states = 0;
};

// Layered search that keeps the best `width` states of each move. Win: stops at the first clear, so
// the clear is the shortest this beam can find. Stars: runs to the limit and keeps the clear with the
// fewest pieces left.
BeamResult beam(const Board& start, int moveLimit, int width, BeamGoal goal) {
    BeamResult result;
    std::vector<Node> nodes{{packBoard(start), -1, {}, 0}};
    std::unordered_set<Key, KeyHash> seen{nodes[0].key};
    std::vector<int> layer{0};
    for (int depth = 1; depth <= moveLimit && !layer.empty(); ++depth) {
        std::vector<int> next;
        for (int parent : layer) {
            const Board board = unpackBoard(nodes[static_cast<std::size_t>(parent)].key);
            for (const rules::Eat& eat : rules::edibleGroups(board)) {
                Board child = board;
                rules::playEat(child, eat);
                const Key key = packBoard(child);
                if (!seen.insert(key).second) continue;
                const int pieces = rules::countPieces(child);
                nodes.push_back({key, parent, tapOf(eat), 0});
                const int index = static_cast<int>(nodes.size()) - 1;
                if (rules::countCats(child) == 0) {
                    if (result.piecesLeft < 0 || pieces < result.piecesLeft) {
                        result.piecesLeft = pieces;
                        result.taps = pathTo(nodes, index);
                    }
                    if (goal == BeamGoal::Win || pieces == 0) {
                        result.states = seen.size();
                        return result;
                    }
                    continue;
                }
                if (depth + movesLowerBound(child) > moveLimit) continue;
                // Win: cats low first. Stars: fewest pieces first, cats' progress breaking near ties.
                const int mobility = static_cast<int>(rules::edibleGroups(child).size());
                if (mobility == 0) continue;  // cats left and nothing to eat: lost
                nodes.back().score = goal == BeamGoal::Win
                                         ? -(catHeights(child) * kCatHeightWeight + pieces * kPieceWeight)
                                         : -(pieces * 4 * kPieceWeight + catHeights(child) * kCatHeightWeight / 8);
                nodes.back().score += mobility * kMobilityWeight;
                next.push_back(index);
            }
        }
        if (static_cast<int>(next.size()) > width) {
            std::stable_sort(next.begin(), next.end(), [&](int a, int b) {
                return nodes[static_cast<std::size_t>(a)].score > nodes[static_cast<std::size_t>(b)].score;
            });
            next.resize(static_cast<std::size_t>(width));
        }
        layer = std::move(next);
    }
    result.states = seen.size();
    return result;
}

struct ExactResult {
    bool complete = false;  // the search ran out of states below the bound, within the budget
    std::vector<Tap> taps;  // a win shorter than the bound, when one exists
    std::uint64_t states = 0;
};

// Breadth-first search for a win in fewer than `bound` moves, pruned by the lower bound.
ExactResult shortestBelow(const Board& start, int bound, std::uint64_t budget) {
    ExactResult result;
    std::vector<Node> nodes{{packBoard(start), -1, {}, 0}};
    std::unordered_set<Key, KeyHash> seen{nodes[0].key};
    std::size_t layerBegin = 0;
    for (int depth = 1; depth < bound; ++depth) {
        const std::size_t layerEnd = nodes.size();
        if (layerBegin == layerEnd) break;
        for (std::size_t i = layerBegin; i < layerEnd; ++i) {
            const Board board = unpackBoard(nodes[i].key);
            for (const rules::Eat& eat : rules::edibleGroups(board)) {
                Board child = board;
                rules::playEat(child, eat);
                if (depth + movesLowerBound(child) >= bound && rules::countCats(child) != 0) continue;
                const Key key = packBoard(child);
                if (!seen.insert(key).second) continue;
                nodes.push_back({key, static_cast<int>(i), tapOf(eat), 0});
                if (rules::countCats(child) == 0) {
                    result.complete = true;
                    result.taps = pathTo(nodes, static_cast<int>(nodes.size()) - 1);
                    result.states = seen.size();
                    return result;
                }
                if (seen.size() > budget) {
                    result.states = seen.size();
                    return result;
                }
            }
        }
        layerBegin = layerEnd;
    }
    result.complete = true;
    result.states = seen.size();
    return result;
}

}  // namespace

std::size_t KeyHash::operator()(const Key& k) const {
    return static_cast<std::size_t>(mix(k.w[0] ^ mix(k.w[1] ^ mix(k.w[2] ^ mix(k.w[3])))));
}

Key packBoard(const Board& board) {
    Key key;
    for (int i = 0; i < kSize * kSize; ++i) {
        const auto v = static_cast<std::uint64_t>(board.at(i / kSize, i % kSize) + 1);
        key.w[static_cast<std::size_t>(i / kCellsPerWord)] |= v << (3 * (i % kCellsPerWord));
    }
    return key;
}

int movesLowerBound(const Board& board) {
    int bound = 0;
    for (int x = 0; x < kSize; ++x) {
        unsigned kindsBelow = 0;
        for (int y = 0; y < kSize; ++y) {
            const int code = board.at(x, y);
            if (code == kEmpty) break;
            if (code == kCat) {
                bound = std::max(bound, std::max(1, std::popcount(kindsBelow)));
            } else {
                kindsBelow |= 1U << code;
            }
        }
    }
    return bound;
}

Report solve(const Board& start, int moveLimit, const Options& options) {
    Report report;
    // A narrow beam can lose every line it keeps; widen it a few times before giving up.
    BeamResult win;
    for (int width = options.beamWidth, tries = 0; tries < options.beamRetries && win.taps.empty();
         width *= 4, ++tries) {
        win = beam(start, moveLimit, width, BeamGoal::Win);
        report.states += win.states;
    }
    int bound = moveLimit + 1;
    if (!win.taps.empty()) {
        report.clearable = true;
        report.winning = win.taps;
        report.minMoves = static_cast<int>(win.taps.size());
        bound = report.minMoves;
    }
    const ExactResult exact = shortestBelow(start, bound, options.exactBudget);
    report.states += exact.states;
    if (!exact.taps.empty()) {
        report.clearable = true;
        report.winning = exact.taps;
        report.minMoves = static_cast<int>(exact.taps.size());
    }
    report.minExact = exact.complete && report.clearable;
    if (report.clearable) {
        const ReplayResult played = replay(start, moveLimit, report.winning);
        report.bestStars = played.stars;
        report.bestPiecesLeft = played.piecesLeft;
        report.bestStarsSequence = report.winning;
    }
    if (options.searchStars && report.clearable && report.bestStars < 3) {
        const BeamResult stars = beam(start, moveLimit, options.beamWidth, BeamGoal::Stars);
        report.states += stars.states;
        if (!stars.taps.empty() && stars.piecesLeft < report.bestPiecesLeft) {
            report.bestStars = rules::starRating(stars.piecesLeft);
            report.bestPiecesLeft = stars.piecesLeft;
            report.bestStarsSequence = stars.taps;
        }
    }
    return report;
}

ReplayResult replay(const Board& start, int moveLimit, const std::vector<Tap>& taps) {
    rules::Play play = rules::Play::start(start, moveLimit);
    ReplayResult result;
    for (const Tap& tap : taps) {
        if (play.end != rules::MoveEnd::Playing) break;
        if (!play.tap(tap.x, tap.y)) {
            result.allTaken = false;
            break;
        }
        ++result.movesUsed;
    }
    result.end = play.end;
    result.piecesLeft = play.piecesLeft;
    result.stars = play.stars();
    return result;
}

RandomPlay randomPlayouts(const Board& start, int moveLimit, int playouts, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    int wins = 0, threeStars = 0;
    for (int p = 0; p < playouts; ++p) {
        rules::Play play = rules::Play::start(start, moveLimit);
        while (play.end == rules::MoveEnd::Playing) {
            const std::vector<rules::Eat> eats = rules::edibleGroups(play.board);
            if (eats.empty()) break;  // only a fresh board without moves gets here
            const rules::Eat& eat = eats[static_cast<std::size_t>(rng() % eats.size())];
            play.tap(eat.group.front().x, eat.group.front().y);
        }
        wins += play.end == rules::MoveEnd::Cleared;
        threeStars += play.stars() == 3;
    }
    RandomPlay result;
    if (playouts > 0) {
        result.winShare = static_cast<double>(wins) / playouts;
        result.threeStarShare = static_cast<double>(threeStars) / playouts;
    }
    return result;
}

}  // namespace porcamo::solver
