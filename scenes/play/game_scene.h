// The play scene: one level of the puzzle on screen, its taps and the phases of a move (eat, fall, escape,
// close up, judge), with the result panels and overlays that the build puts off screen.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/scene.h"
#include "engine/core/touch.h"
#include "rules/move.h"
#include "scenes/play/board_cursor.h"
#include "scenes/play/board_view.h"
#include "scenes/play/hint_guide.h"
#include "scenes/play/play_phase.h"
#include "scenes/play/play_tags.h"
#include "scenes/shared/banner_fetcher.h"
#include "scenes/shared/help_overlay.h"

namespace eng {
class Label;
class Menu;
class MenuItem;
class Sprite;
struct HttpResponse;
}  // namespace eng

class GameScene : public eng::Layer {
public:
    // A new engine scene holding a new play scene layer of `level` (1 … 100); null when the build fails.
    static std::shared_ptr<eng::Scene> createScene(int level);
    // A new play scene layer of `level`, built; null when the build fails.
    static std::shared_ptr<GameScene> create(int level);

    explicit GameScene(int startLevel) : level(startLevel) {}

    ~GameScene() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool init() override;
    void onTouchesEnded(const std::vector<eng::Touch>& touches);

    // The level in play as the rules keep it: the board, moves left, cats freed, pieces left. The screen
    // catches up with it as a move plays.
    const porcamo::rules::Play& play() const { return play_; }
    const porcamo::play::BoardView& boardView() const { return *boardView_; }
    // What the scene is doing; the steps it took are checked against porcamo::play::phaseSteps().
    porcamo::play::Phase phase() const { return phase_.now(); }
    const porcamo::play::PhaseMachine& phases() const { return phase_; }
    // The dump's flags, read from the phase and the parts.
    bool moveInProgress() const;
    bool inputLocked() const;
    bool paused() const;
    bool resultAnimating() const;
    bool reviewShown() const { return review_ != ReviewWindow::Away; }
    bool bannerShown() const { return bannerShown_; }

    void soundPlay(std::string path);

    // --- end of a level ---
    void gameClear();
    // Saves a clear rated `stars`: the best rating, the star total, the next level opened.
    void saveClear(int stars);
    void gameNotClear(int reason);
    void tapNGRetry(eng::Node* sender);
    void tapNGTitle(eng::Node* sender);

    // One paper piece of the final clear's confetti, waiting above the screen, then falling off it.
    void createKamihubuki();

    // --- clear panel, next stage and leaving ---
    void tapEnd(eng::Node* sender);
    void tapTwetter(eng::Node* sender);
    // The share capture's completion: the dialog when the file was written; the share button works again.
    void afterCaptured(bool succeeded, std::string outputFile);
    void tapNextStage(eng::Node* sender);
    void tapTitle(eng::Node* sender);
    void tapRetry(eng::Node* sender);
    void tapBackGame(eng::Node* sender);

    // --- pause menu ---
    void tapStop(eng::Node* sender);
    // Opens the pause menu when closed, closes it when open; nothing while the board is busy or locked.
    void stopTap();

    // --- hint and keyboard ---
    // H and the pause menu's hint button: the move to make pulses, or a notice says no win is left.
    void askHint();
    void tapHint(eng::Node* sender);
    // A key the focus did not take: the hint, the board cursor and its tap. False for the pause menu's keys.
    bool onKey(const std::string& key);
    const porcamo::play::HintGuide& hint() const { return *hint_; }
    const porcamo::play::BoardCursor& cursor() const { return *cursor_; }

    // --- review prompt ---
    void tapReview(eng::Node* sender);
    void tapReviewAfter(eng::Node* sender);
    void afterReviewWin();

    // --- how-to-play overlay (built only on a first play) and promotion banner (hidden until a clear) ---
    HelpOverlay help;
    BannerFetcher bannerFetcher{*this,
                                {"promotion:play-banner", porcamo::play::z::kBanner, porcamo::play::kBannerTag, false},
                                [this] { return promotionReplyWanted(); }};

    // --- the headless driver's view ---
    // The play scene layer of the running scene, or null.
    static GameScene* running();
    nlohmann::json dumpState() const;
    // "hint": the search under way, the cells pulsing, the notice shown; "cursor": the board cursor's cell.
    nlohmann::json hintState() const;
    // Tests only: lays out an arbitrary board in place of the current one (81 codes in stored order, top row
    // first; -1 for an empty cell) with a move count, as if the level had started so.
    void loadLayoutForTesting(const std::array<int, 81>& codes, int moves);

    // --- scene ---
    eng::Size visibleSize;
    float bottomMargin = 0;
    float topMargin = 0;
    bool tallScreen = false;
    bool bannerEnabled = false;
    int level = 0;
    int totalStars = 0;
    int reviewDone = 0;
    eng::Sprite* fieldSprite = nullptr;
    eng::Label* levelLabel = nullptr;
    eng::Label* movesLabel = nullptr;
    eng::Label* catsFreedLabel = nullptr;
    eng::Label* catCountLabel = nullptr;

