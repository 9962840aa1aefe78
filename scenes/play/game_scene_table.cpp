// Everything input may do in the play scene, by phase: one row for each (phase, input) that does something.
// The handlers ask no phase of their own; an input no row holds is dropped here.
#include <algorithm>

#include "scenes/play/game_scene.h"

std::span<const GameScene::Row> GameScene::table() {
    using P = Phase;
    using I = Input;
    using G = GameScene;
    static constexpr Row kRows[] = {
        // In play: the board, the keys, the hint and the pause menu's door.
        {P::Ready, I::BoardTouch, &G::tapBoard},
        {P::Ready, I::CursorPress, &G::pressCursor},
        {P::Ready, I::CursorMove, &G::moveCursor},
        {P::Ready, I::Hint, &G::askHint},
        {P::Ready, I::PauseButton, &G::tapPause},
        {P::Ready, I::BackKey, &G::tapPause},
        {P::Ready, I::NoWinFound, &G::openPause},
        {P::Ready, I::FirstPlay, &G::openHelp},
        // The how-to-play pages of a first play hold the board until they are closed.
        {P::HelpOpen, I::HelpPage, nullptr},
        {P::HelpOpen, I::HelpClosed, &G::closeHelp},
        // The pause menu.
        {P::Paused, I::Hint, &G::askHint},
        {P::Paused, I::PauseHint, &G::tapPauseHint},
        {P::Paused, I::PauseButton, &G::backToGame},
        {P::Paused, I::BackKey, &G::backKeyToGame},
        {P::Paused, I::PauseBack, &G::backToGame},
        {P::Paused, I::PauseRetry, &G::retryFromPause},
        {P::Paused, I::PauseGiveUp, &G::giveUp},
        {P::Paused, I::HintFound, &G::closePauseForHint},
        // A clear: the banner comes up during the presentation and takes taps from then on.
        {P::Clearing, I::BannerTouch, &G::touchBanner},
        {P::Clearing, I::PauseButton, &G::tapPauseForBanner},
        {P::Cleared, I::BannerTouch, &G::touchBanner},
        {P::Cleared, I::PauseButton, &G::tapPauseForBanner},
        {P::Cleared, I::PanelKey, &G::clearPanelKey},
        {P::Cleared, I::ClearNext, &G::nextLevel},
        {P::Cleared, I::ClearEnd, &G::endToTitle},
        {P::Cleared, I::BackKey, &G::endToTitle},
        {P::Cleared, I::ClearShare, &G::share},
        {P::Sharing, I::BannerTouch, &G::touchBanner},
        {P::Sharing, I::PauseButton, &G::tapPauseForBanner},
        {P::Sharing, I::Captured, &G::afterCaptured},
        // The review prompt over the clear panel takes one answer; the back key answers it later.
        {P::Reviewing, I::ReviewNow, &G::reviewNow},
        {P::Reviewing, I::ReviewLater, &G::reviewLater},
        {P::Reviewing, I::BackKey, &G::reviewLater},
        // Not cleared: the notice's two ways out.
        {P::NotCleared, I::PanelKey, &G::lossPanelKey},
        {P::NotCleared, I::LossRetry, &G::retryAfterLoss},
        {P::NotCleared, I::LossTitle, &G::titleAfterLoss},
        {P::NotCleared, I::BackKey, &G::titleAfterLoss},
        // On the way out after a clear the banner still leads to its link.
        {P::Leaving, I::PauseButton, &G::tapPauseForBanner},
    };
    return kRows;
}

const GameScene::Row* GameScene::rowFor(Phase phase, Input input) {
    const std::span<const Row> rows = table();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.phase == phase && r.input == input; });
    return row == rows.end() ? nullptr : &*row;
}

bool GameScene::takes(Input input) const { return rowFor(phase_.now(), input) != nullptr; }

bool GameScene::act(Input input) { return act(input, InputArgs{}); }

bool GameScene::act(Input input, const InputArgs& args) {
    const Row* row = rowFor(phase_.now(), input);
    if (!row) return false;
    if (row->handler) (this->*(row->handler))(args);
    return true;
}
