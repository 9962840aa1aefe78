// Tags and drawing order of the play scene's nodes, in one place: the parts build with them and the tests
// find nodes by them.
#pragma once

#include "rules/board.h"

namespace porcamo::play {

// Node tags. A piece carries the tag of the cell it stands in: the tens digit after 100 is the column, the
// units digit the row (100 … 188), as the driver's dump shows it.
constexpr int cellTag(int x, int y) { return 10 * x + y + 100; }
constexpr int cellTag(rules::Cell cell) { return cellTag(cell.x, cell.y); }
constexpr rules::Cell cellOfTag(int tag) { return {(tag - 100) / 10, (tag - 100) % 10}; }
inline constexpr int kFirstCellTag = cellTag(0, 0);
inline constexpr int kLastCellTag = cellTag(rules::kSize - 1, rules::kSize - 1);
inline constexpr int kKittenTag = 750;  // + the kitten's place in the row of freed cats
inline constexpr int kPauseWindowTag = 6;
inline constexpr int kBannerTag = 9999;  // the promotion banner, hidden until a clear shows it

constexpr bool isCellTag(int tag) { return tag >= kFirstCellTag && tag <= kLastCellTag; }

// Drawing order (z), back to front.
namespace z {
inline constexpr int kBackground = 1;
inline constexpr int kField = 2;
inline constexpr int kCurtain = 3;
inline constexpr int kCounters = 4;
inline constexpr int kParentCat = 5;
inline constexpr int kKitten = 5;
// Over the parent cat: on screens just taller than 3 : 4 the cat stands where the button is and would hide it.
inline constexpr int kPauseButton = 6;
inline constexpr int kPiece = 6;
inline constexpr int kFlyingCopy = 9;
inline constexpr int kPauseWindow = 12;
inline constexpr int kPauseButtons = 13;
inline constexpr int kPauseGiveUp = 14;
inline constexpr int kClearBack = 15;
inline constexpr int kClearPlate = 16;
inline constexpr int kClearLabels = 17;
inline constexpr int kClearStars = 18;
inline constexpr int kHelp = 19;  // the mask; its page and buttons above it
inline constexpr int kNotClearMask = 90;
inline constexpr int kNotClearNotice = 100;
inline constexpr int kClearPicture = 100;
inline constexpr int kNotClearButtons = 110;
inline constexpr int kClearButtons = 120;
inline constexpr int kReview = 130;
inline constexpr int kBanner = 2000;
inline constexpr int kConfetti = 5000;
}  // namespace z

}  // namespace porcamo::play
