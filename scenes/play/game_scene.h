// The play scene: one level of the puzzle on screen. It holds the level as the rules keep it, plays each move
// the rules decided on the board view, and composes the parts around the board (heads-up display, clear
// panel, review prompt, not-cleared panel, pause menu, promotion banner, confetti, how-to-play pages). What it
// may do next is its phase.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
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
#include "scenes/play/play_nodes.h"
#include "scenes/play/play_phase.h"
#include "scenes/play/promotion_banner.h"
#include "scenes/play/review_prompt.h"
#include "scenes/shared/help_overlay.h"
#include "scenes/shared/screen_layout.h"
#include "state/navigation.h"
#include "state/sound_effect.h"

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
    // What the scene is doing: its steps are those of porcamo::play::phaseSteps(), what input does in each is
    // its table.
    // A sub-phase shows as the phase it belongs to (the review prompt's as cleared).
    porcamo::play::Phase phase() const { return porcamo::play::mainPhase(phase_.now()); }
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
    void shareForTesting() { act(Input::ClearShare); }
    void shareCapturedForTesting(bool succeeded, const std::string& file) {
        act(Input::Captured, InputArgs::captured(succeeded, file));
    }

private:
    using Trace = std::shared_ptr<const porcamo::rules::MoveTrace>;
    using Phase = porcamo::play::Phase;
    using Input = porcamo::play::Input;

    // What came with an input: where a touch ended, the key, the share capture's outcome.
    struct InputArgs {
        eng::Vec2 point{};
        std::string key;
        bool press = false;  // a panel key: press the button, not only give it the focus
        bool succeeded = false;
        std::string file;

        static InputArgs at(eng::Vec2 point) { return {point, {}, false, false, {}}; }
        static InputArgs ofKey(std::string key) { return {{}, std::move(key), false, false, {}}; }
        static InputArgs pressing() { return {{}, {}, true, false, {}}; }
        static InputArgs captured(bool succeeded, std::string file) {
            return {{}, {}, false, succeeded, std::move(file)};
        }
    };
    using Handler = void (GameScene::*)(const InputArgs&);
    // One row of the table: in `phase`, `input` runs `handler` (none: taken, with nothing of the scene's own
    // to do).
    struct Row {
        Phase phase;
        Input input;
        Handler handler;
    };
    // Everything input may do, by phase (game_scene_table.cpp). An input no row holds does nothing.
    static std::span<const Row> table();
    static const Row* rowFor(Phase phase, Input input);
    // Runs the current phase's handler of `input`; false when the phase takes no such input.
    bool act(Input input, const InputArgs& args);
    bool act(Input input);
    bool takes(Input input) const;

    // --- input: from the player to the table ---
    void onTouchesEnded(const std::vector<eng::Touch>& touches);
    void onBackKey();
    // A key the focus did not take: the hint, the board cursor and its tap. False for the pause menu's keys.
    bool onKey(const std::string& key);

    // --- the handlers, each for the phases the table gives it ---
    void tapBoard(const InputArgs& args);
    void pressCursor(const InputArgs& args);
    void moveCursor(const InputArgs& args);
    // H and the pause menu's hint button: the move to make pulses, or a notice says no win is left.
    void askHint(const InputArgs& args);
    void tapPauseHint(const InputArgs& args);
    void tapPause(const InputArgs& args);
    void backKeyToGame(const InputArgs& args);
    // After a clear the banner sits where the player looks: the pause button leads to its link.
    void tapPauseForBanner(const InputArgs& args);
    void touchBanner(const InputArgs& args);
    void openHelp(const InputArgs& args);
    void closeHelp(const InputArgs& args);
    void backToGame(const InputArgs& args);
    void retryFromPause(const InputArgs& args);
    void giveUp(const InputArgs& args);
    // The hint came frames after its button: the pause menu gives way to the pulse.
    void closePauseForHint(const InputArgs& args);
    // The button Enter presses on a result panel at rest when nothing has the focus.
    void clearPanelKey(const InputArgs& args);
    void lossPanelKey(const InputArgs& args);
    void nextLevel(const InputArgs& args);
    void endToTitle(const InputArgs& args);
    void share(const InputArgs& args);
    // The share capture's completion: the dialog when the file was written; the share button works again.
    void afterCaptured(const InputArgs& args);
    void reviewNow(const InputArgs& args);
    void reviewLater(const InputArgs& args);
    void retryAfterLoss(const InputArgs& args);
    void titleAfterLoss(const InputArgs& args);

    // --- hint and keyboard ---
    void buildKeys();
    // Each frame: the hint's next slice, the cursor after a move, and whether it shows.
    void updateKeys();
    bool boardTakesKeys() const;
    void pointAtRetry();

    // --- a move, on the screen's timeline ---
    // Starts the level afresh on this board with this many moves: pieces, kittens, counters and labels.
    void startLevel(const porcamo::rules::Board& board, int moves);
    // The current level afresh.
    void restartLevel();
    void tapCell(const porcamo::rules::Cell& cell);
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
    void closeReview();
    // Leaves for a scene already built: the phase becomes leaving only once there is a scene to leave for.
    void leaveFor(Navigation::Prepared next);

    // --- the pause menu ---
    // Also the notice of no win left, which comes up under the pause window.
    void openPause(const InputArgs& args);
    // The touch that pressed the closing button also ends on the board: it must not eat a group there.
    void closePause();

    // The banner is up and no review window lies over the panel.
    bool bannerTakesTaps() const;
    // A promotion reply may act on this scene: it is the play scene and is not being replaced.
    bool promotionReplyWanted() const;
    // Runs fn on the scene after delay seconds (a timed action, stopped when the scene is left).
    void after(double delay, std::function<void()> fn) { porcamo::play::after(*this, delay, std::move(fn)); }
    void soundPlay(const std::string& path) { porcamo::playSoundEffect(path); }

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
