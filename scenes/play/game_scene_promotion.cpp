// The play scene's side of its promotion banner: which replies it takes, and the banner's link. A reply is
// dropped once the scene is being left.
#include "scenes/play/game_scene.h"
#include "state/running_layer.h"

bool GameScene::promotionReplyWanted() const {
    return porcamo::isCurrentScene(*this) && !phase_.is(porcamo::play::Phase::Leaving);
}

void GameScene::openBannerLink() { bannerFetcher.openLink(); }
