// The title's requests to the promotion server: the app count (the new-release badge), the store links for
// the share texts and, on tall screens, the banner. Each request is bound to this scene object's life, and
// its reply is also dropped once the title is no longer the current scene.
#include <cstdint>
#include <string>

#include "engine/render/sprite.h"
#include "engine/services/http.h"
#include "online/promotion_protocol.h"
#include "scenes/title/title_scene.h"
#include "state/common_item.h"
#include "state/progress.h"
#include "state/running_layer.h"

bool TitleScene::promotionReplyWanted() const { return porcamo::isCurrentScene(*this); }

void TitleScene::startServerRequests() {
    execGetHttpRequestGetNewRelease();
    execGetHttpRequestGetTweetURL();
    if (bannerEnabled) bannerFetcher.fetch(visibleSize);
}

void TitleScene::execGetHttpRequestGetNewRelease() {
    const std::string url = porcamo::online::newReleaseAddress();
    if (url.empty()) return;  // no server configured: as if it could not be reached
    porcamo::online::sendRequest(url, weak_from_this(), true, [this](const eng::HttpResponse& response) {
        if (promotionReplyWanted()) onHttpRequestCompletedGetNewRelease(response);
    });
}

void TitleScene::onHttpRequestCompletedGetNewRelease(const eng::HttpResponse& response) {
    std::string body;
    if (!porcamo::online::replyText(&response, body)) return;
    const int32_t received = porcamo::online::readAppCount(body);
    if (!porcamo::online::isPlausibleAppCount(received)) return;  // no maker has it: as no reply, kept nowhere
    newReleaseCount = received;
    // A stored count out of range (kept by a version that stored any count) would hide the badge for good: it
    // counts as none acknowledged.
    const int kept = Progress::appCount();
    const int stored = porcamo::online::isPlausibleAppCount(kept) ? kept : 0;
    if (stored == 0) {
        Progress::setAppCount(newReleaseCount);  // the first count ever seen counts as acknowledged
    } else if (newReleaseCount > stored) {
        newReleaseBadge->setVisible(true);
        newReleaseShown = true;
    }
}

// The store links land in the shared state, which every title empties when it asks again: a reply for a title
// that was left would add its links to the next title's, so it is bound to this title like the others.
void TitleScene::execGetHttpRequestGetTweetURL() {
    CommonItem::sharedCommonItem()->tweetUrl.clear();
    const std::string url = porcamo::online::tweetUrlAddress();
    if (url.empty()) return;
    porcamo::online::sendRequest(url, weak_from_this(), true, [this](const eng::HttpResponse& response) {
        if (!promotionReplyWanted()) return;
        std::string body;
        if (!porcamo::online::replyText(&response, body)) return;
        CommonItem::sharedCommonItem()->tweetUrl += porcamo::online::storeLinks(body);
    });
}
