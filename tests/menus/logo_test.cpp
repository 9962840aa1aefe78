// The logo scene: centred at 1.5 times its size on every screen, not skippable, handing over to the title with no
// transition; the interstitial left out only on the first title after a cold start; a broken logo file still
// reaches the title.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/armature/armature.h"
#include "engine/core/director.h"
#include "engine/services/files.h"
#include "scenes/logo/logo_scene.h"
#include "shell/driver_view.h"
#include "state/common_item.h"
#include "state/running_layer.h"
#include "support/menu_session.h"

namespace porcamo::test {
namespace {

LogoScene* runningLogo() { return porcamo::runningLayer<LogoScene>(); }

TEST(Logo, CentredOnEveryScreenAndTouchesDoNotSkipIt) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        PlayOptions options = fromLaunch();
        options.screenWidth = screen.width;
        options.screenHeight = screen.height;
        PlaySession play(options);
        LogoScene* logo = runningLogo();
        ASSERT_NE(logo, nullptr);
        ASSERT_NE(logo->logo, nullptr);
        EXPECT_NEAR(logo->logo->getPositionX(), 240.0f, 0.01);
        EXPECT_NEAR(logo->logo->getPositionY(), screen.visibleHeight / 2, 0.01);
        EXPECT_FLOAT_EQ(logo->logo->getScale(), 1.5f);
        EXPECT_EQ(logo->logo->getAnimation()->currentMovement(), "Rogo");
        play.tap({240, screen.visibleHeight / 2});
        play.session().multitap({100, 100}, {400, 700});
        play.advance(1.0);
        EXPECT_NE(runningLogo(), nullptr) << "a touch skipped the logo";
        EXPECT_TRUE(effects(play).empty());
    }
}

TEST(Logo, ItsEventShowsTheTitleAtOnceWithoutAnInterstitial) {
    PlaySession play(fromLaunch());
    ASSERT_NE(runningLogo(), nullptr);
    eng::Armature* logo = runningLogo()->logo;
    // Frame by frame: the frame after the movement completes shows the title, with no transition between.
    int frames = 0;
    while (!logo->getAnimation()->isComplete() && frames < 300) {
        play.advanceFrames(1);
        ++frames;
        if (!runningLogo()) break;
    }
    ASSERT_LT(frames, 300) << "the logo never ended";
    play.advanceFrames(1);
    ASSERT_NE(TitleScene::running(), nullptr);
    EXPECT_FALSE(eng::Director::getInstance()->isInTransition());
    EXPECT_EQ(app::currentSceneId(), 0);
    play.advance(1.0);
    EXPECT_EQ(hostCalls(play), std::vector<std::string>{}) << "no interstitial on the first title";
    EXPECT_FALSE(CommonItem::sharedCommonItem()->skipInterstitial);
}

TEST(Logo, ABackgroundRoundTripDuringTheLogoBringsTheInterstitialOnTheTitle) {
    PlaySession play(fromLaunch());
    play.advance(0.5);
    play.session().background();
    play.session().foreground();
    ASSERT_TRUE(waitForTitle(play));
    play.advanceFrames(1);
    EXPECT_EQ(hostCalls(play), std::vector<std::string>{"onLaunchInterstitial"});
}

// A copy of the asset tree (links to the real folders) with the logo file replaced.
struct LogoFile {
    const char* name;
    const char* text;  // null: no file at all
};

class BrokenLogo : public ::testing::TestWithParam<LogoFile> {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("porcamo-logo-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "Rogo");
        const std::filesystem::path real = eng::files::assetRoot();
        for (const auto& entry : std::filesystem::directory_iterator(real))
            if (entry.path().filename() != "Rogo")
                std::filesystem::create_directory_symlink(entry.path(), root_ / entry.path().filename());
        if (GetParam().text) std::ofstream(root_ / "Rogo" / "Rogo.ExportJson") << GetParam().text;
        // A logo registered by an earlier session would be taken from memory.
        eng::ArmatureDataCache::getInstance()->clear();
    }
    void TearDown() override {
        eng::ArmatureDataCache::getInstance()->clear();
        std::filesystem::remove_all(root_);
    }
    std::filesystem::path root_;
};

TEST_P(BrokenLogo, StillReachesTheTitleAndSaysWhy) {
    PlayOptions options = fromLaunch();
    options.assetRoot = root_.string();
    PlaySession play(options);
    play.advanceFrames(2);
    EXPECT_NE(TitleScene::running(), nullptr);
    bool logged = false;
    for (const auto& line : play.recorded("log")) logged |= line.value("tag", "") == "logo";
    EXPECT_TRUE(logged);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenLogo,
                         ::testing::Values(LogoFile{"Missing", nullptr}, LogoFile{"NotJson", "{ not json"},
                                           LogoFile{"NoArmature", R"({"armatures": []})"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace porcamo::test
