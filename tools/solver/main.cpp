// Command line of the solver: proves levels winnable and reports moves, stars and how random play fares.
#include "levels/level_data.h"
#include "solver/search.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: porcamo_solver [--level N | --all] [--beam W] [--budget STATES] [--playouts N]\n"
                 "                      [--no-stars] [--sequences FILE] [--markdown]\n"
                 "  --sequences FILE  write one winning tap sequence per level (\"level x,y x,y ...\")\n");
}

// Taps (1,2) and (3,4) give "1,2 3,4"; an empty list gives an empty string.
std::string format(const std::vector<porcamo::solver::Tap>& taps) {
    std::string s;
    for (const auto& t : taps) s += (s.empty() ? "" : " ") + std::to_string(t.x) + "," + std::to_string(t.y);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1, last = porcamo::levels::kLevelCount, playouts = porcamo::solver::kPlayouts;
    porcamo::solver::Options options;
    const char* sequencesPath = nullptr;
    bool markdown = false;
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value but comes last matches no branch below and ends in the
        // usage text with exit code 2.
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--all")) {
            // Resets the range, so the later of --all and --level wins: "--level 5 --all" runs
            // every level.
            first = 1, last = porcamo::levels::kLevelCount;
        } else if (!std::strcmp(argv[i], "--level") && hasValue) {
            // Text that is not a number becomes 0, which the range test after the loop refuses.
            first = last = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--beam") && hasValue) {
            options.beamWidth = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--budget") && hasValue) {
            options.exactBudget = std::strtoull(argv[++i], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--playouts") && hasValue) {
            playouts = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--no-stars")) {
            options.searchStars = false;
        } else if (!std::strcmp(argv[i], "--markdown")) {
            markdown = true;
        } else if (!std::strcmp(argv[i], "--sequences") && hasValue) {
            sequencesPath = argv[++i];
        } else {
            usage();
            return 2;
        }
    }
    // Both range options keep first <= last, so testing the low end of one and the high end of the
    // other covers the range. This runs before the sequences file is opened, so a refused range or
    // beam does not empty an existing file.
    if (first < 1 || last > porcamo::levels::kLevelCount || options.beamWidth < 1) {
        std::fprintf(stderr, "solver: level must be 1 … 100 and the beam at least 1\n");
        return 2;
    }
    // Mode "w" empties the file at once. Opening it before the search makes an unwritable path
    // fail before any solving time is spent.
    std::FILE* sequences = sequencesPath ? std::fopen(sequencesPath, "w") : nullptr;
    if (sequencesPath && !sequences) {
        std::fprintf(stderr, "solver: cannot write %s\n", sequencesPath);
        return 1;
    }
    if (sequences) std::fprintf(sequences, "# level, then the taps (column,row) of a win within its move limit\n");
    int failures = 0;
    // A tool run reports its own wall time; the search itself never reads a clock.
    const auto allStart = std::chrono::steady_clock::now();
    if (markdown) {
        std::printf(
            "| Level | Limit | Cats (top row) | Kinds | Fewest moves | Best stars | Random wins | Random 3 stars | "
            "States | ms |\n");
        std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    } else {
        std::printf("level limit clear min exact stars random3* randomWin states ms sequence\n");
    }
    for (int level = first; level <= last; ++level) {
        const auto start = std::chrono::steady_clock::now();
        // Levels are numbered from 1 on the command line and in the output, but the level data is
        // indexed from 0.
        const porcamo::rules::Board board = porcamo::levels::startBoard(level - 1);
        const int limit = porcamo::levels::moveLimit(level - 1);
        const auto report = porcamo::solver::solve(board, limit, options);
        // The seed depends on the level number alone, so a level run by itself gets the same seed
        // as in a run over all levels.
        const auto random =
            porcamo::solver::randomPlayouts(board, limit, playouts, porcamo::solver::playoutSeed(level));
        // The time covers the playouts as well as the solve, so a larger --playouts raises it.
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Adds 1 for a level with no win found; the total decides the exit code.
        failures += !report.clearable;
        if (markdown) {
            int cats = 0, top = 0, kinds = 0;
            for (int x = 0; x < porcamo::rules::kSize; ++x)
                for (int y = 0; y < porcamo::rules::kSize; ++y) {
                    cats += board.at(x, y) == porcamo::rules::kCat;
                    top += board.at(x, y) == porcamo::rules::kCat && y == porcamo::rules::kSize - 1;
                    // Kinds are numbered from 0, so the count is the highest one on the board plus
                    // one: cells holding 0, 2 and 3 give 4. Cats are left out, since their value
                    // would otherwise enter the maximum.
                    if (board.at(x, y) != porcamo::rules::kCat) kinds = std::max(kinds, board.at(x, y) + 1);
                }
            // "≤ " marks a move count that is only an upper bound, because the solver did not
            // prove it minimal. A share of 0.25 prints as "25.0 %" here but as 0.250 in the plain
            // table, which also puts the three-star share before the win share.
            std::printf("| %d | %d | %d (%d) | %d | %s%d | %d | %.1f %% | %.1f %% | %llu | %.0f |\n", level, limit,
                        cats, top, kinds, report.minExact ? "" : "≤ ", report.minMoves, report.bestStars,
                        100 * random.winShare, 100 * random.threeStarShare,
                        static_cast<unsigned long long>(report.states), ms);
        } else {
            // "NO " is padded to the width of "yes" to keep the columns aligned.
            std::printf("%3d %2d %s %2d %s %d %5.3f %5.3f %8llu %7.1f %s\n", level, limit,
                        report.clearable ? "yes" : "NO ", report.minMoves,
                        report.minExact ? "=" : "<=", report.bestStars, random.threeStarShare, random.winShare,
                        static_cast<unsigned long long>(report.states), ms, format(report.winning).c_str());
        }
        // A level without a win gets no line, so a reader of the file must go by the level number
        // at the start of each line, not by its position.
        if (sequences && report.clearable) std::fprintf(sequences, "%d %s\n", level, format(report.winning).c_str());
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - allStart).count();
    std::printf("%d level(s), %d not clearable, %.2f s\n", last - first + 1, failures, total);
    if (sequences) std::fclose(sequences);
    // Exit code 1 means a level was not cleared or the sequences file could not be opened; 2 is
    // kept for a bad command line.
    return failures ? 1 : 0;
}
