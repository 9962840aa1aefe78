// The title: its layout on short and tall screens, the sound toggle and the sound setting across launches, the
// buttons and their guards, the interstitial on a later title, and start into level selection.
#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/transitions.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "engine/services/audio.h"
#include "engine/services/store.h"
#include "shell/driver_view.h"
#include "state/common_item.h"
#include "support/menu_session.h"
#include "support/scratch.h"

namespace porcamo::test {
namespace {

struct TitleLayout {
    Screen screen;
    float bottomMargin, topMargin;
    bool strip;
    float startY, sideY, shareY, nameY;
};

void PrintTo(const TitleLayout& c, std::ostream* os) { *os << c.screen.name; }

class TitleOn : public ::testing::TestWithParam<TitleLayout> {};

TEST_P(TitleOn, PlacesEveryButtonFromTheVisibleSize) {
    const TitleLayout& c = GetParam();
    PlayOptions options = fromLaunch();
    options.screenWidth = c.screen.width;
    options.screenHeight = c.screen.height;
    PlaySession play(options);
    ASSERT_TRUE(waitForTitle(play));
    TitleScene& t = title();
    EXPECT_FLOAT_EQ(t.bottomMargin, c.bottomMargin);
    EXPECT_FLOAT_EQ(t.topMargin, c.topMargin);
    EXPECT_EQ(t.showBottomStrip, c.strip);
    EXPECT_EQ(t.bannerEnabled, c.strip);
    EXPECT_EQ(t.startItem->getPosition(), eng::Vec2(240, c.startY));
    EXPECT_EQ(t.osusumeItem->getPosition(), eng::Vec2(360, c.sideY));
    EXPECT_EQ(t.helpItem->getPosition(), eng::Vec2(120, c.sideY));
    EXPECT_EQ(t.twitterItem->getPosition(), eng::Vec2(47, c.shareY));
    EXPECT_EQ(t.musicToggle->getPosition(), eng::Vec2(433, c.shareY));
    EXPECT_NEAR(t.titleName->getPositionY(), c.nameY, 0.01);
    EXPECT_EQ(t.newReleaseBadge->getPosition(), eng::Vec2(290, c.sideY + 10));
    EXPECT_FALSE(t.newReleaseBadge->isVisible());
    // Readable at every shape: the title name stays clear of the buttons and inside the screen.
    const eng::Rect name = t.titleName->getBoundingBox();
    EXPECT_GT(name.minY(), t.twitterItem->getBoundingBox().maxY());
    EXPECT_LE(name.maxY(), c.screen.visibleHeight);
    int strips = 0;
    for (const auto& child : t.getChildren()) {
        auto* s = dynamic_cast<eng::Sprite*>(child.get());
        if (s && s->getImagePath() == "back/Title/back0.png") ++strips;
        // No black band: the background reaches the top edge from its margin.
        if (s && s->getImagePath() == "back/Title/Tback.png") {
            EXPECT_GE(s->getBoundingBox().maxY(), c.screen.visibleHeight);
        }
    }
    EXPECT_EQ(strips, c.strip ? 1 : 0);
}

// Start 90 tall, the side buttons 80, share and toggle 64, the name 260.
INSTANTIATE_TEST_SUITE_P(
    Screens, TitleOn,
    ::testing::Values(TitleLayout{kScreens[0], 0, 0, false, 60, 160, 247, 640 - 15 - 130.0f},
                      TitleLayout{kScreens[1], 75, 110, true, 135, 235, 322, 853.333f - 110 - 15 - 130},
                      TitleLayout{kScreens[2], 75, 110, true, 135, 235, 322, 1066.667f - 110 - 15 - 130}),
    [](const auto& testCase) { return std::string(testCase.param.screen.name); });

// Just taller than 3 : 4 the margins come in but the screen has little more room: the name must still leave
// the share button and the sound toggle in sight (it is drawn over them) and keep out of the banner's room.
TEST(TitleName, LeavesShareAndToggleInSightOnScreensJustTallerThanThreeByFour) {
    for (int pixels : {1450, 1500, 1560, 1620, 1700}) {
        SCOPED_TRACE(pixels);
        PlayOptions options = fromLaunch();
        options.screenWidth = 1080;
        options.screenHeight = pixels;
        PlaySession play(options);
        ASSERT_TRUE(waitForTitle(play));
        TitleScene& t = title();
        const float h = t.visibleSize.height;
        ASSERT_GT(h, 640.0f);
        const eng::Rect name = t.titleName->getBoundingBox();
        EXPECT_GE(name.minY(), t.twitterItem->getBoundingBox().maxY());
        EXPECT_GE(name.minY(), t.musicToggle->getBoundingBox().maxY());
        EXPECT_LE(name.maxY(), h - t.topMargin - 15 + 0.01f);
        EXPECT_NEAR(t.titleName->getPositionX(), 240, 0.01);
    }
}

TEST(TitleSound, OffSilencesEverythingAndOnBringsTheTitleMusicBackAtSevenTenths) {
    PlaySession play(fromLaunch());
    ASSERT_TRUE(waitForTitle(play));
    TitleScene& t = title();
    EXPECT_EQ(t.musicToggle->getImagePath(), "back/Title/music.png");
    EXPECT_FLOAT_EQ(eng::AudioEngine::getInstance()->getBackgroundMusicVolume(), 1.0f) << "the build's volume";
    play.forget();

    play.tap(centreOf(t.musicToggle));
    EXPECT_EQ(t.musicToggle->getImagePath(), "back/Title/music_no.png");
    EXPECT_EQ(CommonItem::sharedCommonItem()->soundOff, 1);
    EXPECT_EQ(eng::Store::getInstance()->getIntegerForKey("SOUNDFLG", 0), 1);
    EXPECT_EQ(musicOps(play), std::vector<std::string>{"end"});
    EXPECT_FALSE(eng::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    EXPECT_TRUE(effects(play).empty()) << "turning sound off plays no button sound";

    play.forget();
    play.tap(centreOf(t.musicToggle));
    EXPECT_EQ(t.musicToggle->getImagePath(), "back/Title/music.png");
    EXPECT_EQ(eng::Store::getInstance()->getIntegerForKey("SOUNDFLG", 1), 0);
    EXPECT_TRUE(eng::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(eng::AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.7f);
    EXPECT_EQ(musicOps(play),
              (std::vector<std::string>{"setBackgroundMusicVolume", "preloadBackgroundMusic", "playBackgroundMusic"}));
    EXPECT_EQ(effects(play), std::vector<std::string>{"sound/button1.ogg"});
}

TEST(TitleSound, TwoTouchesOnTheToggleInOneEventToggleOnce) {
    PlaySession play(fromLaunch());
    ASSERT_TRUE(waitForTitle(play));
    const eng::Vec2 toggle = centreOf(title().musicToggle);
    play.session().multitap(toggle, toggle + eng::Vec2(5, 5));
    EXPECT_EQ(CommonItem::sharedCommonItem()->soundOff, 1);
}

TEST(TitleSound, OffSurvivesARestartAndNothingSoundsUntilItIsTurnedOn) {
    const svc_test::ScratchDir data;  // one data directory for every launch of the test, removed after it
    {
        PlayOptions options = fromLaunch();
        options.dataDir = data.path();
        PlaySession play(options);
        ASSERT_TRUE(waitForTitle(play));
        play.tap(centreOf(title().musicToggle));
    }
    {
        PlayOptions options = fromLaunch();
        options.dataDir = data.path();
        PlaySession play(options);
        ASSERT_TRUE(waitForTitle(play));
        EXPECT_EQ(title().musicToggle->getImagePath(), "back/Title/music_no.png");
        // Through the title, level selection and into level 1: not one sound.
        play.tap(centreOf(title().startItem));
        ASSERT_TRUE(waitForSelect(play));
        play.tap(levelButton(2));
        play.tap(centreOf(select().nextMenu->getChildren().front().get()));
        play.tap(centreOf(select().backMenu->getChildren().front().get()));
        play.tap(levelButton(1));
        play.advance(1.0);
        ASSERT_TRUE(play.hasGame());
        EXPECT_TRUE(effects(play).empty());
        for (const std::string& op : musicOps(play)) EXPECT_NE(op, "playBackgroundMusic");
    }
    {
        PlayOptions options = fromLaunch();
        options.dataDir = data.path();
        PlaySession play(options);
        ASSERT_TRUE(waitForTitle(play));
        play.forget();
        play.tap(centreOf(title().musicToggle));
        EXPECT_EQ(effects(play), std::vector<std::string>{"sound/button1.ogg"});
        play.tap(centreOf(title().startItem));
        EXPECT_EQ(effects(play), (std::vector<std::string>{"sound/button1.ogg", "sound/button1.ogg"}));
    }
}

TEST(TitleButtons, OtherAppsAlwaysOpensTheDeveloperPageAndAcknowledgesOnlyAShowingBadge) {
    PlaySession play(fromLaunch({{"APPCNT", 3}}));
    ASSERT_TRUE(waitForTitle(play));
    TitleScene& t = title();
    play.forget();
    play.tap(centreOf(t.osusumeItem));
    EXPECT_EQ(eng::Store::getInstance()->getIntegerForKey("APPCNT", 0), 3) << "no badge: nothing acknowledged";

    // The server reported five apps against three seen.
    t.newReleaseCount = 5;
    t.newReleaseShown = true;
    t.newReleaseBadge->setVisible(true);
    play.tap(centreOf(t.osusumeItem));
    EXPECT_FALSE(t.newReleaseShown);
    EXPECT_FALSE(t.newReleaseBadge->isVisible());
    EXPECT_EQ(eng::Store::getInstance()->getIntegerForKey("APPCNT", 0), 5);

    const auto hosts = play.recorded("host");
    ASSERT_EQ(hosts.size(), 2u);
    for (const auto& call : hosts) {
        EXPECT_EQ(call["method"], "onOpenURL");
        EXPECT_EQ(call["args"][0], "https://play.google.com/store/apps/developer?id=brisvane&hl=ja");
    }
    EXPECT_EQ(effects(play), (std::vector<std::string>{"sound/button1.ogg", "sound/button1.ogg"}));
}

TEST(TitleButtons, ShareTappedTwiceWithinASecondAsksForOneDialog) {
    PlaySession play(fromLaunch());
    ASSERT_TRUE(waitForTitle(play));
    play.forget();
    play.tap(centreOf(title().twitterItem));
    play.advance(0.3);
    play.tap(centreOf(title().twitterItem));
    play.advance(0.5);
    EXPECT_TRUE(hostCalls(play).empty()) << "the dialog waits a second";
    play.advance(0.5);
    EXPECT_EQ(hostCalls(play), std::vector<std::string>{"onOpenTweetDialog"});
    play.advance(1.5);
    EXPECT_EQ(hostCalls(play), std::vector<std::string>{"onOpenTweetDialog"});
}

TEST(TitleStart, LeadsToLevelSelectionThroughATiledFadeAndALaterTitleShowsTheInterstitial) {
    PlaySession play(fromLaunch());
    ASSERT_TRUE(waitForTitle(play));
    play.advanceFrames(1);
    play.forget();
    play.tap(centreOf(title().startItem));
    EXPECT_EQ(effects(play), std::vector<std::string>{"sound/button1.ogg"});
    EXPECT_EQ(app::currentSceneId(), 1);
    auto* fade = dynamic_cast<eng::TransitionFadeTR*>(eng::Director::getInstance()->getTransition());
    ASSERT_NE(fade, nullptr) << "a tiled fade";
    EXPECT_DOUBLE_EQ(fade->duration(), 0.7);
    ASSERT_TRUE(waitForSelect(play, 0.8));
    // The title music goes on into level selection.
    for (const std::string& op : musicOps(play)) EXPECT_NE(op, "stopBackgroundMusic");

    // Back to the title: this one is not the first after launch.
    play.session().back();
    ASSERT_TRUE(waitForTitle(play));
    play.advanceFrames(1);
    EXPECT_EQ(hostCalls(play), std::vector<std::string>{"onLaunchInterstitial"});
}

// Start and another button under two fingers in one event: the title is on its way out, so only the start
// acts. A how-to-play opened on the leaving title would mark the rules as read, and the first level would
// then start without them.
TEST(TitleStart, AnotherButtonTappedWithStartInOneEventDoesNothing) {
    struct Case {
        const char* second;
        eng::MenuItem* TitleScene::*item;
    };
    for (const Case& c : {Case{"how to play", &TitleScene::helpItem}, Case{"other apps", &TitleScene::osusumeItem},
                          Case{"share", &TitleScene::twitterItem}}) {
        SCOPED_TRACE(c.second);
        PlaySession play(fromLaunch());
        ASSERT_TRUE(waitForTitle(play));
        play.forget();
        play.session().multitap(centreOf(title().startItem), centreOf(title().*c.item));
        EXPECT_EQ(effects(play), std::vector<std::string>{"sound/button1.ogg"});
        ASSERT_TRUE(waitForSelect(play, 0.8));
        play.advance(1.5);
        EXPECT_TRUE(hostCalls(play).empty());
        EXPECT_EQ(eng::Store::getInstance()->getIntegerForKey("UDHOWTOPLAY", 0), 0);
    }
}

}  // namespace
}  // namespace porcamo::test
