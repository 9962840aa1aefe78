// The play scene's side of its promotion banner: which replies it takes, and the banner's link. A reply is
// dropped once the scene is being left (the scene id has moved on, or a retry is replacing it).
#include "scenes/play/game_scene.h"
#include "state/common_item.h"

bool GameScene::promotionReplyWanted() const {
    return CommonItem::sharedCommonItem()->sceneId == 2 && !phase_.is(porcamo::play::Phase::Leaving);
}

void GameScene::openBannerLink() { bannerFetcher.openLink(); }
