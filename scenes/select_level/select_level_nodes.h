// Level selection's node tags and z-orders, named once for the scene and its tests.
#pragma once

namespace porcamo::select_level {

// Tags per level n of the page shown: n + the tag.
inline constexpr int kItemTag = 100;
inline constexpr int kNumberTag = 500;
inline constexpr int kMenuTag = 1000;
inline constexpr int kEmptyStarTag[3] = {5000, 6000, 7000};
inline constexpr int kFilledStarTag[3] = {5500, 6500, 7500};
// The page's lock and the stars it asks for.
inline constexpr int kLockTag = 8000;
inline constexpr int kLockLabelTag = 8500;

namespace z {
inline constexpr int kBackground = 10;  // the picture and the bottom strip
inline constexpr int kControls = 20;    // the paging buttons, the labels and the level buttons' menus
inline constexpr int kNumbers = 30;
inline constexpr int kEmptyStars = 40;
inline constexpr int kFilledStars = 45;
inline constexpr int kLock = 100;
inline constexpr int kLockLabel = 110;
}  // namespace z

}  // namespace porcamo::select_level
