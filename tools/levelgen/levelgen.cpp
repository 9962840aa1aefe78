// Generates the 96 authored-by-search levels: seeded random layouts, judged by the solver against each level's plan.
#include "levels/level_data.h"
#include "solver/search.h"
#include "tools/levelgen/level_plan.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using porcamo::levelgen::LevelPlan;
using porcamo::rules::Board;
using porcamo::rules::kCat;
using porcamo::rules::kSize;

constexpr std::uint64_t kDefaultSeed = 0x5051u;  // the committed layouts come from this seed

struct Evaluation {
    bool clearable = false;
    int minMoves = -1;
    int stars = 0;
    int piecesLeft = 81;
    double win = 0;
    double threeStars = 0;
};

struct Result {
    Board board;
    Evaluation eval;
    double fitness = std::numeric_limits<double>::infinity();
    int candidates = 0;
};

std::uint64_t mixSeed(std::uint64_t seed, int level, int candidate) {
    std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                      static_cast<std::uint32_t>(level), static_cast<std::uint32_t>(candidate)};
    std::uint32_t out[2];
    seq.generate(out, out + 2);
    return (static_cast<std::uint64_t>(out[0]) << 32) | out[1];
}

int pick(std::mt19937_64& rng, int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); }

bool touchesCat(const Board& b, int x, int y) {
    return b.codeAt(x + 1, y) == kCat || b.codeAt(x - 1, y) == kCat || b.codeAt(x, y + 1) == kCat ||
           b.codeAt(x, y - 1) == kCat;
}

// Pieces first: random kinds, then clumped by copying neighbours (more clumping, bigger groups, easier).
void fillPieces(Board& b, const LevelPlan& plan, std::mt19937_64& rng, int clumpPasses) {
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y) b.at(x, y) = pick(rng, plan.kinds);
    constexpr int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int pass = 0; pass < clumpPasses; ++pass) {
        for (int i = 0; i < kSize * kSize; ++i) {
            const int x = pick(rng, kSize), y = pick(rng, kSize), d = pick(rng, 4);
            if (Board::inside(x + dx[d], y + dy[d])) b.at(x, y) = b.at(x + dx[d], y + dy[d]);
        }
    }
}

// Pieces as patches: cells take the kind of their nearest of `regions` random centres, then a few cells
// are scattered. Fewer regions make bigger groups, which early levels with few moves need.
void fillRegions(Board& b, const LevelPlan& plan, std::mt19937_64& rng, int regions, int scatter) {
    std::vector<int> cx, cy, kind;
    for (int r = 0; r < regions; ++r) {
        cx.push_back(pick(rng, kSize * 4));
        cy.push_back(pick(rng, kSize * 4));
        kind.push_back(pick(rng, plan.kinds));
    }
    for (int x = 0; x < kSize; ++x) {
        for (int y = 0; y < kSize; ++y) {
            int best = 0, bestDistance = std::numeric_limits<int>::max();
            for (int r = 0; r < regions; ++r) {
                const int dx = 4 * x + 2 - cx[static_cast<std::size_t>(r)],
                          dy = 4 * y + 2 - cy[static_cast<std::size_t>(r)];
                if (dx * dx + dy * dy < bestDistance) best = r, bestDistance = dx * dx + dy * dy;
            }
            b.at(x, y) = kind[static_cast<std::size_t>(best)];
        }
    }
    for (int i = 0; i < scatter; ++i) b.at(pick(rng, kSize), pick(rng, kSize)) = pick(rng, plan.kinds);
}

// Cats on top: the pair first, then lone cats never beside another cat; the low cats go in rows 2 … 7.
bool placeCats(Board& b, const LevelPlan& plan, std::mt19937_64& rng) {
    int top = plan.topCats;
    if (plan.catPair) {
        const int x = pick(rng, kSize - 1);
        b.at(x, 8) = b.at(x + 1, 8) = kCat;
        top -= 2;
    }
    for (int placed = 0, tries = 0; placed < top; ++tries) {
        if (tries > 200) return false;
        const int x = pick(rng, kSize);
        if (b.at(x, 8) == kCat || touchesCat(b, x, 8)) continue;
        b.at(x, 8) = kCat;
        ++placed;
    }
    if (plan.fixedCatX >= 0) {
        b.at(plan.fixedCatX, plan.fixedCatY) = kCat;
        return true;
    }
    for (int placed = 0, tries = 0; placed < plan.cats - plan.topCats; ++tries) {
        if (tries > 200) return false;
        const int x = pick(rng, kSize), y = 2 + pick(rng, 6);
        if (b.at(x, y) == kCat || touchesCat(b, x, y)) continue;
        b.at(x, y) = kCat;
        ++placed;
    }
    return true;
}

