// The title's node tags and z-orders, named once for the scene and its tests.
#pragma once

namespace porcamo::title {

// The promotion banner sprite, replaced by each new picture.
inline constexpr int kBannerTag = 999;

namespace z {
inline constexpr int kBackground = 1;  // the picture and the bottom strip
inline constexpr int kButtons = 2;     // the buttons' menus and the sound toggle
inline constexpr int kName = 3;
inline constexpr int kBadge = 4;  // the new-release badge on the other-apps button
inline constexpr int kHelp = 5;   // the how-to-play overlay's mask; its page and controls lie just above
inline constexpr int kBanner = 100;
inline constexpr int kSaveNotice = 110;  // over the banner and the pages
}  // namespace z

}  // namespace porcamo::title
