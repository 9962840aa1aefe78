// The default window's size on a display: whole multiples where there is room, shrunk to fit where there is
// not, its shape kept.
#include <gtest/gtest.h>

#include "engine/platform/window_fit.h"

namespace {

TEST(WindowFit, GrowsByWholeMultiplesAndShrinksOnlyWhenOneTimeDoesNotFit) {
    const struct {
        int roomWidth, roomHeight;
        eng::WindowSize want;
    } cases[] = {
        {3840, 2160 - 60, {1080, 1920}},  // a 4K screen less a panel and a title bar: twice
        {3840, 2160, {1080, 1920}},
        {7680, 4320 - 60, {2160, 3840}},  // 8K: four times
        {2560, 1440 - 60, {540, 960}},    // twice does not fit: once, not 1.4 times
        {1080, 1920, {1080, 1920}},       // exactly twice
        {1079, 1920, {540, 960}},         // a pixel short of twice
        {540, 960, {540, 960}},           // exactly once
        {1920, 1080 - 140, {528, 940}},   // a full-HD screen with tall panels: shrunk, its shape kept
        {1366, 768 - 60, {398, 708}},     // a small laptop
        {300, 2000, {300, 533}},          // a narrow room: the width decides
        {10, 10, {16, 16}},               // never smaller than 16 × 16
        {-5, 0, {16, 16}},                // a frame larger than the display
    };
    for (const auto& c : cases) {
        const eng::WindowSize got = eng::fittedWindowSize(540, 960, c.roomWidth, c.roomHeight);
        EXPECT_EQ(got, c.want) << c.roomWidth << " x " << c.roomHeight << " gave " << got.width << " x " << got.height;
    }
}

}  // namespace
