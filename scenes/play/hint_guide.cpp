// The hint's search spread over frames, its pulse on the pieces of the group and its notice.
#include "scenes/play/hint_guide.h"

#include "engine/core/actions.h"
#include "engine/core/node.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "state/common_item.h"

namespace porcamo::play {
namespace {

constexpr const char* kFont = "Font/nikumaru.otf";
constexpr double kBeat = 0.25;  // half a pulse: up, then back
constexpr float kSignScale = 0.6f;

}  // namespace

HintGuide::HintGuide(eng::Node& scene, const BoardView& view, eng::Vec2 centre, int z) : scene_(scene), view_(view) {
    auto label = eng::Label::createWithTTF("", kFont, 30);
    label->setPosition(centre);
    label->setTextColor({255, 255, 255});
    label->enableOutline({90, 61, 27, 255}, 4);
    label->setVisible(false);
    notice_ = label.get();
    scene_.addChild(label, z);

    // The hint button's own picture, small, at the field's top right corner (the parent cat has the left).
    auto sign = eng::Sprite::create("back/b_hint.png");
    const eng::Sprite* field = view_.field();
    const eng::Size size = sign->getContentSize();
    sign->setScale(kSignScale);
    sign->setPosition(field->getPositionX() + field->getContentSize().width / 2 - size.width * kSignScale / 2 - 8,
                      view_.fieldTop() + size.height * kSignScale / 2 + 4);
    sign->setVisible(false);
    sign_ = sign.get();
    scene_.addChild(sign, z);
}

std::string HintGuide::noWinText(porcamo::Language language) {
    if (language == porcamo::Language::Japanese) return "もうクリアできません。\nもういちど！";
    if (language == porcamo::Language::Chinese) return "此局无法完成了。\n重新开始吧！";
    return "No win left from here.\nTry RETRY!";
}

void HintGuide::ask(const rules::Play& play) {
    // Asked again for the position being searched: the search goes on where it is.
    if (pending_ && play.board == asked_ && play.movesLeft == askedMoves_) return;
    dismiss();
    if (play.end != rules::MoveEnd::Playing) return;
    asked_ = play.board;
    askedMoves_ = play.movesLeft;
    search_.start(play.board, play.movesLeft);
    pending_ = true;
    if (search_.busy()) showSign(true);
}

bool HintGuide::update() {
    if (!pending_) return false;
    if (search_.busy() && !search_.step(solver::kHintStatesPerFrame)) return false;
    pending_ = false;
    showSign(false);
    const auto& answer = search_.answer();
    if (!answer) return false;
    if (answer->winnable) {
        pulse(answer->tap());
    } else {
        notice_->setString(noWinText(CommonItem::sharedCommonItem()->language));
        notice_->setVisible(true);
    }
    return true;
}

void HintGuide::dismiss() {
    search_.cancel();
    pending_ = false;
    showSign(false);
    stopPulse();
    notice_->setVisible(false);
}

void HintGuide::placeNoticeUnder(const eng::Node* window) {
    if (!window) return;
    // Between the window's lower edge and the field's, over the last rows: clear of the window's buttons.
    const float fieldBottom = view_.field()->getPositionY();
    notice_->setPositionY((window->getBoundingBox().minY() + fieldBottom) / 2);
}

bool HintGuide::noWinShown() const { return notice_->isVisible(); }

// A hidden notice keeps its last string, so visibility decides, not the text.
std::string HintGuide::noticeText() const { return notice_->isVisible() ? notice_->getString() : std::string(); }

bool HintGuide::signShown() const { return sign_->isVisible(); }

void HintGuide::showSign(bool shown) {
    if (shown == sign_->isVisible()) return;
    sign_->stopAllActions();
    sign_->setScale(kSignScale);
    sign_->setVisible(shown);
    if (shown)
        sign_->runAction(eng::RepeatForever::create(
            eng::sequence({eng::ScaleTo::create(0.4, kSignScale * 1.15f), eng::ScaleTo::create(0.4, kSignScale)})));
}

void HintGuide::pulse(const solver::Tap& tap) {
    stopPulse();
    pulsing_ = rules::findGroup(asked_, tap.x, tap.y);
    const int serial = ++pulses_;
    for (const rules::Cell& c : pulsing_) {
        eng::Node* piece = view_.piece(c.x, c.y);
        if (!piece) continue;
        // 4.0 / (2 * 0.25) = 8 pulses, which fill kPulseSeconds exactly.
        const int beats = static_cast<int>(kPulseSeconds / (2 * kBeat));
        std::vector<std::shared_ptr<eng::Action>> steps;
        for (int i = 0; i < beats; ++i) {
            steps.push_back(eng::ScaleTo::create(kBeat, 1.18f));
            steps.push_back(eng::ScaleTo::create(kBeat, 1.0f));
        }
        piece->runAction(eng::Sequence::create(std::move(steps)));
    }
    // After the last beat the group counts as no longer pulsing.
    scene_.runAction(eng::sequence({eng::DelayTime::create(kPulseSeconds), eng::CallFunc::create([this, serial] {
                                        // If the first pulse has serial 2, a dismissal raises the
                                        // count to 3 and this late call then clears nothing.
                                        if (serial == pulses_) pulsing_.clear();
                                    })}));
}

void HintGuide::stopPulse() {
    // Raised even with no group pulsing, so the timer of any earlier pulse is out of date.
    ++pulses_;
    for (const rules::Cell& c : pulsing_) {
        eng::Node* piece = view_.piece(c.x, c.y);
        if (!piece) continue;
        // The board is at rest while a hint shows: the pulse is the piece's only action.
        piece->stopAllActions();
        // Stopping in mid-beat can leave a piece at any scale between 1.0 and 1.18.
        piece->setScale(1.0f);
    }
    pulsing_.clear();
}

}  // namespace porcamo::play