// Every kind of the level's range must occur; a missing one replaces a random piece.
void ensureKinds(Board& b, const LevelPlan& plan, std::mt19937_64& rng) {
    for (int kind = 0; kind < plan.kinds; ++kind) {
        bool present = false;
        for (const auto& column : b.cell)
            present = present || std::find(column.begin(), column.end(), kind) != column.end();
        while (!present) {
            const int x = pick(rng, kSize), y = pick(rng, kSize);
            if (b.at(x, y) == kCat) continue;
            b.at(x, y) = kind;
            present = true;
        }
    }
}

Evaluation evaluate(const Board& board, int level, int limit) {
    porcamo::solver::Options options;
    options.beamWidth = 300;
    options.beamRetries = 2;
    options.exactBudget = 20000;
    const porcamo::solver::Report report = porcamo::solver::solve(board, limit, options);
    Evaluation e;
    e.clearable = report.clearable;
    e.minMoves = report.minMoves;
    e.stars = report.bestStars;
    e.piecesLeft = report.bestPiecesLeft;
    if (!e.clearable) return e;
    const auto random =
        porcamo::solver::randomPlayouts(board, limit, porcamo::solver::kPlayouts, porcamo::solver::playoutSeed(level));
    e.win = random.winShare;
    e.threeStars = random.threeStarShare;
    return e;
}

// Lower is better. Scores of kReject and above break a rule of the plan: the level must be winnable
// with two moves to spare, three stars must be reachable, and random tapping must not win every time.
// Their size still says how far off a layout is, which guides the mutation search.
constexpr double kReject = 5.0;

double fitness(const LevelPlan& plan, const Evaluation& e, int limit) {
    if (!e.clearable) return 1000.0;
    double score = std::abs(e.win - plan.targetWin) + 2.0 * std::max(0.0, e.threeStars - 0.08) +
                   0.005 * std::abs(e.minMoves - limit / 2);  // a shortest win near half the limit, a little
    if (e.minMoves > limit - 2) score += 50.0 + e.minMoves - (limit - 2);
    // No level falls to a couple of lucky taps: the shortest win grows with the limit.
    const int minFloor = std::max(3, (limit + 1) / 3);
    if (e.minMoves < minFloor) score += kReject + minFloor - e.minMoves;
    if (e.stars < 3) score += 10.0 + 0.5 * e.piecesLeft;
    if (e.win > 0.95) score += kReject;
    return score;
}

// A small change that keeps the cats: one piece takes a neighbour's kind (or, now and then, any kind).
Board mutate(const Board& board, const LevelPlan& plan, std::mt19937_64& rng) {
    Board b = board;
    constexpr int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    const int changes = 1 + pick(rng, 3);
    for (int i = 0; i < changes;) {
        const int x = pick(rng, kSize), y = pick(rng, kSize), d = pick(rng, 4);
        if (b.at(x, y) == kCat) continue;
        const int code = pick(rng, 4) == 0 ? pick(rng, plan.kinds) : b.codeAt(x + dx[d], y + dy[d]);
        if (code < 0 || code == kCat) continue;
        b.at(x, y) = code;
        ++i;
    }
    return b;
}

Result generateLevel(const LevelPlan& plan, std::uint64_t seed, int maxCandidates, int mutations) {
    const int limit = porcamo::levels::moveLimit(plan.level - 1);
    Result best;
    for (int c = 0; c < maxCandidates && best.fitness >= 0.04; ++c) {
        std::mt19937_64 rng(mixSeed(seed, plan.level, c));
        Board board;
        if (c % 2 == 0)
            fillPieces(board, plan, rng, pick(rng, 13));
        else
            fillRegions(board, plan, rng, 6 + pick(rng, 4 + plan.level / 4), pick(rng, 6));
        if (!placeCats(board, plan, rng)) continue;
        ensureKinds(board, plan, rng);
        const Evaluation e = evaluate(board, plan.level, limit);
        const double f = fitness(plan, e, limit);
        ++best.candidates;
        if (f < best.fitness) best = {board, e, f, best.candidates};
    }
    // Then climb from the best layout by small changes, keeping any that scores no worse.
    std::mt19937_64 rng(mixSeed(seed, plan.level, -1));
    for (int m = 0; (m < mutations || (best.fitness >= kReject && m < 4 * mutations)) && best.fitness >= 0.04; ++m) {
        Board board = mutate(best.board, plan, rng);
        ensureKinds(board, plan, rng);
        const Evaluation e = evaluate(board, plan.level, limit);
        const double f = fitness(plan, e, limit);
        ++best.candidates;
        if (f <= best.fitness) best = {board, e, f, best.candidates};
    }
    return best;
}

