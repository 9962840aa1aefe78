// Drawing only where a frame changed, as a software window does: over a long journey through every scene
// (the logo, the title and its how-to-play pages, level selection, taps and moves on a board, the pause
// panel, a clear with its confetti, the not-cleared panel and a retry, screen shape changes), every frame
// drawn where it differed from the last must equal the same state drawn whole, pixel for pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/platform/application.h"
#include "engine/render/menu.h"
#include "scenes/play/hud.h"
#include "scenes/play/play_tags.h"
#include "state/common_item.h"
#include "support/boards.h"
#include "support/menu_session.h"

namespace porcamo::test {
namespace {

// Plays frames one by one; after each, the frame drawn where it changed is read, then the same state drawn
// whole. Counts frames and changed pixels; reports the first few frames that differ.
class Checker {
public:
    explicit Checker(PlaySession& play) : play_(play) {}

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            play_.advanceFrames(1);
            look();
        }
    }
    void advance(double seconds) { frames(static_cast<int>(seconds * 60.0 + 0.5)); }
    // After a step that ran frames itself (a tap).
    void look() {
        eng::image::Pixels limited, whole;
        ASSERT_TRUE(play_.session().readFrame(limited));
        play_.session().redrawWhole();
        ASSERT_TRUE(play_.session().readFrame(whole));
        ++checked;
        if (limited.rgba == whole.rgba) return;
        size_t wrong = 0;
        for (size_t k = 0; k < whole.rgba.size(); k += 4)
            wrong += std::memcmp(&limited.rgba[k], &whole.rgba[k], 4) != 0;
        if (++faults <= 5)
            ADD_FAILURE() << where << ", t = " << play_.time() << ": " << wrong << " pixels differ from a full redraw";
    }

    std::string where;
    int checked = 0;
    int faults = 0;

private:
    PlaySession& play_;
};

eng::Vec2 itemOf(eng::Menu* menu) { return centreOf(menu->getChildren().front().get()); }

void turn(PlaySession&, float width, float height) {
    eng::Director::getInstance()->resizeFrame({width, height});
    eng::Application::getInstance()->applicationScreenChanged();
}

struct Shape {
    const char* name;
    int width, height;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

class DamageOn : public ::testing::TestWithParam<Shape> {};

TEST_P(DamageOn, EveryFrameOfAJourneyThroughTheScenesEqualsAFullRedraw) {
    PlayOptions options = fromLaunch();
    options.screenWidth = GetParam().width;
    options.screenHeight = GetParam().height;
    options.windowDrawing = true;
    PlaySession play(options);
    Checker check(play);

    check.where = "logo";
    check.advance(2.6);
    ASSERT_TRUE(waitForTitle(play));
    check.where = "title";
    check.advance(1.0);
    check.where = "how-to-play pages";
    play.tap(centreOf(title().helpItem));
    check.look();
    check.advance(0.5);
    for (int i = 0; i < 3; ++i) {
        play.tap(itemOf(title().help.nextMenu()));
        check.look();
        check.advance(0.3);
    }
    play.tap(itemOf(title().help.closeMenu()));
    check.look();
    check.advance(0.5);
    check.where = "title turned";
    turn(play, static_cast<float>(GetParam().height), static_cast<float>(GetParam().width));
    check.advance(0.5);
    turn(play, static_cast<float>(GetParam().width), static_cast<float>(GetParam().height));
    check.advance(0.5);

    check.where = "level selection";
    play.tap(centreOf(title().startItem));
    check.look();
    ASSERT_TRUE(waitForSelect(play));
    check.advance(1.0);
    play.tap(levelButton(1));
    check.look();
    check.where = "into the level";
    for (int i = 0; i < 180 && !play.hasGame(); ++i) check.frames(1);
    ASSERT_TRUE(play.hasGame());
    check.advance(2.0);

    check.where = "moves";
    play.loadBoard(kStackedCats, 3);
    check.look();
    check.advance(0.5);
    play.tapCell(5, 8);
    check.look();
    check.advance(1.0);
    play.tapCell(0, 8);  // a tap beside the groups: nothing, or a small move
    check.look();
    check.advance(3.0);

    check.where = "pause panel";
    play.tap(play::Hud::pauseButtonAt(play.game().visibleSize()));
    check.look();
    check.advance(1.0);
    play.session().back();
    check.look();
    check.advance(1.0);

    check.where = "level turned";
    turn(play, static_cast<float>(GetParam().height), static_cast<float>(GetParam().width));
    check.advance(0.5);
    turn(play, static_cast<float>(GetParam().width), static_cast<float>(GetParam().height));
    check.advance(0.5);

    check.where = "clear and confetti";
    play.loadBoard(oneTapClear(0), 5);
    check.look();
    play.tapCell(1, 0);
    check.look();
    check.advance(7.0);

    check.where = "not cleared and retry";
    GameScene* game = &play.game();
    if (game->clearPanel().nodes().nextMenu) {
        play.tap(itemOf(game->clearPanel().nodes().nextMenu));
        check.look();
        check.advance(1.5);
    }
    ASSERT_TRUE(play.hasGame());
    play.loadBoard(kStackedCats, 1);
    check.look();
    play.tapCell(3, 0);
    check.look();
    check.advance(8.0);
    EXPECT_GT(check.checked, 1500);
    EXPECT_EQ(check.faults, 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, DamageOn, ::testing::Values(Shape{"tall", 270, 480}, Shape{"wide", 480, 270}),
                         [](const auto& shape) { return std::string(shape.param.name); });

}  // namespace
}  // namespace porcamo::test
