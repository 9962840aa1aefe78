// The hint's time from the key to the pulse, over every position met on the committed winning lines of all 100
// levels: the search runs a slice a frame, so the pulse comes after as many 60 Hz frames as it needs slices.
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

void BM_HintKeyToPulse(benchmark::State& state) {
    const std::vector<Position> positions = positionsOnWinningLines();
    std::vector<double> keyToPulse, work;
    double worstSlice = 0, threeStars = 0, unanswered = 0;
    for (auto _ : state) {
        keyToPulse.clear();
        work.clear();
        for (const Position& p : positions) {
            solver::HintSearch search;  // fresh: no line remembered from an earlier hint
            search.start(p.board, p.movesLeft);
            int frames = 1;  // the frame that takes the key starts the search and runs its first slice
            double spent = 0;
            for (;; ++frames) {
                const auto t0 = Clock::now();
                const bool done = search.step(solver::kHintStatesPerFrame);
                const double slice = ms(Clock::now() - t0);
                spent += slice;
                worstSlice = std::max(worstSlice, slice);
                if (done || !search.busy()) break;
            }
            work.push_back(spent);
            keyToPulse.push_back(frames * 1000.0 / 60.0);
            const auto& a = search.answer();
            unanswered += !a || !a->winnable;
            threeStars += a && a->stars == 3;
        }
    }
    const double n = static_cast<double>(positions.size()) * static_cast<double>(state.iterations());
    state.counters["positions"] = static_cast<double>(positions.size());
    state.counters["median_ms"] = median(keyToPulse);
    state.counters["worst_ms"] = *std::max_element(keyToPulse.begin(), keyToPulse.end());
    state.counters["median_work_ms"] = median(work);
    state.counters["worst_work_ms"] = *std::max_element(work.begin(), work.end());
    state.counters["worst_slice_ms"] = worstSlice;
    state.counters["three_star_share"] = threeStars / n;
    state.counters["no_win_found"] = unanswered;
}
BENCHMARK(BM_HintKeyToPulse)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
