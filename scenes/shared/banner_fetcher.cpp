// The banner's two requests and what their replies do to the scene.
#include "scenes/shared/banner_fetcher.h"

#include <algorithm>
#include <utility>

#include "engine/core/scene.h"
#include "engine/services/http.h"
#include "online/host_requests.h"
#include "online/promotion_protocol.h"

// Fetches a banner in two steps, addresses then picture, and fits the placed picture into its box.
// fetch() starts a numbered round, and both replies must carry the current number and pass wanted_
// before they act. wanted_ is called unchecked, so it must hold a function.
BannerFetcher::BannerFetcher(eng::Layer& scene, porcamo::online::BannerPlace place, std::function<bool()> wanted)
    : scene_(scene), place_(place), wanted_(std::move(wanted)) {}

void BannerFetcher::fetch(eng::Size visible) {
    visible_ = visible;
    imageUrl_.clear();
    linkUrl_.clear();
    // Counted before the address check, so even a fetch that sends nothing outdates earlier ones:
    // after a second fetch, replies holding 1 no longer match 2.
    const unsigned fetch = ++fetches_;
    const std::string url = porcamo::online::bannerUrlAddress();
    if (url.empty()) return;  // no server configured: as if it could not be reached
    porcamo::online::sendRequest(url, scene_.weak_from_this(), true, [this, fetch](const eng::HttpResponse& response) {
        if (fetch == fetches_ && wanted_()) onAddressReply(response);
    });
}

void BannerFetcher::onAddressReply(const eng::HttpResponse& response) {
    if (porcamo::online::readBannerReply(response, imageUrl_, linkUrl_)) fetchPicture();
}

void BannerFetcher::fetchPicture() {
    // Takes the current number without raising it, since the picture belongs to the same round as
    // its address.
    const unsigned fetch = fetches_;
    porcamo::online::sendPictureRequest(imageUrl_, scene_.weak_from_this(),
                                        [this, fetch](const eng::HttpResponse& response) {
                                            if (fetch == fetches_ && wanted_()) onPictureReply(response);
                                        });
}

void BannerFetcher::onPictureReply(const eng::HttpResponse& response) {
    // A failed reply, or one that is not a picture, leaves no banner.
    if (porcamo::online::placeBanner(scene_, visible_, response, place_)) fitIntoBox();
}

void BannerFetcher::fitIntoBox() {
    eng::Node* banner = scene_.getChildByTag(place_.tag);
    if (!banner) return;
    const eng::Size size = banner->getContentSize();
    // Guards the divisions below against a zero size.
    if (size.width <= 0 || size.height <= 0) return;
    // The 1.0 keeps small pictures from being enlarged. A 1280 by 200 picture on a 640-wide screen
    // gets min(1, 0.5, 0.55) = 0.5 and becomes 640 by 100.
    const float scale = std::min({1.0f, visible_.width / size.width, kBoxHeight / size.height});
    banner->setScale(scale);
    banner->setPosition(visible_.width / 2, visible_.height - size.height * scale / 2);
}

bool BannerFetcher::placed() const { return scene_.getChildByTag(place_.tag) != nullptr; }

void BannerFetcher::openLink() const { HostBridge::HostRequests::openURL(linkUrl_.c_str()); }

// Leaves the fetch number alone, so a pending reply of the current round can still replace these
// addresses.
void BannerFetcher::setAddressesForTesting(std::string imageUrl, std::string linkUrl) {
    imageUrl_ = std::move(imageUrl);
    linkUrl_ = std::move(linkUrl);
}
