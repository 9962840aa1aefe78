// A long seeded random play through the real play scene over all 100 levels: random taps on and around the
// board, the pause menu opened and closed by button and back key, retries, and on every level a winning
// line to the clear and the next level in place. After every move at rest the board must be sound, and the
// phase, looked at after every frame and every act the soak sends, must change only by the steps of the
// scene's table and only as the acts ask: a tap of the winning line starts a move, the back key and the
// pause button open and close the menu, next and retry start the level they name.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "levels/level_data.h"
#include "scenes/play/play_tags.h"
#include "state/common_item.h"
#include "support/play_session.h"
#include "tests/rules/winning_sequences.h"

#ifndef PORCAMO_SOAK_TAPS
// The tap budget of the whole run, which a build may define for itself. It is shared out over the
// levels, and the test also requires that at least this many taps were made. With 10000, level 1
// gets 10000 / 100 = 100 random steps.
#define PORCAMO_SOAK_TAPS 10000
#endif

namespace porcamo::test {
namespace {

struct Cell {
    int x, y;
};

class Soak {
public:
    // The seed is fixed, so the same budget and the same game give the same acts again and a fault
    // can be replayed.
    explicit Soak(PlaySession& play) : play_(play), rng_(20261224) {}

    int taps = 0;
    int moves = 0;
    int faults = 0;
    std::vector<std::string> firstFaults;

    void playLevel(int level, const std::vector<Cell>& win, int randomTaps) {
        movesMade_ = 0;
        for (int i = 0; i < randomTaps && !cleared(); ++i) randomStep();
        if (!cleared()) {
            restartForTheWinningLine();
            for (const Cell& c : win) {
                if (!idle()) {
                    fault("level " + std::to_string(level) + ": the winning line met a busy board");
                    break;
                }
                tap(game().boardView().cellCentre(c.x, c.y));
                if (!game().moveInProgress()) {
                    fault("level " + std::to_string(level) + ": a tap of the winning line was not taken");
                    break;
                }
                finishMove();
            }
        }
        if (!cleared()) {
            fault("level " + std::to_string(level) + " was not cleared");
            return;
        }
        while (game().resultAnimating()) advance(kFrame);
        if (level == 100) return;
        GameScene& g = game();
        const eng::Vec2 next =
            g.clearPanel().nodes().nextMenu->convertToWorldSpace(g.clearPanel().nodes().nextItem->getPosition());
        ++taps;
        play_.session().multitap(next, next);
        look("two fingers on next");
        tap(next);
        advance(0.8 + kFrame);
        movesMade_ = 0;
        if (!play_.hasGame() || game().level() != level + 1 || game().inputLocked())
            fault("next after level " + std::to_string(level) + " did not start the level after it");
        else
            checkAtRest("the start of level " + std::to_string(level + 1));
    }

private:
    GameScene& game() { return play_.game(); }
    bool idle() { return !game().inputLocked() && !game().moveInProgress() && !game().paused(); }
    // True only while the result is animating. Once playLevel has waited that animation out, this
    // no longer tells a cleared level, so it has to be asked before the wait.
    bool cleared() { return play_.hasGame() && game().inputLocked() && game().resultAnimating(); }
    // A loss is seen either from its phase or, when the phase has moved on, from the notice
    // standing lower than the top of the screen. Both count only while input is locked.
    bool failed() {
        return play_.hasGame() && game().inputLocked() && (game().phase() == play::Phase::NotClearing || failShown());
    }
    bool failShown() { return game().notClearPanel().nodes().notice->getPositionY() < game().visibleSize().height; }
    // Gives 0 to n - 1, so draw(100) gives 0 to 99; n must not be 0. The plain remainder keeps the
    // sequence the same with every standard library, which the standard distributions do not
    // promise.
    uint32_t draw(uint32_t n) { return rng_() % n; }

    void tap(eng::Vec2 p) {
        ++taps;
        play_.tap(p);
        look("a tap");
    }

    void back(const std::string& when) {
        play_.session().back();
        look(when);
    }

    // Frame by frame, looking at the phase after each.
    void advance(double seconds) {
        for (long frame = std::lround(seconds / kFrame); frame > 0; --frame) {
            play_.advanceFrames(1);
            look("a frame");
        }
    }

