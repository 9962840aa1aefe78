// The play scene's promotion banner: its addresses and picture from the promotion server, kept hidden until
// a clear shows it. Each request is bound to this scene object's life, and a reply is also dropped once the
// scene is being left (the scene id has moved on, or a retry is replacing it).
#include <string>

#include "engine/services/http.h"
#include "online/banner_reply.h"
#include "online/native_launcher.h"
#include "online/promotion_protocol.h"
#include "scenes/play/game_scene.h"
#include "state/common_item.h"

namespace {

// One banner texture at a time: a new picture replaces the last one in the cache.
constexpr const char* kBannerTextureKey = "promotion:play-banner";

}  // namespace

std::vector<std::string> GameScene::split(const std::string& text, char separator) {
    return porcamo::online::split(text, separator);
}

bool GameScene::promotionReplyWanted() const { return CommonItem::sharedCommonItem()->sceneId == 2 && !leaving; }

void GameScene::execGetHttpRequestGetBannerURL() {
    bannerImageUrl.clear();
    bannerLinkUrl.clear();
    const std::string url = porcamo::online::bannerUrlAddress();
    if (url.empty()) return;  // no server configured: as if it could not be reached
    porcamo::online::sendRequest(url, weak_from_this(), true, [this](const eng::HttpResponse& response) {
        onHttpRequestCompletedGetBannerURL(response);
    });
}

void GameScene::onHttpRequestCompletedGetBannerURL(const eng::HttpResponse& response) {
    if (!promotionReplyWanted()) return;
    if (porcamo::online::readBannerReply(response, bannerImageUrl, bannerLinkUrl)) execGetHttpRequestGetBannerIMG();
}

void GameScene::execGetHttpRequestGetBannerIMG() {
    porcamo::online::sendPictureRequest(bannerImageUrl, weak_from_this(), [this](const eng::HttpResponse& response) {
        onHttpRequestCompletedGetBannerIMG(response);
    });
}

void GameScene::onHttpRequestCompletedGetBannerIMG(const eng::HttpResponse& response) {
    if (!promotionReplyWanted()) return;
    // Hidden until a clear shows it; a failed reply, or one that is not a picture, leaves no banner.
    porcamo::online::placeBanner(*this, visibleSize, response, {kBannerTextureKey, 2000, kBannerTag, false});
}

void GameScene::openBannerLink() { HostBridge::NativeLauncher::openURL(bannerLinkUrl.c_str()); }
