// The play scene: one level of the puzzle on screen. It holds the level as the rules keep it, plays each move
// the rules decided on the board view, and composes the parts around the board (heads-up display, clear
// panel, review prompt, not-cleared panel, pause menu, promotion banner, confetti, how-to-play pages). What it
// may do next is its phase.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/scene.h"
#include "engine/core/touch.h"
#include "rules/move.h"
#include "scenes/play/board_cursor.h"
#include "scenes/play/board_view.h"
#include "scenes/play/clear_panel.h"
#include "scenes/play/confetti.h"
#include "scenes/play/hint_guide.h"
#include "scenes/play/hud.h"
#include "scenes/play/not_clear_panel.h"
#include "scenes/play/pause_menu.h"
#include "scenes/play/play_phase.h"
#include "scenes/play/promotion_banner.h"
#include "scenes/play/review_prompt.h"
#include "scenes/shared/help_overlay.h"
#include "scenes/shared/screen_layout.h"

class GameScene : public eng::Layer {
public:
    // A new engine scene holding a new play scene layer of `level` (1 … 100); null when the build fails.
    static std::shared_ptr<eng::Scene> createScene(int level);
    // A new play scene layer of `level`, built; null when the build fails.
    static std::shared_ptr<GameScene> create(int level);

    explicit GameScene(int startLevel) : level_(startLevel) {}

    ~GameScene() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool init() override;

    // --- what the scene shows, read only ---
    // The level in play as the rules keep it: the board, moves left, cats freed, pieces left. The screen
    // catches up with it as a move plays.
    const porcamo::rules::Play& play() const { return play_; }
    int level() const { return level_; }
    // The sum of the best ratings the store keeps for levels 1 … 100.
    int totalStars() const { return totalStars_; }
    int reviewDone() const { return reviewDone_; }
    const ScreenLayout& screen() const { return screen_; }
    eng::Size visibleSize() const { return screen_.visible; }
    float bottomMargin() const { return screen_.bottomMargin; }
    // What the scene is doing; the steps it took are checked against porcamo::play::phaseSteps().
    porcamo::play::Phase phase() const { return phase_.now(); }
    const porcamo::play::PhaseMachine& phases() const { return phase_; }
    // The dump's flags, read from the phase and the parts.
    bool moveInProgress() const;
    bool inputLocked() const;
    bool paused() const;
    bool resultAnimating() const;
    bool reviewShown() const { return review_.shown(); }
    bool bannerShown() const { return banner_.shown(); }

    const porcamo::play::BoardView& boardView() const { return *boardView_; }
    const porcamo::play::Hud& hud() const { return hud_; }
    const porcamo::play::ClearPanel& clearPanel() const { return clearPanel_; }
    const porcamo::play::ReviewPrompt& reviewPrompt() const { return review_; }
    const porcamo::play::NotClearPanel& notClearPanel() const { return notClearPanel_; }
    const porcamo::play::PauseMenu& pauseMenu() const { return *pauseMenu_; }
    const HelpOverlay& help() const { return help_; }
    const BannerFetcher& bannerFetcher() const { return banner_.fetcher(); }
    const porcamo::play::HintGuide& hint() const { return *hint_; }
    const porcamo::play::BoardCursor& cursor() const { return *cursor_; }

    // --- the headless driver's view ---
    // The play scene layer of the running scene, or null.
    static GameScene* running();
    nlohmann::json dumpState() const;
    // "hint": the search under way, the cells pulsing, the notice shown; "cursor": the board cursor's cell.
    nlohmann::json hintState() const;