    // The phase as the player's side sees it: a change since the last look must be one step of the table, and
    // a scene is replaced only from the leaving phase.
    void look(const std::string& when) {
        if (!play_.hasGame()) return;
        GameScene& g = game();
        const std::shared_ptr<GameScene> before = seenScene_.lock();
        if (before.get() != &g) {
            // The scene left is gone, or still on its way out: it went there from the phase last seen.
            const play::Phase left = before ? before->phase() : seen_;
            if (sawScene_ &&
                (left != play::Phase::Leaving || (seen_ != left && !play::stepAllowed(seen_, play::Phase::Leaving))))
                fault(when + ": the scene was replaced from " + play::phaseName(seen_));
            sawScene_ = true;
            seenScene_ = std::static_pointer_cast<GameScene>(g.shared_from_this());
            seen_ = g.phase();
            return;
        }
        if (g.phase() != seen_ && !play::stepAllowed(seen_, g.phase()))
            fault(when + ": a phase step outside the table, " + play::phaseName(seen_) + " -> " +
                  play::phaseName(g.phase()));
        seen_ = g.phase();
        if (g.moveInProgress() != (g.phase() == play::Phase::Moving)) fault(when + ": moveInProgress disagrees");
    }

    // Counts every fault but keeps the text of the first ten only, as later ones are often
    // consequences.
    void fault(const std::string& what) {
        ++faults;
        if (firstFaults.size() < 10) firstFaults.push_back(what);
    }

    // One random act of a player: mostly a tap somewhere on the board, sometimes anywhere on the screen,
    // sometimes the pause menu.
    void randomStep() {
        if (failed()) {
            advance(3.1);
            GameScene& g = game();
            const eng::Vec2 retry = g.notClearPanel().nodes().retryMenu->convertToWorldSpace(
                g.notClearPanel().nodes().retryItem->getPosition());
            tap(retry);
            advance(0.8);
            movesMade_ = 0;
            if (!play_.hasGame() || game().inputLocked()) fault("retry after a loss did not start the level");
            return;
        }
        const uint32_t r = draw(100);
        const float w = game().visibleSize().width;
        const float h = game().visibleSize().height;
        if (r < 6) {
            pauseAndChoose();
            return;
        }
        eng::Vec2 point;
        if (r < 12) {
            point = {static_cast<float>(draw(static_cast<uint32_t>(w))),
                     static_cast<float>(draw(static_cast<uint32_t>(h)))};
        } else {
            const eng::Vec2 low = game().boardView().cellCentre(0, 0), high = game().boardView().cellCentre(8, 8);
            point = {low.x - 20 + static_cast<float>(draw(static_cast<uint32_t>(high.x - low.x + 40))),
                     low.y - 20 + static_cast<float>(draw(static_cast<uint32_t>(high.y - low.y + 40)))};
        }
        const bool wasIdle = idle();
        tap(point);
        if (!play_.hasGame()) {
            fault("a random tap left the play scene");
            return;
        }
        // A random tap on the pause button opened the menu: the back key closes it.
        if (game().paused()) back("the back key on the pause menu");
        if (game().moveInProgress()) {
            if (!wasIdle) fault("a tap started a move on a busy board");
            finishMove();
        }
    }

    void pauseAndChoose() {
        if (!idle()) return;
        const bool byKey = draw(2) == 0;
        if (byKey) {
            back("the back key in play");
        } else {
            tap(play::Hud::pauseButtonAt(game().visibleSize()));
        }
        if (!game().paused()) {
            fault("the pause menu did not open on an idle board");
            return;
        }
        GameScene& g = game();
        const uint32_t choice = draw(3);
        if (choice == 0) {
            back("the back key on the pause menu");
        } else {
            eng::Menu* menu = choice == 1 ? g.pauseMenu().nodes().backMenu : g.pauseMenu().nodes().retryMenu;
            tap(menu->convertToWorldSpace(menu->getChildren().front()->getPosition()));
            if (choice == 2) movesMade_ = 0;
        }
        if (game().paused() || game().getChildByTag(play::kPauseWindowTag)) fault("the pause menu did not close");
        if (game().moveInProgress()) fault("the touch that closed the pause menu started a move");
        checkAtRest("after the pause menu");
    }

    void restartForTheWinningLine() {
        if (failed()) {
            randomStep();  // the loss's retry
            return;
        }
        back("the back key for a restart");
        GameScene& g = game();
        if (!g.paused()) {
            fault("no pause menu to restart the level from");
            return;
        }
        tap(g.pauseMenu().nodes().retryMenu->convertToWorldSpace(
            g.pauseMenu().nodes().retryMenu->getChildren().front()->getPosition()));
        movesMade_ = 0;
    }

