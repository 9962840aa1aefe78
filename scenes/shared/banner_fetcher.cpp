// The banner's two requests and what their replies do to the scene.
#include "scenes/shared/banner_fetcher.h"

#include <utility>

#include "engine/core/scene.h"
#include "engine/services/http.h"
#include "online/native_launcher.h"
#include "online/promotion_protocol.h"

BannerFetcher::BannerFetcher(eng::Layer& scene, porcamo::online::BannerPlace place, std::function<bool()> wanted)
    : scene_(scene), place_(place), wanted_(std::move(wanted)) {}

void BannerFetcher::fetch(eng::Size visible) {
    visible_ = visible;
    imageUrl_.clear();
    linkUrl_.clear();
    const std::string url = porcamo::online::bannerUrlAddress();
    if (url.empty()) return;  // no server configured: as if it could not be reached
    porcamo::online::sendRequest(url, scene_.weak_from_this(), true, [this](const eng::HttpResponse& response) {
        if (wanted_()) onAddressReply(response);
    });
}

void BannerFetcher::onAddressReply(const eng::HttpResponse& response) {
    if (porcamo::online::readBannerReply(response, imageUrl_, linkUrl_)) fetchPicture();
}

void BannerFetcher::fetchPicture() {
    porcamo::online::sendPictureRequest(imageUrl_, scene_.weak_from_this(), [this](const eng::HttpResponse& response) {
        if (wanted_()) onPictureReply(response);
    });
}

void BannerFetcher::onPictureReply(const eng::HttpResponse& response) {
    // A failed reply, or one that is not a picture, leaves no banner.
    porcamo::online::placeBanner(scene_, visible_, response, place_);
}

bool BannerFetcher::placed() const { return scene_.getChildByTag(place_.tag) != nullptr; }

void BannerFetcher::openLink() const { HostBridge::NativeLauncher::openURL(linkUrl_.c_str()); }

void BannerFetcher::setAddressesForTesting(std::string imageUrl, std::string linkUrl) {
    imageUrl_ = std::move(imageUrl);
    linkUrl_ = std::move(linkUrl);
}
