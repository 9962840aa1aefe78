// Searches over tap sequences, played through the game's own move rules.
#include "solver/search.h"

#include "rules/move.h"
#include "solver/stepped_search.h"

#include <algorithm>
#include <bit>
#include <random>

namespace porcamo::solver {

using rules::Board;
using rules::kCat;
using rules::kEmpty;
using rules::kSize;

namespace {
// Finds and rates winning lines, and holds the board helpers for searching. solve() runs cheap
// beams first, hands their win to the exact search as the bound to beat, then replays the result
// for its stars and may try one more beam for a better rating. replay() and randomPlayouts() play
// through rules::Play, so they end where the game would. Boards pack into four-word keys, 21 cells
// to a word, which uses 63 of its 64 bits.
constexpr int kCellsPerWord = 21;  // 3 bits each

std::uint64_t mix(std::uint64_t v) {
    v += 0x9e3779b97f4a7c15ULL;
    v = (v ^ (v >> 30)) * 0xbf58476d1ce4e5b9ULL;
    v = (v ^ (v >> 27)) * 0x94d049bb133111ebULL;
    return v ^ (v >> 31);
}
}  // namespace

std::size_t KeyHash::operator()(const Key& k) const {
    // Each word is mixed before it is folded into the one before it, so the same words in another
    // order hash differently.
    return static_cast<std::size_t>(mix(k.w[0] ^ mix(k.w[1] ^ mix(k.w[2] ^ mix(k.w[3])))));
}

Board unpackBoard(const Key& key) {
    Board board;
    for (int i = 0; i < kSize * kSize; ++i) {
        // Cell 22 lies in word 1 at bits 3 to 5. This layout must match packBoard().
        const auto v = (key.w[static_cast<std::size_t>(i / kCellsPerWord)] >> (3 * (i % kCellsPerWord))) & 7U;
        board.at(i / kSize, i % kSize) = static_cast<int>(v) - 1;
    }
    return board;
}

Key packBoard(const Board& board) {
    Key key;
    for (int i = 0; i < kSize * kSize; ++i) {
        // The added 1 makes room for code -1; three bits then hold codes up to 6. The OR below
        // relies on a new key starting at zero.
        const auto v = static_cast<std::uint64_t>(board.at(i / kSize, i % kSize) + 1);
        key.w[static_cast<std::size_t>(i / kCellsPerWord)] |= v << (3 * (i % kCellsPerWord));
    }
    return key;
}

// For each cat, counts the distinct kinds at lower y in its column, with a minimum of 1: kinds A,
// B, A under a cat give 2. The columns' figures are maximised, not summed, so one move may serve
// several columns.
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
    std::vector<Tap> win;
    // A width of 100 with 3 tries runs 100, 400 and 1600, stopping at the first win.
    for (int width = options.beamWidth, tries = 0; tries < options.beamRetries && win.empty(); width *= 4, ++tries) {
        BeamSearch beam(start, moveLimit, width, BeamGoal::Win);
        beam.run();
        report.states += beam.states();
        win = beam.taps();
    }
    // Without a beam win, one above the limit still admits a win that takes every move.
    int bound = moveLimit + 1;
    if (!win.empty()) {
        report.clearable = true;
        report.winning = win;
        report.minMoves = static_cast<int>(win.size());
        bound = report.minMoves;
    }
    ShortestWinSearch exact(start, moveLimit, bound, options.exactBudget);
    exact.run();
    report.states += exact.states();
    if (!exact.taps().empty()) {
        report.clearable = true;
        report.winning = exact.taps();
        report.minMoves = static_cast<int>(exact.taps().size());
    }
    // If the budget ran out, minMoves is only the length of the best win found, not a proven
    // minimum.
    report.minExact = exact.complete() && report.clearable;
    if (report.clearable) {
        const ReplayResult played = replay(start, moveLimit, report.winning);
        report.bestStars = played.stars;
        report.bestPiecesLeft = played.piecesLeft;
        report.bestStarsSequence = report.winning;
    }
    if (options.searchStars && report.clearable && report.bestStars < 3) {
        BeamSearch stars(start, moveLimit, options.beamWidth, BeamGoal::Stars);
        stars.run();
        report.states += stars.states();
        // Only the stars fields change here; winning and minMoves keep the shorter line, so the
        // two sequences can differ.
        if (!stars.taps().empty() && stars.piecesLeft() < report.bestPiecesLeft) {
            report.bestStars = rules::starRating(stars.piecesLeft());
            report.bestPiecesLeft = stars.piecesLeft();
            report.bestStarsSequence = stars.taps();
        }
    }
    return report;
}

ReplayResult replay(const Board& start, int moveLimit, const std::vector<Tap>& taps) {
    rules::Play play = rules::Play::start(start, moveLimit);
    ReplayResult result;
    for (const Tap& tap : taps) {
        // Taps after the end are ignored and leave allTaken true: if the third of five clears the
        // board, movesUsed is 3. A refused third tap gives 2 and allTaken false.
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
            // The plain remainder keeps a seed's playouts repeatable, as the standard fixes this
            // generator's output but not that of its distributions.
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
