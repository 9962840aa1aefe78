// The review prompt beside the clear panel of levels 20, 40, 60 and 80 for a Japanese-speaking player who
// has not reviewed yet: review now (the store page, remembered for good) or later.
#include "engine/core/actions.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "online/native_launcher.h"
#include "scenes/play/game_scene.h"
#include "state/common_item.h"
#include "state/progress.h"

// The window takes one tap, once the presentation is over.
void GameScene::tapReview(eng::Node*) {
    if (!phase_.is(porcamo::play::Phase::Cleared) || review_ != ReviewWindow::Up) return;
    Progress::setReviewDone();
    reviewDone = 1;
    soundPlay("sound/button1.ogg");
    HostBridge::NativeLauncher::openURL(CommonItem::sharedCommonItem()->reviewUrl.c_str());
    afterReviewWin();
}

void GameScene::tapReviewAfter(eng::Node*) {
    if (!phase_.is(porcamo::play::Phase::Cleared) || review_ != ReviewWindow::Up) return;
    afterReviewWin();
}

void GameScene::afterReviewWin() {
    review_ = ReviewWindow::Closing;
    const float w = visibleSize.width;
    auto slideOut = [w] { return eng::EaseExponentialInOut::create(eng::MoveBy::create(0.8, {w, 0})); };
    reviewWindow->runAction(eng::sequence({
        slideOut(),
        eng::CallFunc::create([this] {
            review_ = ReviewWindow::Away;
            HostBridge::NativeLauncher::visibleRect();
        }),
    }));
    reviewLaterMenu->runAction(slideOut());
    reviewNowMenu->runAction(slideOut());
    soundPlay("sound/button1.ogg");
}