    // --- tests only ---
    // Lays out an arbitrary board in place of the current one (81 codes in stored order, top row first; -1 for
    // an empty cell) with a move count, as if the level had started so.
    void loadLayoutForTesting(const std::array<int, 81>& codes, int moves);
    // The banner's addresses and replies, as the promotion server's would set them.
    BannerFetcher& bannerFetcherForTesting() { return banner_.fetcher(); }
    // The share button's tap and its capture's completion, within one frame as two quick taps would be.
    void shareForTesting() { share(); }
    void shareCapturedForTesting(bool succeeded, const std::string& file) { afterCaptured(succeeded, file); }

private:
    using Trace = std::shared_ptr<const porcamo::rules::MoveTrace>;

    // --- input ---
    void onTouchesEnded(const std::vector<eng::Touch>& touches);
    // Returns whether a group was eaten.
    bool tapBoard(eng::Vec2 point);
    bool tapCell(const porcamo::rules::Cell& cell);
    void onBackKey();
    void tapPause();

    // --- hint and keyboard ---
    void buildKeys();
    // H and the pause menu's hint button: the move to make pulses, or a notice says no win is left.
    void askHint();
    // A key the focus did not take: the hint, the board cursor and its tap. False for the pause menu's keys.
    bool onKey(const std::string& key);
    // Each frame: the hint's next slice, the cursor after a move, and whether it shows.
    void updateKeys();
    bool boardTakesKeys() const;
    void pointAtRetry();
    // The back key on a result panel at rest; false when no panel takes it.
    bool panelBackKey();
    // The button Enter presses on a result panel at rest when no button has the focus; null elsewhere.
    eng::MenuItem* panelDefaultButton() const;

    // --- a move, on the screen's timeline ---
    // Starts the level afresh on this board with this many moves: pieces, kittens, counters and labels.
    void startLevel(const porcamo::rules::Board& board, int moves);
    // The current level afresh.
    void restartLevel();
    // The move's animation (move_animation.h) plays the trace; the counters follow it.
    void playMove(const Trace& trace);
    void endMove(porcamo::rules::MoveEnd end);

    // --- end of a level ---
    void gameClear();
    // Saves a clear rated `stars`: the best rating, the star total, the next level opened.
    void saveClear(int stars);
    void gameNotClear(int reason);
    void revealStars(int stars);
    void revealStarsQuietly(int stars);

    // --- the buttons' taps ---
    void nextLevel();
    void endToTitle();
    void share();
    // The share capture's completion: the dialog when the file was written; the share button works again.
    void afterCaptured(bool succeeded, const std::string& outputFile);
    void reviewNow();
    void reviewLater();
    void closeReview();
    void retryAfterLoss();
    void titleAfterLoss();
    // Opens the pause menu when closed, closes it when open; nothing while the board is busy or locked.
    void togglePause();
    void backToGame();
    void retryFromPause();
    void giveUp();

    // A promotion reply may act on this scene: it is the play scene and is not being replaced.
    bool promotionReplyWanted() const;
    // Runs fn on the scene after delay seconds (a timed action, stopped when the scene is left).
    void after(double delay, std::function<void()> fn);
    void soundPlay(const std::string& path);

    ScreenLayout screen_;
    int level_ = 0;
    int totalStars_ = 0;
    int reviewDone_ = 0;
    porcamo::play::PhaseMachine phase_{porcamo::play::Phase::Ready};
    porcamo::rules::Play play_;
    // The touch a button of the scene acted on reaches the scene's listener too; it must not act again there.
    bool touchTakenByButton_ = false;

    std::unique_ptr<porcamo::play::BoardView> boardView_;
    std::unique_ptr<porcamo::play::HintGuide> hint_;
    std::unique_ptr<porcamo::play::BoardCursor> cursor_;
    porcamo::play::Hud hud_;
    porcamo::play::ClearPanel clearPanel_;
    porcamo::play::ReviewPrompt review_;
    porcamo::play::NotClearPanel notClearPanel_;
    std::unique_ptr<porcamo::play::PauseMenu> pauseMenu_;
    porcamo::play::PromotionBanner banner_{*this, [this] { return promotionReplyWanted(); }};
    porcamo::play::Confetti confetti_;
    HelpOverlay help_;
};
