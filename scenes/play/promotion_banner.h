// The play scene's promotion banner: fetched when a level starts on a screen with room for it, kept hidden
// until a clear brings it up, and taken away when the next level starts here.
#pragma once
#include <functional>

#include "engine/base/types.h"
#include "scenes/shared/banner_fetcher.h"

namespace eng {
class Layer;
}

namespace porcamo::play {

class PromotionBanner {
public:
    // `wanted` tells, when a reply arrives, whether the scene still takes it.
    PromotionBanner(eng::Layer& scene, std::function<bool()> wanted);

    void fetch(eng::Size visible) { fetcher_.fetch(visible); }
    // Brings up the banner, when one has arrived.
    void show();
    // Takes the banner away, when there is one.
    void remove();
    bool shown() const { return shown_; }
    // The banner is up and the point lies on it.
    bool covers(eng::Vec2 point) const;
    void openLink() const { fetcher_.openLink(); }

    BannerFetcher& fetcher() { return fetcher_; }
    const BannerFetcher& fetcher() const { return fetcher_; }

private:
    eng::Layer& scene_;
    BannerFetcher fetcher_;
    bool shown_ = false;
};

}  // namespace porcamo::play