    // --- clear panel ---
    eng::Sprite* clearBack = nullptr;
    eng::Sprite* scoreBack = nullptr;
    eng::Label* clearLevelLabel = nullptr;
    eng::Sprite* starSlot[3] = {};
    eng::Sprite* starMark[3] = {};
    eng::MenuItem* clearEndItem = nullptr;
    eng::MenuItem* clearShareItem = nullptr;
    eng::MenuItem* clearNextItem = nullptr;
    eng::Menu* clearEndMenu = nullptr;
    eng::Menu* clearShareMenu = nullptr;
    eng::Menu* clearNextMenu = nullptr;

    // --- review prompt ---
    eng::Sprite* reviewWindow = nullptr;
    eng::MenuItem* reviewLaterItem = nullptr;
    eng::MenuItem* reviewNowItem = nullptr;
    eng::Menu* reviewLaterMenu = nullptr;
    eng::Menu* reviewNowMenu = nullptr;

    // --- not cleared ---
    eng::Sprite* failMask = nullptr;
    eng::Sprite* failSprite = nullptr;
    eng::MenuItem* failRetryItem = nullptr;
    eng::MenuItem* failTitleItem = nullptr;
    eng::Menu* failRetryMenu = nullptr;
    eng::Menu* failTitleMenu = nullptr;

    // --- pause menu (exists only while paused) ---
    eng::Menu* pauseBackMenu = nullptr;
    eng::Menu* pauseGiveUpMenu = nullptr;
    eng::Menu* pauseRetryMenu = nullptr;
    eng::Menu* pauseHintMenu = nullptr;

    // The confetti's uniform 32-bit source: the driver's seed in a headless run, the device's otherwise.
    std::mt19937 confettiRandom;

private:
    enum class ReviewWindow { Away, Up, Closing };

    porcamo::play::PhaseMachine phase_{porcamo::play::Phase::Ready};
    ReviewWindow review_ = ReviewWindow::Away;
    bool bannerShown_ = false;
    // The touch a button of the scene acted on reaches the scene's listener too; it must not act again there.
    bool touchTakenByButton_ = false;
    porcamo::rules::Play play_;
    std::unique_ptr<porcamo::play::BoardView> boardView_;
    std::unique_ptr<porcamo::play::HintGuide> hint_;
    std::unique_ptr<porcamo::play::BoardCursor> cursor_;
    eng::MenuItem* pauseItem_ = nullptr;
    // Run once every piece of the last fall has landed (checked each frame).
    std::function<void()> whenBoardAtRest_;

    float fieldTop() const;
    // Runs fn on the scene after delay seconds (a timed action, stopped when the scene is left).
    void after(double delay, std::function<void()> fn);
    // Starts the level afresh on this board with this many moves: pieces, kittens, counters and labels.
    void startLevel(const porcamo::rules::Board& board, int moves);
    // The steps of a move the rules have played, on the screen's timeline.
    void playMove(const std::shared_ptr<const porcamo::rules::MoveTrace>& trace, int code);
    void fallThen(const std::vector<porcamo::rules::FallMove>& moves, std::function<void()> next);
    void checkCats(const std::shared_ptr<const porcamo::rules::MoveTrace>& trace, std::size_t index, int freedBefore);
    void shiftThen(const std::shared_ptr<const porcamo::rules::MoveTrace>& trace, std::size_t index, int freedBefore);
    void endMove(const std::shared_ptr<const porcamo::rules::MoveTrace>& trace, std::size_t index, int freedBefore);
    // totalStars = the sum of the best ratings the store keeps for levels 1 … 100.
    void recountStars();
    bool tapBoard(eng::Vec2 point);
    bool tapCell(const porcamo::rules::Cell& cell);
    void buildKeys();
    // Each frame: the hint's next slice, the cursor after a move, and whether it shows.
    void updateKeys();
    bool boardTakesKeys() const;
    void pointAtRetry();
    void openBannerLink();
    // A promotion reply may act on this scene: it is the play scene and is not being replaced.
    bool promotionReplyWanted() const;
    void buildHud();
    void buildClearPanel();
    // The score plate's height on screen; the rest of the clear panel is placed from it.
    float clearPlateY() const;
    // Puts every clear panel node back on its place one screen width to the right.
    void resetClearPanel();
    void slideIn(eng::Node* node);
    void revealStars(int stars);
    void revealStarsQuietly(int stars);
    // Brings up the promotion banner, when one has arrived.
    void showBanner();
    void spinStar(int index);
    // Lays out the current level afresh: board, counters and labels.
    void restartLevel();
    void onBackKey();
    void buildReviewWindow();
    void buildNotClearPanel();
};
