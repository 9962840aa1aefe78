// Benchmarks: one whole move, the edible groups of a board, and solving all 100 levels.
#include "levels/level_data.h"
#include "rules/move.h"
#include "solver/search.h"

#include <benchmark/benchmark.h>

namespace {

using namespace porcamo;

void BM_EdibleGroupsLevel100(benchmark::State& state) {
    const rules::Board board = levels::startBoard(99);
    for (auto _ : state) benchmark::DoNotOptimize(rules::edibleGroups(board));
}
BENCHMARK(BM_EdibleGroupsLevel100);

void BM_PlayFirstMoveLevel51(benchmark::State& state) {
    const rules::Board start = levels::startBoard(50);
    const rules::Eat eat = rules::edibleGroups(start).front();
    for (auto _ : state) {
        rules::Board board = start;
        benchmark::DoNotOptimize(rules::playEat(board, eat, levels::moveLimit(50) - 1));
    }
}
BENCHMARK(BM_PlayFirstMoveLevel51);

// The proof the tests run: a win within the limit for every level.
void BM_SolveAllLevelsWin(benchmark::State& state) {
    solver::Options options;
    options.searchStars = false;
    options.exactBudget = 0;
    std::uint64_t states = 0;
    for (auto _ : state) {
        for (int l = 0; l < levels::kLevelCount; ++l) {
            const solver::Report r = solver::solve(levels::startBoard(l), levels::moveLimit(l), options);
            states += r.states;
            benchmark::DoNotOptimize(r.clearable);
        }
    }
    state.counters["states"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SolveAllLevelsWin)->Unit(benchmark::kMillisecond);

// The full report of the solver tool: shortest win (proved where the budget allows) and best stars.
void BM_SolveAllLevelsFull(benchmark::State& state) {
    std::uint64_t states = 0;
    for (auto _ : state) {
        for (int l = 0; l < levels::kLevelCount; ++l) {
            const solver::Report r = solver::solve(levels::startBoard(l), levels::moveLimit(l));
            states += r.states;
            benchmark::DoNotOptimize(r.bestStars);
        }
    }
    state.counters["states"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SolveAllLevelsFull)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
