// The screen-shape thresholds, in one place.
#include "scenes/shared/screen_layout.h"

#include "engine/core/director.h"

namespace {

constexpr float kShortScreenHeight = 640;  // and below: no strip, no margins, no banner
constexpr float kPlayBannerHeight = 834;   // the banner above the play scene's curtain needs this much

}  // namespace

ScreenLayout ScreenLayout::of(eng::Size visible) {
    ScreenLayout layout;
    layout.visible = visible;
    layout.tall = visible.height > kShortScreenHeight;
    if (layout.tall) {
        layout.bottomMargin = 75;
        layout.titleTopMargin = 110;
    }
    layout.titleBanner = layout.tall;
    layout.playBanner = visible.height >= kPlayBannerHeight;
    return layout;
}

ScreenLayout ScreenLayout::current() { return of(eng::Director::getInstance()->getVisibleSize()); }
