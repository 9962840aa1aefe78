// The play scene's promotion banner: one banner texture at a time (a new picture replaces the last one).
#include "scenes/play/promotion_banner.h"

#include "engine/core/scene.h"
#include "scenes/play/play_tags.h"

namespace porcamo::play {

PromotionBanner::PromotionBanner(eng::Layer& scene, std::function<bool()> wanted)
    : scene_(scene), fetcher_(scene, {"promotion:play-banner", z::kBanner, kBannerTag, false}, std::move(wanted)) {}

void PromotionBanner::show() {
    if (eng::Node* banner = scene_.getChildByTag(kBannerTag)) {
        banner->setVisible(true);
        shown_ = true;
        fetcher_.setShowsAtOnce(true);  // a picture that still arrives takes its place as it is: shown
    }
}

void PromotionBanner::remove() {
    if (scene_.getChildByTag(kBannerTag)) {
        scene_.removeChildByTag(kBannerTag);
    }
    shown_ = false;
    fetcher_.setShowsAtOnce(false);
}

bool PromotionBanner::covers(eng::Vec2 point) const {
    const eng::Node* banner = scene_.getChildByTag(kBannerTag);
    return shown_ && banner && banner->getBoundingBox().containsPoint(point);
}

}  // namespace porcamo::play
