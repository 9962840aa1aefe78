// Reading the banner's address reply and placing its picture reply on a scene.
#include "online/banner_reply.h"

#include "engine/render/image.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/services/http.h"
#include "online/promotion_protocol.h"

namespace porcamo::online {

bool readBannerReply(const eng::HttpResponse& response, std::string& imageUrl, std::string& linkUrl) {
    std::string body;
    return replyText(&response, body) && bannerAddresses(body, imageUrl, linkUrl);
}

bool placeBanner(eng::Node& scene, eng::Size visible, const eng::HttpResponse& response, const BannerPlace& place) {
    // Decoded off the frame thread: a picture costs no frame here.
    const auto decoded = decodedPicture(response);
    if (!decoded) return false;
    auto texture = eng::TextureCache::getInstance()->addDecodedImage(place.textureKey, *decoded);
    if (!texture) return false;
    scene.removeChildByTag(place.tag);
    auto banner = eng::Sprite::createWithTexture(texture);
    banner->setPosition(visible.width / 2, visible.height - banner->getContentSize().height / 2);
    if (!place.shown) banner->setVisible(false);
    scene.addChild(banner, place.z, place.tag);
    return true;
}

}  // namespace porcamo::online
