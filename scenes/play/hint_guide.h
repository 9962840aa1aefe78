// The hint on the board: asks the solver's search for the move to make, a slice of states each frame so no
// frame is held, with a small sign beating while it searches, then pulses that group until the next tap (a few
// seconds at most); from a position the search has proven lost it shows a notice in the player's language. It reads the
// rules' Play and changes nothing of it: a hint costs no move and no star.
#pragma once
#include <string>
#include <vector>

#include "rules/move.h"
#include "scenes/play/board_view.h"
#include "solver/hint.h"
#include "state/language.h"

namespace eng {
class Label;
class Node;
class Sprite;
}  // namespace eng

namespace porcamo::play {

class HintGuide {
public:
    // The notice is added to `scene` at z-order `z` over the field's centre at `centre`.
    HintGuide(eng::Node& scene, const BoardView& view, eng::Vec2 centre, int z);

    // Starts on the level as it stands; while the search for that same position is under way it goes on
    // instead of starting over.
    void ask(const rules::Play& play);
    // One frame: the next slice of the search and, once answered, the pulse or the notice. True on the frame
    // the answer comes.
    bool update();
    // A tap or a new layout: the search stops, the pulse and the notice go.
    void dismiss();

    bool searching() const { return pending_; }
    bool signShown() const;
    // The group pulsing now (empty when none); whether the notice of no win left is up.
    const std::vector<rules::Cell>& pulsing() const { return pulsing_; }
    bool noWinShown() const;
    // Moves the notice under the pause window that opens with it.
    void placeNoticeUnder(const eng::Node* window);
    std::string noticeText() const;

    // The notice's text in the player's language: Japanese, Chinese, or English for any other.
    static std::string noWinText(porcamo::Language language);
    static constexpr double kPulseSeconds = 4.0;

private:
    void pulse(const solver::Tap& tap);
    void stopPulse();
    void showSign(bool shown);

    eng::Node& scene_;
    const BoardView& view_;
    solver::HintSearch search_;
    rules::Board asked_{};
    int askedMoves_ = 0;
    std::vector<rules::Cell> pulsing_;
    eng::Label* notice_ = nullptr;
    eng::Sprite* sign_ = nullptr;
    bool pending_ = false;  // asked, and the answer not shown yet
    int pulses_ = 0;        // counts the pulses: the end of an old one leaves a newer one alone
};

}  // namespace porcamo::play
