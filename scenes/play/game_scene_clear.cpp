// The stage clear: the rating, the saved progress and the presentation (the picture dropping in, the panel
// sliding from the right, the stars spinning into their slots) in its normal, review and final variants; then
// the panel's ways on: the next level here (or level selection when its page asks for more stars), the
// title, sharing, and the review prompt's two buttons.
#include <string>

#include "engine/base/log.h"
#include "engine/core/actions.h"
#include "engine/render/image.h"
#include "engine/render/menu_focus.h"
#include "engine/render/sprite.h"
#include "online/host_requests.h"
#include "online/share_text.h"
#include "scenes/play/game_scene.h"
#include "scenes/play/play_nodes.h"
#include "scenes/play/play_tags.h"
#include "state/common_item.h"
#include "state/navigation.h"
#include "state/progress.h"
#include "state/sound_effect.h"

namespace {

using HostBridge::HostRequests;

constexpr int kConfettiPieces = 150;

enum class ClearVariant { Normal, Review, Final };

bool isReviewLevel(int level) { return level == 20 || level == 40 || level == 60 || level == 80; }

// The star total that moving on to this level asks for: only the first level of a page has a gate.
int starsToMoveOnTo(int level) {
    const bool firstOfPage = (level - 1) % Progress::kLevelsPerPage == 0;
    return firstOfPage ? Progress::starsForPage(Progress::pageOf(level)) : 0;
}

}  // namespace

void GameScene::gameClear() {
    using namespace porcamo::play;
    CommonItem* ci = CommonItem::sharedCommonItem();
    const float w = screen_.visible.width;
    const float h = screen_.visible.height;
    phase_.go(Phase::Clearing);
    soundPlay("sound/ok1.ogg");
    porcamo::music::stop();

    const int stars = porcamo::rules::starRating(play_.piecesLeft);
    const float extraWait = static_cast<float>(1.5 + 0.2 * stars);
    eng::log::debug("game", "stage clear: level " + std::to_string(level_) + ", pieces left " +
                                std::to_string(play_.piecesLeft) + ", stars " + std::to_string(stars));

    auto picture = eng::Sprite::create("back/StageClear/StageClear.png");
    picture->setPosition(w / 2, h + 300);
    addChild(picture, z::kClearPicture);
    picture->runAction(eng::sequence({
        eng::EaseBounceOut::create(eng::MoveTo::create(kClearDropTime, {w / 2, h / 2})),
        eng::DelayTime::create(kClearHoldTime),
        eng::RemoveSelf::create(),
    }));

    const ClearVariant variant =
        level_ == Progress::kLevels ? ClearVariant::Final
        : isReviewLevel(level_) && reviewDone_ == 0 && ci->language == porcamo::Language::Japanese
            ? ClearVariant::Review
            : ClearVariant::Normal;
    clearPanel_.slideIn(variant != ClearVariant::Final);

    saveClear(stars);

    after(kClearSlideStart, [this] {
        soundPlay("sound/close.ogg");
        HostRequests::disableBanner();
    });

    if (variant == ClearVariant::Review) {
        review_.slideIn();
        after(kClearPanelInPlace, [this, stars] { revealStarsQuietly(stars); });
    } else {
        after(kClearPanelInPlace, [this, stars] { revealStars(stars); });
    }

    if (variant == ClearVariant::Final) {
        confetti_.drop(*this, screen_.visible, kConfettiPieces);
        after(0.8, [] { porcamo::music::play("sound/end.ogg", true); });
    } else {
        after(0.5, [] { porcamo::music::play("sound/ok2.ogg", false); });
    }

    // The presentation over, the panel takes its buttons; with the review prompt up, the prompt takes its own
    // first.
    const Phase rest = variant == ClearVariant::Review ? Phase::Reviewing : Phase::Cleared;
    after(kClearPanelInPlace + static_cast<double>(extraWait), [this, rest] { phase_.go(rest); });
}

// The best rating and the next level are saved together (all or none); the total follows the store.
void GameScene::saveClear(int stars) {
    Progress::recordClear(level_, stars);
    totalStars_ = Progress::totalStars();
}

// The animated reveal: the stars spin in one after another, the rectangle advertisement and the promotion
// banner come up beside the panel.
void GameScene::revealStars(int stars) {
    clearPanel_.spinStars(stars);
    HostRequests::visibleRect();
    banner_.show();
}

