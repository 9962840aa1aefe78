// The hint's time from the key to the pulse (or the notice), the search running a slice a frame so that the
// answer comes after as many 60 Hz frames as it needs slices. Three sets of positions:
// - every position met on the committed winning lines of all 100 levels, each asked of a fresh search;
// - the hint followed in one sitting on all 100 levels, one search kept throughout (the stars it reaches);
// - level 100 after its top-left tap, a win that only the full search finds.
// Reported: median and worst of that time, of the search's own work, and of the longest single slice (what
// one frame carries). One core: the search runs on the frame thread.
#include "levels/level_data.h"
#include "rules/move.h"
#include "solver/hint.h"
#include "tests/rules/winning_sequences.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace porcamo;
using Clock = std::chrono::steady_clock;

struct Position {
    rules::Board board;
    int movesLeft;
};

std::vector<Position> positionsOnWinningLines() {
    std::vector<Position> out;
    const auto wins = test::readWinningSequences<solver::Tap>(PORCAMO_WINNING_SEQUENCES);
    for (const auto& [level, taps] : wins) {
        rules::Play play = rules::Play::start(levels::startBoard(level - 1), levels::moveLimit(level - 1));
        for (const solver::Tap& tap : taps) {
            if (play.end != rules::MoveEnd::Playing) break;
            out.push_back({play.board, play.movesLeft});
            play.tap(tap.x, tap.y);
        }
    }
    return out;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The times of the hints asked, as the game's frames run them.
struct Timing {
    std::vector<double> keyToPulse, work;
    double worstSlice = 0;

    // Asks `search` on a position and runs slices until it answers.
    void ask(solver::HintSearch& search, const rules::Board& board, int movesLeft) {
        const auto t0 = Clock::now();
        search.start(board, movesLeft);  // the frame that takes the key starts the search, then its first slice
        double spent = ms(Clock::now() - t0);
        int frames = 1;
        for (; search.busy(); ++frames) {
            const auto t1 = Clock::now();
            const bool done = search.step(solver::kHintStatesPerFrame);
            const double slice = ms(Clock::now() - t1);
            spent += slice;
            worstSlice = std::max(worstSlice, slice);
            if (done) break;
        }
        work.push_back(spent);
        keyToPulse.push_back(frames * 1000.0 / 60.0);
    }
    void report(benchmark::State& state) const {
        state.counters["median_ms"] = median(keyToPulse);
        state.counters["worst_ms"] = *std::max_element(keyToPulse.begin(), keyToPulse.end());
        state.counters["median_work_ms"] = median(work);
        state.counters["worst_work_ms"] = *std::max_element(work.begin(), work.end());
        state.counters["worst_slice_ms"] = worstSlice;
    }
};

void BM_HintKeyToPulse(benchmark::State& state) {
    const std::vector<Position> positions = positionsOnWinningLines();
    Timing timing;
    double threeStars = 0, unanswered = 0;
    for (auto _ : state) {
        timing = {};
        threeStars = unanswered = 0;
        for (const Position& p : positions) {
            solver::HintSearch search;  // fresh: no line remembered from an earlier hint
            timing.ask(search, p.board, p.movesLeft);
            const auto& a = search.answer();
            unanswered += !a || !a->winnable;
            threeStars += a && a->stars == 3;
        }
    }
    timing.report(state);
    state.counters["positions"] = static_cast<double>(positions.size());
    state.counters["three_star_share"] = threeStars / static_cast<double>(positions.size());
    state.counters["no_win_found"] = unanswered;
}
BENCHMARK(BM_HintKeyToPulse)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HintFollowedInOneSitting(benchmark::State& state) {
    Timing timing;
    double stars = 0, lost = 0;
    for (auto _ : state) {
        timing = {};
        stars = lost = 0;
        for (int level = 1; level <= levels::kLevelCount; ++level) {
            rules::Play play = rules::Play::start(levels::startBoard(level - 1), levels::moveLimit(level - 1));
            solver::HintSearch search;
            while (play.end == rules::MoveEnd::Playing) {
                timing.ask(search, play.board, play.movesLeft);
                const auto& a = search.answer();
                if (!a || !a->winnable || !play.tap(a->tap().x, a->tap().y)) break;
            }
            stars += play.stars();
            lost += play.end != rules::MoveEnd::Cleared;
        }
    }
    timing.report(state);
    state.counters["hints"] = static_cast<double>(timing.keyToPulse.size());
    state.counters["stars"] = stars;
    state.counters["levels_lost"] = lost;
}
BENCHMARK(BM_HintFollowedInOneSitting)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HintLevel100AfterTopLeftTap(benchmark::State& state) {
    rules::Play play = rules::Play::start(levels::startBoard(99), levels::moveLimit(99));
    play.tap(0, 8);
    Timing timing;
    double winnable = 0;
    for (auto _ : state) {
        timing = {};
        solver::HintSearch search;
        timing.ask(search, play.board, play.movesLeft);
        winnable = search.answer() && search.answer()->winnable;
    }
    timing.report(state);
    state.counters["winnable"] = winnable;
}
BENCHMARK(BM_HintLevel100AfterTopLeftTap)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
