// The stage clear: the rating, the saved progress and the presentation (the picture dropping in, the panel
// sliding from the right, the stars spinning into their slots), in its normal, review and final variants.
#include <string>

#include "engine/base/log.h"
#include "engine/core/actions.h"
#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "engine/services/audio.h"
#include "online/native_launcher.h"
#include "rules/board.h"
#include "scenes/play/game_scene.h"
#include "scenes/play/play_tags.h"
#include "state/common_item.h"
#include "state/progress.h"

namespace {

using HostBridge::NativeLauncher;

constexpr double kDropTime = 2.0;
constexpr double kHoldTime = 1.0;
constexpr double kPanelDelay = 0.8;
constexpr double kSlideTime = 0.3;
// The panel starts sliding when the picture has landed and waited a little, and is in place 0.3 s later.
constexpr double kSlideStart = kDropTime + kPanelDelay;
constexpr double kPanelInPlace = kSlideStart + kSlideTime;
constexpr int kConfettiPieces = 150;

enum class ClearVariant { Normal, Review, Final };

bool isReviewLevel(int level) { return level == 20 || level == 40 || level == 60 || level == 80; }

}  // namespace

void GameScene::gameClear() {
    CommonItem* ci = CommonItem::sharedCommonItem();
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    phase_.go(porcamo::play::Phase::Clearing);
    soundPlay("sound/ok1.ogg");
    if (ci->soundOff == 0) eng::AudioEngine::getInstance()->stopBackgroundMusic();

    const int stars = porcamo::rules::starRating(play_.piecesLeft);
    const float extraWait = static_cast<float>(1.5 + 0.2 * stars);
    eng::log::debug("game", "stage clear: level " + std::to_string(level) + ", pieces left " +
                                std::to_string(play_.piecesLeft) + ", stars " + std::to_string(stars));

    auto picture = eng::Sprite::create("back/StageClear/StageClear.png");
    picture->setPosition(w / 2, h + 300);
    addChild(picture, 100);
    picture->runAction(eng::sequence({
        eng::EaseBounceOut::create(eng::MoveTo::create(kDropTime, {w / 2, h / 2})),
        eng::DelayTime::create(kHoldTime),
        eng::RemoveSelf::create(),
    }));

    eng::Node* const panel[] = {clearBack,       clearShareMenu, clearEndMenu, scoreBack,
                                clearLevelLabel, starSlot[0],    starSlot[1],  starSlot[2]};
    for (eng::Node* node : panel) slideIn(node);

    saveClear(stars);

    after(kSlideStart, [this] {
        soundPlay("sound/close.ogg");
        NativeLauncher::disableBanner();
    });

    const ClearVariant variant =
        level == Progress::kLevels                                                               ? ClearVariant::Final
        : isReviewLevel(level) && reviewDone == 0 && ci->language == porcamo::Language::Japanese ? ClearVariant::Review
                                                                                                 : ClearVariant::Normal;
    if (variant == ClearVariant::Review) {
        review_ = ReviewWindow::Up;
        slideIn(reviewWindow);
        slideIn(reviewLaterMenu);
        slideIn(reviewNowMenu);
        after(kPanelInPlace, [this, stars] { revealStarsQuietly(stars); });
    } else {
        after(kPanelInPlace, [this, stars] { revealStars(stars); });
    }

    if (variant == ClearVariant::Final) {
        for (int i = 0; i < kConfettiPieces; ++i) createKamihubuki();
        after(0.8, [] {
            if (CommonItem::sharedCommonItem()->soundOff == 0)
                eng::AudioEngine::getInstance()->playBackgroundMusic("sound/end.ogg", true);
        });
    } else {
        slideIn(clearNextMenu);
        after(0.5, [] {
            if (CommonItem::sharedCommonItem()->soundOff == 0)
                eng::AudioEngine::getInstance()->playBackgroundMusic("sound/ok2.ogg", false);
        });
    }

    after(kDropTime + kPanelDelay + kSlideTime + static_cast<double>(extraWait),
          [this] { phase_.go(porcamo::play::Phase::Cleared); });
}

// The best rating and the next level are saved together (all or none); the total follows the store.
void GameScene::saveClear(int stars) {
    Progress::recordClear(level, stars);
    recountStars();
}

void GameScene::recountStars() { totalStars = Progress::totalStars(); }

void GameScene::slideIn(eng::Node* node) {
    node->runAction(eng::sequence({
        eng::DelayTime::create(kSlideStart),
        eng::EaseBounceOut::create(eng::MoveBy::create(kSlideTime, {-visibleSize.width, 0})),
    }));
}

// The animated reveal: the stars spin in one after another, the rectangle advertisement and the promotion
// banner come up beside the panel.
void GameScene::revealStars(int stars) {
    after(0.3, [this, stars] {
        spinStar(0);
        if (stars >= 2) after(0.2, [this] { spinStar(1); });
        if (stars == 3) after(0.4, [this] { spinStar(2); });
    });
    NativeLauncher::visibleRect();
    showBanner();
}

// With the review window beside the panel: the stars simply appear, and the rectangle waits until the
// window has gone.
void GameScene::revealStarsQuietly(int stars) {
    showBanner();
    for (int k = 0; k < stars && k < 3; ++k) starMark[k]->setVisible(true);
}

void GameScene::showBanner() {
    if (eng::Node* banner = getChildByTag(porcamo::play::kBannerTag)) {
        banner->setVisible(true);
        bannerShown_ = true;
    }
}

void GameScene::spinStar(int index) {
    eng::Sprite* mark = starMark[index];
    mark->setScale(10);
    // From no turn, so a star of the next clear in this scene spins as well (it ended at 1800 degrees).
    mark->setRotation(0);
    mark->setVisible(true);
    mark->runAction(eng::sequence({
        eng::spawn({eng::ScaleTo::create(0.2, 1.0f), eng::RotateTo::create(0.2, 1800)}),
        eng::CallFunc::create([this] { soundPlay("sound/star.ogg"); }),
    }));
}
