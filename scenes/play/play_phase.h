// What the play scene is doing, as one value, and the steps between values it may take. Every tap and key
// asks the phase whether it may act; a step the table does not hold is refused and logged, and nothing of
// it is done.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace porcamo::play {

enum class Phase {
    Ready,        // the board takes a tap
    Moving,       // a move is playing on screen
    HelpOpen,     // the how-to-play pages of a first play
    Paused,       // the pause menu is up
    Clearing,     // the clear's presentation is running
    Cleared,      // the clear panel takes its buttons
    Sharing,      // the clear panel waits for the share capture
    Advancing,    // the next level is laid out while the clear panel slides away
    NotClearing,  // the not-cleared notice is dropping in
    NotCleared,   // the not-cleared notice takes its buttons
    Leaving,      // another scene is being built in place of this one
};

const char* phaseName(Phase phase);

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

    // For the soak: the steps taken so far (counted), the last of them, and the refusals.
    std::uint64_t stepsTaken() const { return taken_; }
    const std::vector<PhaseStep>& recentSteps() const { return recent_; }
    int refusals() const { return refusals_; }
    static constexpr std::size_t kRecentSteps = 64;

private:
    Phase now_;
    Phase before_;
    std::uint64_t taken_ = 0;
    std::vector<PhaseStep> recent_;
    int refusals_ = 0;
};

}  // namespace porcamo::play