    void finishMove() {
        ++moves;
        ++movesMade_;
        for (int frame = 0; game().moveInProgress(); ++frame) {
            if (frame == 600) {
                fault("a move never came to rest");
                return;
            }
            advance(kFrame);
        }
        advance(kFrame);
        checkAtRest("after a move");
    }

    // Recounts the board cell by cell and compares it with the totals the game keeps beside it. It
    // may be called only at rest, with movesMade_ up to date.
    void checkAtRest(const std::string& when) {
        GameScene& g = game();
        int pieces = 0, cats = 0;
        bool emptyColumnSeen = false;
        for (int x = 0; x < 9; ++x) {
            bool gap = false;
            int inColumn = 0;
            for (int y = 0; y < 9; ++y) {
                const int code = g.play().board.at(x, y);
                // -1 is an empty cell and y rises from the bottom. A column reading 2, -1, 3 is
                // reported at the 3, which should have fallen.
                if (code == -1) {
                    gap = true;
                    continue;
                }
                if (gap) fault(when + ": column " + std::to_string(x) + " has a hole under a piece");
                ++inColumn;
                ++pieces;
                cats += code == 5;
            }
            // Columns must close up to the left: column 4 holding a piece while column 3 is empty
            // is a fault.
            if (inColumn > 0 && emptyColumnSeen) fault(when + ": a column stands right of an empty one");
            if (inColumn == 0) emptyColumnSeen = true;
        }
        if (pieces != g.play().piecesLeft) fault(when + ": piecesLeft disagrees with the board");
        // With two cats in the level and one still on the board, catsFreed must be 1.
        if (g.play().catsFreed != g.play().catCount - cats) fault(when + ": catsFreed disagrees with the board");
        // The limits are indexed from 0, so level 7 reads entry 6.
        if (g.play().movesLeft != levels::moveLimit(g.level() - 1) - movesMade_)
            fault(when + ": the move count disagrees with the moves made");
        if (g.hud().nodes().moves->getString() != std::to_string(g.play().movesLeft))
            fault(when + ": the moves label is stale");
    }

    PlaySession& play_;
    std::mt19937 rng_;
    int movesMade_ = 0;
    std::weak_ptr<GameScene> seenScene_;
    bool sawScene_ = false;
    play::Phase seen_ = play::Phase::Ready;
};

TEST(Soak, SeededRandomPlayOverAllLevelsKeepsTheBoardSound) {
    // The winning lines the rules tests check, one a level.
    std::map<int, std::vector<Cell>> lines = readWinningSequences<Cell>(PORCAMO_WINNING_SEQUENCES);
    PlayOptions options;
    // Every level already has its best: the page gates let the player on (they are tested on their own).
    for (int n = 1; n <= 100; ++n) options.stored["UDSTAR" + CommonItem::digitString(n, 3)] = 3;
    PlaySession play(options);
    Soak soak(play);
    const auto start = std::chrono::steady_clock::now();
    for (int level = 1; level <= 100; ++level) {
        ASSERT_TRUE(play.hasGame());
        ASSERT_EQ(play.game().level(), level) << soak.firstFaults.size();
        // Indexing the map adds an empty line for a level it lacks, so a missing level stops the
        // test here with its number.
        ASSERT_FALSE(lines[level].empty()) << "no winning line for level " << level;
        const int left = PORCAMO_SOAK_TAPS - soak.taps;
        // The taps still owed are shared among the levels still to play, so early clears are made
        // up later. At level 51 with 6000 taps made, 4000 / 50 gives 80 steps. At least 10 are
        // played even when the budget is spent.
        soak.playLevel(level, lines[level], std::max(10, left / (101 - level)));
        // Levels after a faulty one would start from a doubtful state, so the run ends and
        // reports.
        if (soak.faults > 0 || !play.hasGame()) break;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("taps", soak.taps);
    RecordProperty("moves", soak.moves);
    std::printf("soak: %d taps, %d moves, %.1f s of play in %.1f s\n", soak.taps, soak.moves, play.time(), seconds);
    for (const std::string& f : soak.firstFaults) ADD_FAILURE() << f;
    EXPECT_EQ(soak.faults, 0);
    EXPECT_GE(soak.taps, PORCAMO_SOAK_TAPS);
    // Time enough passes after the last clear to show that the scene stays on level 100.
    play.advance(12.6);
    ASSERT_TRUE(play.hasGame());
    EXPECT_EQ(play.game().level(), 100);
}

}  // namespace
}  // namespace porcamo::test