// Writes the source in the root .clang-format's layout, so the format check passes it as written; the table is
// fenced off from the formatter, which would pack each board's nine rows of nine into long lines.
bool writeSource(const char* path, const std::vector<int>& levels, const std::vector<Result>& results,
                 std::uint64_t seed) {
    std::FILE* f = std::fopen(path, "w");
    if (!f) return false;
    std::fprintf(f, "// Generated by porcamo_levelgen (tools/levelgen), seed %llu: the levels not authored by hand.\n",
                 static_cast<unsigned long long>(seed));
    std::fprintf(f, "#include \"levels/layout_sources.h\"\n\nnamespace porcamo::levels::detail {\nnamespace {\n\n");
    std::fprintf(f, "struct GeneratedLevel {\n    int level;\n    int cells[81];\n};\n\n");
    std::fprintf(f, "// clang-format off\nconstexpr GeneratedLevel kLevels[] = {\n");
    for (std::size_t i = 0; i < results.size(); ++i) {
        int codes[81];
        porcamo::rules::layoutFromBoard(results[i].board, codes);
        std::fprintf(f, "    {%d, {\n", levels[i]);
        for (int r = 0; r < 9; ++r) {
            std::fprintf(f, "        ");
            for (int c = 0; c < 9; ++c) std::fprintf(f, "%d,%s", codes[r * 9 + c], c < 8 ? " " : "\n");
        }
        std::fprintf(f, "    }},\n");
    }
    std::fprintf(f, "};\n// clang-format on\n\n}  // namespace\n\n");
    std::fprintf(f,
                 "const int* generatedLayout(int levelNumber) {\n"
                 "    for (const GeneratedLevel& l : kLevels)\n"
                 "        if (l.level == levelNumber) return l.cells;\n"
                 "    return nullptr;\n}\n\n}  // namespace porcamo::levels::detail\n");
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t seed = kDefaultSeed;
    int maxCandidates = 60, mutations = 400;
    const char* out = "levels/level_layouts.cpp";
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--seed") && hasValue)
            seed = std::strtoull(argv[++i], nullptr, 0);
        else if (!std::strcmp(argv[i], "--candidates") && hasValue)
            maxCandidates = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--mutations") && hasValue)
            mutations = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--out") && hasValue)
            out = argv[++i];
        else if (!std::strcmp(argv[i], "--threads") && hasValue)
            threads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else {
            std::fprintf(
                stderr,
                "usage: porcamo_levelgen [--seed N] [--candidates N] [--mutations N] [--threads N] [--out FILE]\n");
            return 2;
        }
    }
    const auto plans = porcamo::levelgen::makePlans();
    std::vector<int> levels;
    for (const LevelPlan& p : plans)
        if (!porcamo::levelgen::isFixedLevel(p.level)) levels.push_back(p.level);
    std::vector<Result> results(levels.size());
    std::atomic<std::size_t> nextIndex{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (std::size_t i; (i = nextIndex++) < levels.size();)
                results[i] =
                    generateLevel(plans[static_cast<std::size_t>(levels[i] - 1)], seed, maxCandidates, mutations);
        });
    }
    for (std::thread& t : pool) t.join();
    int failed = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Result& r = results[i];
        const LevelPlan& p = plans[static_cast<std::size_t>(levels[i] - 1)];
        const bool ok = r.fitness < kReject;
        failed += !ok;
        std::printf("%3d %s target %.2f win %.3f three %.3f min %2d/%2d stars %d left %2d tried %d\n", p.level,
                    ok ? "ok  " : "FAIL", p.targetWin, r.eval.win, r.eval.threeStars, r.eval.minMoves,
                    porcamo::levels::moveLimit(p.level - 1), r.eval.stars, r.eval.piecesLeft, r.candidates);
    }
    if (failed) {
        std::fprintf(stderr, "levelgen: %d level(s) found no layout meeting the plan; nothing written\n", failed);
        return 1;
    }
    if (!writeSource(out, levels, results, seed)) {
        std::fprintf(stderr, "levelgen: cannot write %s\n", out);
        return 1;
    }
    std::printf("wrote %s\n", out);
    return 0;
}
