// What the play scene is doing, as one value, the steps between values it may take, and the inputs the
// player may give it. What an input does in each phase is the scene's table (game_scene_table.cpp); a step
// the steps' table does not hold is refused and logged, and nothing of it is done.
#pragma once
#include <span>

namespace porcamo::play {

enum class Phase {
    Ready,          // the board takes a tap
    Moving,         // a move is playing on screen
    HelpOpen,       // the how-to-play pages of a first play
    Paused,         // the pause menu is up
    Clearing,       // the clear's presentation is running
    Cleared,        // the clear panel takes its buttons
    Reviewing,      // a sub-phase of cleared: the review prompt beside the panel takes its two buttons
    ReviewClosing,  // a sub-phase of cleared: the review prompt slides away; the panel waits for it
    Sharing,        // the clear panel waits for the share capture
    Advancing,      // the next level is laid out while the clear panel slides away
    NotClearing,    // the not-cleared notice is dropping in
    NotCleared,     // the not-cleared notice takes its buttons
    Leaving,        // another scene is being built in place of this one
};

const char* phaseName(Phase phase);
// The phase a sub-phase belongs to (reviewing and reviewClosing are cleared's); any other phase is its own.
constexpr Phase mainPhase(Phase phase) {
    return phase == Phase::Reviewing || phase == Phase::ReviewClosing ? Phase::Cleared : phase;
}

// What the player may ask of the play scene, by touch, key or button.
enum class Input {
    BoardTouch,   // a touch on the board
    CursorPress,  // Enter or Space on the board cursor's cell
    CursorMove,   // an arrow key
    Hint,         // the H key
    PauseButton,  // the pause button (after a clear, the banner's link while the banner is up)
    BackKey,
    PanelKey,     // Enter with nothing focused, or the keyboard taken up with nothing focused, over a panel
    BannerTouch,  // a touch on the promotion banner
    FirstPlay,    // a first play: the how-to-play pages come up
    HelpPage,     // a tap on the pages' own arrows and close button
    HelpClosed,
    PauseBack,
    PauseRetry,
    PauseGiveUp,
    PauseHint,
    HintFound,   // the hint asked for has found the move to make
    NoWinFound,  // the hint asked for found that no win is left
    ClearEnd,
    ClearShare,
    ClearNext,
    Captured,  // the share capture has completed
    ReviewNow,
    ReviewLater,
    LossRetry,
    LossTitle,
};

struct PhaseStep {
    Phase from;
    Phase to;
    friend constexpr bool operator==(const PhaseStep&, const PhaseStep&) = default;
};

// Every step the play scene may take.
std::span<const PhaseStep> phaseSteps();
bool stepAllowed(Phase from, Phase to);

class PhaseMachine {
public:
    explicit PhaseMachine(Phase start) : now_(start), before_(start) {}

    Phase now() const { return now_; }
    // The phase the last step left (the start phase before any step).
    Phase before() const { return before_; }
    bool is(Phase phase) const { return now_ == phase; }

    // Takes the step when the table holds it; otherwise logs the refusal and stays.
    bool go(Phase to);

    // Steps refused so far: none, in a scene that only steps as its tables say.
    int refusals() const { return refusals_; }

private:
    Phase now_;
    Phase before_;
    int refusals_ = 0;
};

}  // namespace porcamo::play