// With the review window beside the panel: the stars simply appear, and the rectangle waits until the
// window has gone.
void GameScene::revealStarsQuietly(int stars) {
    banner_.show();
    clearPanel_.showStars(stars);
}

void GameScene::nextLevel(const InputArgs&) {
    if (level_ >= Progress::kLevels) return;  // the last level has no next button
    soundPlay("sound/button1.ogg");
    soundPlay("sound/open.ogg");
    HostRequests::visibleBanner();
    HostRequests::disableRect();
    banner_.remove();

    if (totalStars_ < starsToMoveOnTo(level_ + 1)) {
        porcamo::music::stop();
        // Level selection shows the player the page's lock; should it fail to build, the title; should neither
        // (logged), the panel stays as it was.
        Navigation::Prepared next = Navigation::prepareSelectLevel();
        if (!next) next = Navigation::prepareTitle();
        if (!next) return;
        level_ += 1;  // the scene leaves one level on, as it would have played it here
        leaveFor(std::move(next));
        return;
    }

    level_ += 1;
    phase_.go(Phase::Advancing);
    hud_.setLevel(level_);
    restartLevel();
    clearPanel_.slideOut([this] {
        HostRequests::disableRect();
        clearPanel_.setLevel(level_);
        phase_.go(Phase::Ready);
    });

    porcamo::music::stop();
    porcamo::music::play("sound/game.ogg", true);
    if (screen_.playBanner) banner_.fetch(screen_.visible);
}

// Only on the panel at rest: while next is laying out the next level here (advancing), a second finger on this
// button must not take that level away.
void GameScene::endToTitle(const InputArgs&) {
    soundPlay("sound/button1.ogg");
    HostRequests::visibleBanner();
    HostRequests::disableRect();
    porcamo::music::stop();
    leaveFor(Navigation::prepareTitle());
}

void GameScene::clearPanelKey(const InputArgs& args) {
    // On to the next level after a clear; back to the title after the last one, which has no next.
    const auto& nodes = clearPanel_.nodes();
    eng::MenuItem* button = level_ < Progress::kLevels ? nodes.nextItem : nodes.endItem;
    eng::MenuFocus::instance().focus(button);
    if (args.press) button->activate();
}

// A capture of the screen as it is drawn (the panel with its stars), then the host's share dialog with the
// clear text. The button stays locked until the capture has completed.
void GameScene::share(const InputArgs&) {
    phase_.go(Phase::Sharing);
    // The capture completes after this frame is drawn; a scene replaced by then gets no call.
    std::weak_ptr<eng::Node> self = weak_from_this();
    eng::image::captureScreen(
        [this, self](bool succeeded, const std::string& fullPath) {
            if (self.lock()) act(Input::Captured, InputArgs::captured(succeeded, fullPath));
        },
        "tamblin_2.png");
    soundPlay("sound/button1.ogg");
}

// A completion for a share that is already over (its failure was told first) finds the phase moved on, and
// opens nothing.
void GameScene::afterCaptured(const InputArgs& args) {
    if (args.succeeded) {
        const CommonItem* ci = CommonItem::sharedCommonItem();
        const std::string text = porcamo::online::clearShareText(ci->language, level_, ci->tweetUrl);
        HostRequests::openTweetDialog(text.c_str(), args.file.c_str());
    }
    phase_.go(Phase::Cleared);
}

// The review prompt beside the clear panel of levels 20, 40, 60 and 80 for a Japanese-speaking player who has
// not reviewed yet: review now (the store page, remembered for good) or later. It takes one tap, once the
// presentation is over.
void GameScene::reviewNow(const InputArgs&) {
    Progress::setReviewDone();
    reviewDone_ = 1;
    soundPlay("sound/button1.ogg");
    HostRequests::openURL(CommonItem::sharedCommonItem()->reviewUrl.c_str());
    closeReview();
}

void GameScene::reviewLater(const InputArgs&) { closeReview(); }

void GameScene::closeReview() {
    phase_.go(Phase::ReviewClosing);
    review_.close([this] {
        HostRequests::visibleRect();
        phase_.go(Phase::Cleared);
    });
    soundPlay("sound/button1.ogg");
}
