// The window's letterbox and the mapping of clicks in window pixels to design units through it.
#include <gtest/gtest.h>

#include "engine/platform/window_loop.h"

namespace {

TEST(Letterbox, ClicksMapThroughTheScaledPictureAndTheBarsAreIgnored) {
    const eng::Size frame(540, 960), visible(480, 853.333f);
    struct Case {
        const char* what;
        int outW, outH;
        float ox, oy;
        bool inside;
        eng::Vec2 design;
    };
    const Case cases[] = {
        {"unscaled, bottom-left", 540, 960, 0, 960, true, {0, 0}},
        {"unscaled, top-right", 540, 960, 540, 0, true, {480, 853.333f}},
        {"twice as wide: centre", 1080, 960, 540, 480, true, {240, 426.667f}},
        {"twice as wide: left bar", 1080, 960, 200, 480, false, {}},
        {"twice as wide: picture's left edge", 1080, 960, 270, 960, true, {0, 0}},
        {"doubled: quarter point", 1080, 1920, 270, 480, true, {120, 640}},
        {"taller: bar above", 540, 1200, 270, 100, false, {}},
        {"taller: picture's top", 540, 1200, 270, 120, true, {240, 853.333f}},
    };
    for (const Case& c : cases) {
        const eng::Letterbox box = eng::fitLetterbox(c.outW, c.outH, 540, 960);
        eng::Vec2 at;
        ASSERT_EQ(eng::outputToDesign(box, frame, visible, c.ox, c.oy, at), c.inside) << c.what;
        if (!c.inside) continue;
        EXPECT_NEAR(at.x, c.design.x, 0.01f) << c.what;
        EXPECT_NEAR(at.y, c.design.y, 0.01f) << c.what;
    }
}

}  // namespace
