// The window's letterbox and the mapping of clicks in window pixels to design units through it.
#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/platform/window_loop.h"

namespace {

// Maps points of the window's output, whose y grows downwards, to design units, whose y grows
// upwards. fitLetterbox places the 540 × 960 picture in the output, then outputToDesign undoes
// that placement and the viewport's scale, or returns false on a bar. Points exactly on the
// picture's edge count as inside.
TEST(Letterbox, ClicksMapThroughTheScaledPictureAndTheBarsAreIgnored) {
    const eng::Size frame(540, 960), visible(480, 853.333f);
    struct Case {
        const char* what;
        int outW, outH;
        float ox, oy;
        bool inside;
        eng::Vec2 design;
    };
    // In the doubled window, (270, 480) is picture pixel (135, 240) from the top, or 720 from the
    // bottom; at 1.125 pixels a unit that is (120, 640).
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
    const eng::Viewport whole{0, 0, frame.width, frame.height, frame.width / visible.width};
    for (const Case& c : cases) {
        const eng::Letterbox box = eng::fitLetterbox(c.outW, c.outH, 540, 960);
        eng::Vec2 at;
        ASSERT_EQ(eng::outputToDesign(box, whole, visible, c.ox, c.oy, false, at), c.inside) << c.what;
        // A point on a bar has no design position to compare.
        if (!c.inside) continue;
        EXPECT_NEAR(at.x, c.design.x, 0.01f) << c.what;
        EXPECT_NEAR(at.y, c.design.y, 0.01f) << c.what;
    }
}

// A screen outside 3 : 4 … 9 : 21 keeps the nearest shape inside, centred; a click lands through the same
// transform the picture is drawn with, and one on its bars is no touch.
TEST(Letterbox, ScreenShapesOutsideTheRangeKeepTheNearestShapeCentred) {
    struct Case {
        float w, h;
        eng::Size visible;
        eng::Viewport view;
    };
    // At 1920 × 1080 the 3 : 4 shape takes the full height: 1080 / 640 = 1.6875 pixels a unit, 480
    // units make 810 px, and the spare 1110 px split into 555 on each side. At 1440 × 3440 the 9 :
    // 21 shape is 3360 px tall, leaving 40 above and below.
    const Case cases[] = {
        {1920, 1080, {480, 640}, {555, 0, 810, 1080, 1.6875f}},
        {1000, 1000, {480, 640}, {125, 0, 750, 1000, 1000.0f / 640}},
        {480, 640, {480, 640}, {0, 0, 480, 640, 1}},
        {1080, 2400, {480, 1066.667f}, {0, 0, 1080, 2400, 2.25f}},
        {1080, 2520, {480, 1120}, {0, 0, 1080, 2520, 2.25f}},
        {1440, 3440, {480, 1120}, {0, 40, 1440, 3360, 3}},
    };
    eng::Director* d = eng::Director::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        d->setFrameSize({c.w, c.h});
        d->setDesignResolution({480, 960}, eng::ResolutionPolicy::FixedWidth);
        EXPECT_NEAR(d->getVisibleSize().width, c.visible.width, 1e-3);
        EXPECT_NEAR(d->getVisibleSize().height, c.visible.height, 1e-3);
        const eng::Viewport v = d->getViewport();
        EXPECT_NEAR(v.x, c.view.x, 1e-3);
        EXPECT_NEAR(v.y, c.view.y, 1e-3);
        EXPECT_NEAR(v.width, c.view.width, 1e-3);
        EXPECT_NEAR(v.height, c.view.height, 1e-3);
        EXPECT_NEAR(v.pixelsPerUnit, c.view.pixelsPerUnit, 1e-4);
        // Unscaled window: the picture's corners are the visible area's, the bars are not touches.
        const eng::Letterbox box = eng::fitLetterbox(int(c.w), int(c.h), int(c.w), int(c.h));
        eng::Vec2 at;
        // The bottom-left corner in window pixels has the larger y, yet must give design (0, 0).
        ASSERT_TRUE(eng::outputToDesign(box, v, d->getVisibleSize(), v.x, v.y + v.height, false, at));
        EXPECT_NEAR(at.x, 0, 1e-3);
        EXPECT_NEAR(at.y, 0, 1e-3);
        ASSERT_TRUE(eng::outputToDesign(box, v, d->getVisibleSize(), v.x + v.width, v.y, false, at));
        EXPECT_NEAR(at.x, 480, 1e-2);
        EXPECT_NEAR(at.y, c.visible.height, 1e-2);
        // Halfway into the side bar; shapes that fill the width have no such bar to test.
        if (v.x > 0) {
            EXPECT_FALSE(eng::outputToDesign(box, v, d->getVisibleSize(), v.x / 2, c.h / 2, false, at));
        }
        if (v.y > 0) {
            EXPECT_FALSE(eng::outputToDesign(box, v, d->getVisibleSize(), c.w / 2, v.y / 2, false, at));
        }
        // A drag that ends on a bar ends at the picture's edge.
        ASSERT_TRUE(eng::outputToDesign(box, v, d->getVisibleSize(), 0, 0, true, at));
        EXPECT_NEAR(at.x, 0, 1e-3);
        EXPECT_NEAR(at.y, c.visible.height, 1e-2);
    }
    // The Director is shared, so the last case's frame size is not left behind for later tests.
    d->setFrameSize({1080, 1920});
}

}  // namespace
