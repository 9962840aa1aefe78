// The play scene's phase table, in one place.
#include "scenes/play/play_phase.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/base/log.h"

namespace porcamo::play {
namespace {

using P = Phase;

constexpr PhaseStep kSteps[] = {
    {P::Ready, P::HelpOpen},           // a first play: the how-to-play pages come up
    {P::HelpOpen, P::Ready},           // the pages are closed
    {P::Ready, P::Moving},             // a tap was taken
    {P::Moving, P::Ready},             // the move ended and the level goes on
    {P::Moving, P::Clearing},          // the move freed the last cat
    {P::Moving, P::NotClearing},       // the move ended the level not cleared
    {P::Ready, P::Paused},             // the pause button or the back key
    {P::Paused, P::Ready},             // back to the game, or the level afresh
    {P::Paused, P::Leaving},           // give up: the title, built
    {P::Clearing, P::Cleared},         // the presentation is over
    {P::Clearing, P::Reviewing},       // the presentation is over, with the review prompt up
    {P::Reviewing, P::ReviewClosing},  // review now or later
    {P::ReviewClosing, P::Cleared},    // the prompt has gone
    {P::Cleared, P::Sharing},          // the share button
    {P::Sharing, P::Cleared},          // the capture completed
    {P::Cleared, P::Advancing},        // next, on this scene
    {P::Advancing, P::Ready},          // the clear panel has gone
    {P::Cleared, P::Leaving},          // end, or next to a page that needs more stars: that scene, built
    {P::NotClearing, P::NotCleared},   // the notice has landed
    {P::NotCleared, P::Leaving},       // retry, or the title: that scene, built
};

}  // namespace

const char* phaseName(Phase phase) {
    switch (phase) {
        case P::Ready:
            return "ready";
        case P::Moving:
            return "moving";
        case P::HelpOpen:
            return "helpOpen";
        case P::Paused:
            return "paused";
        case P::Clearing:
            return "clearing";
        case P::Cleared:
            return "cleared";
        case P::Reviewing:
            return "reviewing";
        case P::ReviewClosing:
            return "reviewClosing";
        case P::Sharing:
            return "sharing";
        case P::Advancing:
            return "advancing";
        case P::NotClearing:
            return "notClearing";
        case P::NotCleared:
            return "notCleared";
        case P::Leaving:
            return "leaving";
    }
    return "?";
}

std::span<const PhaseStep> phaseSteps() { return kSteps; }

bool stepAllowed(Phase from, Phase to) {
    return std::find(std::begin(kSteps), std::end(kSteps), PhaseStep{from, to}) != std::end(kSteps);
}

bool PhaseMachine::go(Phase to) {
    if (!stepAllowed(now_, to)) {
        ++refusals_;
        eng::log::error("game", std::string("phase: refused ") + phaseName(now_) + " -> " + phaseName(to));
        return false;
    }
    before_ = now_;
    now_ = to;
    return true;
}

}  // namespace porcamo::play
