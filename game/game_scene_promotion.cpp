// The play scene's promotion banner: its addresses and picture from the promotion server, kept hidden until
// a clear shows it. Replies for a scene that has been left are dropped.
#include <sstream>
#include <string>

#include "app/common_item.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/platform/driver.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/services/http.h"
#include "game/game_scene.h"

namespace {

constexpr const char* kPlatformCode = "1";
constexpr const char* kAppId = "25";

// The promotion server's base address (ends with a slash); empty when none is configured.
std::string promotionServerBase() { return eng::driver::serverBase(); }

bool replyHasText(const eng::HttpResponse& response, std::string& text) {
    if (!response.succeeded) return false;
    text.assign(response.body.begin(), response.body.end());
    return !text.empty() && text != "error";
}

}  // namespace

std::vector<std::string> GameScene::split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::istringstream in(text);
    std::string field;
    while (std::getline(in, field, separator)) fields.push_back(field);
    return fields;
}

void GameScene::execGetHttpRequestGetBannerURL() {
    bannerImageUrl.clear();
    bannerLinkUrl.clear();
    const std::string base = promotionServerBase();
    if (base.empty()) return;
    eng::HttpRequest request;
    request.url = base + "getBannerURL.php?osid=" + kPlatformCode + "&aid=" + kAppId;
    request.owner = weak_from_this();
    request.hasOwner = true;
    request.onComplete = [this](const eng::HttpResponse& response) { onHttpRequestCompletedGetBannerURL(response); };
    eng::HttpClient::getInstance()->send(std::move(request));
}

void GameScene::onHttpRequestCompletedGetBannerURL(const eng::HttpResponse& response) {
    if (CommonItem::sharedCommonItem()->sceneId != 2 || leaving) return;
    std::string body;
    if (!replyHasText(response, body)) return;
    const std::vector<std::string> fields = split(body, '|');
    bannerImageUrl = fields.size() > 0 ? fields[0] : std::string();
    bannerLinkUrl = fields.size() > 1 ? fields[1] : std::string();
    if (!bannerImageUrl.empty() && !bannerLinkUrl.empty()) execGetHttpRequestGetBannerIMG();
}

void GameScene::execGetHttpRequestGetBannerIMG() {
    eng::HttpRequest request;
    request.url = bannerImageUrl;
    request.owner = weak_from_this();
    request.hasOwner = true;
    request.onComplete = [this](const eng::HttpResponse& response) { onHttpRequestCompletedGetBannerIMG(response); };
    eng::HttpClient::getInstance()->send(std::move(request));
}

void GameScene::onHttpRequestCompletedGetBannerIMG(const eng::HttpResponse& response) {
    if (CommonItem::sharedCommonItem()->sceneId != 2 || leaving) return;
    if (!response.succeeded) return;
    const std::vector<unsigned char> bytes(response.body.begin(), response.body.end());
    auto texture = eng::TextureCache::getInstance()->addImageBytes("banner:" + response.url, bytes);
    if (!texture) return;
    removeChildByTag(9999);
    auto banner = eng::Sprite::createWithTexture(texture);
    banner->setPosition(visibleSize.width / 2, visibleSize.height - banner->getContentSize().height / 2);
    banner->setVisible(false);
    addChild(banner, 2000, 9999);
}

// Opens the banner's link in the host activity. The native bridge is not in the tree yet, so the request is
// only logged for now.
void GameScene::openBannerLink() { eng::log::debug("game", "banner link: " + bannerLinkUrl); }
