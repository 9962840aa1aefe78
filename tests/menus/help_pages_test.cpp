// The how-to-play pages on the title: stored as seen on opening, zooming in, paging silently at the ends, the
// pictures of the player's help language, and the title's buttons locked until the pages are closed.
#include <gtest/gtest.h>

#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "engine/services/store.h"
#include "state/common_item.h"
#include "support/menu_session.h"

namespace porcamo::test {
namespace {

// Gives the screen point of a menu's first item, so the menu must have at least one child.
eng::Vec2 itemOf(eng::Menu* menu) { return centreOf(menu->getChildren().front().get()); }

// A language setting with the pictures expected on pages 1 and 4 when it is chosen.
struct HelpLanguage {
    const char* language;
    const char* firstPage;
    const char* lastPage;
};

void PrintTo(const HelpLanguage& c, std::ostream* os) { *os << c.language; }

class HelpPagesIn : public ::testing::TestWithParam<HelpLanguage> {};

// Runs the whole life of the pages once for each language. The order matters: what is checked
// right after the opening tap is the page still growing, and the paging below starts from page 1.
TEST_P(HelpPagesIn, OpenStoredZoomedPagedWithinOneToFourAndClosed) {
    PlayOptions options = fromLaunch();
    options.language = GetParam().language;
    PlaySession play(options);
    ASSERT_TRUE(waitForTitle(play));
    TitleScene& t = title();
    EXPECT_FALSE(t.help.mask()->isVisible());
    // Clears the record of the launch, so that the one button sound checked later is that of the
    // opening.
    play.forget();
    play.tap(centreOf(t.helpItem));
    EXPECT_TRUE(t.helpShown);
    EXPECT_EQ(eng::Store::getInstance()->getIntegerForKey("UDHOWTOPLAY", 0), 1) << "stored at once on opening";
    EXPECT_EQ(t.help.image()->getImagePath(), GetParam().firstPage);
    EXPECT_TRUE(t.help.mask()->isVisible());
    EXPECT_LT(t.help.image()->getScale(), 1.0f) << "the page zooms in";
    EXPECT_FALSE(t.help.closeMenu()->isVisible()) << "no control before the page is in";
    // Enough for the zoom to end. The scale must then be exactly full and the controls visible,
    // which the paging taps need.
    play.advance(0.2);
    EXPECT_FLOAT_EQ(t.help.image()->getScale(), 1.0f);
    EXPECT_TRUE(t.help.closeMenu()->isVisible());
    // The three layers are placed relative to kHelp, so the mask, the page and the controls have
    // to be kept in step if that base changes.
    EXPECT_EQ(t.help.mask()->getLocalZOrder(), title::z::kHelp);
    EXPECT_EQ(t.help.image()->getLocalZOrder(), title::z::kHelp + HelpOverlay::kPageAbove);
    EXPECT_EQ(t.help.closeMenu()->getLocalZOrder(), title::z::kHelp + HelpOverlay::kControlsAbove);
    EXPECT_EQ(effects(play), std::vector<std::string>{"sound/button1.ogg"});

    // From here only the paging sounds are recorded, which lets the refused taps be told by their
    // silence.
    play.forget();
    play.tap(itemOf(t.help.backMenu()));  // page 1: nothing, no sound
    EXPECT_EQ(t.help.page(), 1);
    EXPECT_TRUE(effects(play).empty());
    // The pages go 1, 2, 3, 4 and the fourth tap changes nothing. That makes three sounds for four
    // taps, as counted below.
    for (int i = 0; i < 4; ++i) play.tap(itemOf(t.help.nextMenu()));  // the fourth is at page 4
    EXPECT_EQ(t.help.page(), 4);
    EXPECT_EQ(t.help.pageLabel()->getString(), "4");
    EXPECT_EQ(t.help.image()->getImagePath(), GetParam().lastPage);
    EXPECT_EQ(effects(play).size(), 3u);

    play.tap(itemOf(t.help.closeMenu()));
    EXPECT_FALSE(t.helpShown);
    EXPECT_FALSE(t.help.mask()->isVisible());
    EXPECT_FALSE(t.help.image()->isVisible());
    EXPECT_FALSE(t.help.closeMenu()->isVisible());

    // Opened again, it starts at page 1.
    play.tap(centreOf(t.helpItem));
    // The pages were closed on page 4, so number, label and picture must all have been put back.
    EXPECT_EQ(t.help.page(), 1);
    EXPECT_EQ(t.help.pageLabel()->getString(), "1");
    EXPECT_EQ(t.help.image()->getImagePath(), GetParam().firstPage);
}

// French has no pictures of its own here and is expected to show the English ones, which covers a
// language outside the three with their own sets.
INSTANTIATE_TEST_SUITE_P(Languages, HelpPagesIn,
                         ::testing::Values(HelpLanguage{"ja", "back/Gamesetumei/01.png", "back/Gamesetumei/04.png"},
                                           HelpLanguage{"en", "back/Gamesetumei/11.png", "back/Gamesetumei/14.png"},
                                           HelpLanguage{"zh", "back/Gamesetumei/21.png", "back/Gamesetumei/24.png"},
                                           HelpLanguage{"fr", "back/Gamesetumei/11.png", "back/Gamesetumei/14.png"}),
                         [](const auto& testCase) { return std::string(testCase.param.language); });

// Taps the covered buttons one after another and looks for any trace: a change of scene, a changed
// sound setting, a call to the host or a sound.
TEST(HelpPages, LockEveryOtherButtonOfTheTitleUntilClosed) {
    PlaySession play(fromLaunch({{"APPCNT", 3}}));
    ASSERT_TRUE(waitForTitle(play));
    TitleScene& t = title();
    play.tap(centreOf(t.helpItem));
    // Lets the page finish opening, so that the lock is tried on the settled page and not during
    // the zoom.
    play.advance(0.2);
    play.forget();
    // Start, other apps and share sit outside the page on a tall screen; the toggle too.
    for (const eng::Node* button :
         {static_cast<const eng::Node*>(t.startItem), static_cast<const eng::Node*>(t.osusumeItem),
          static_cast<const eng::Node*>(t.twitterItem), static_cast<const eng::Node*>(t.musicToggle)})
        play.tap(centreOf(button));
    // A scene change may take a while to show, so time passes before the title is looked for.
    play.advance(1.5);
    EXPECT_NE(TitleScene::running(), nullptr);
    // The toggle was tapped once, so a tap that got through would have left 1 here.
    EXPECT_EQ(CommonItem::sharedCommonItem()->soundOff, 0);
    EXPECT_TRUE(hostCalls(play).empty());
    EXPECT_TRUE(effects(play).empty());

    // Closing is what lifts the lock. The toggle is then tapped at its own centre as before, and
    // its working now shows that the earlier tap was held back by the pages and did not simply
    // miss.
    play.tap(itemOf(t.help.closeMenu()));
    play.tap(centreOf(t.musicToggle));
    EXPECT_EQ(CommonItem::sharedCommonItem()->soundOff, 1) << "the toggle works again once the pages are closed";
}

}  // namespace
}  // namespace porcamo::test
