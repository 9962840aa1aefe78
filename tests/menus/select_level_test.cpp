// Level selection: open flags under the running star gate, page locks from the final total, stars clamped to
// 0 … 3, paging, the way into a level, the back key to the title, and the grid on short and tall screens.
#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/transitions.h"
#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "shell/driver_view.h"
#include "state/common_item.h"
#include "state/progress.h"
#include "support/menu_session.h"

namespace porcamo::test {
namespace {

eng::Vec2 nextButton() { return centreOf(select().nextMenu->getChildren().front().get()); }
eng::Vec2 backButton() { return centreOf(select().backMenu->getChildren().front().get()); }

std::string levelImage(int n) {
    auto* item = dynamic_cast<eng::MenuItem*>(select()
                                                  .getChildByTag(n + porcamo::select_level::kMenuTag)
                                                  ->getChildByTag(n + porcamo::select_level::kItemTag));
    nlohmann::json fields;
    item->dumpFields(fields);
    return fields.value("image", "");
}

int filledStars(int n) {
    int filled = 0;
    for (int tag : porcamo::select_level::kFilledStarTag) filled += select().getChildByTag(n + tag) ? 1 : 0;
    return filled;
}

std::string lockLabel() {
    auto* label = dynamic_cast<eng::Label*>(select().getChildByTag(porcamo::select_level::kLockLabelTag));
    return label ? label->getString() : "";
}

TEST(SelectLevel, AFreshInstallOpensOnlyLevelOneAndLocksPagesTwoToFive) {
    PlaySession play(fromLaunch());
    toSelect(play);
    SelectLevelScene& s = select();
    EXPECT_EQ(s.currentPage, 1);
    EXPECT_EQ(s.totalLabel->getString(), "0");
    EXPECT_EQ(levelImage(1), "back/Stage/Stage1.png");
    for (int n = 2; n <= 20; ++n) EXPECT_EQ(levelImage(n), "back/Stage/Stage0.png") << n;
    EXPECT_EQ(select().getChildByTag(porcamo::select_level::kLockTag), nullptr);

    play.forget();
    play.tap(backButton());  // page 1: nothing, silent
    EXPECT_EQ(s.currentPage, 1);
    EXPECT_TRUE(effects(play).empty());
    for (const char* need : {"40", "80", "120", "160"}) {
        play.tap(nextButton());
        EXPECT_EQ(s.pageLabel->getString(), std::to_string(s.currentPage));
        EXPECT_EQ(lockLabel(), need) << "page " << s.currentPage;
        auto* lock = dynamic_cast<eng::Sprite*>(s.getChildByTag(porcamo::select_level::kLockTag));
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(lock->getImagePath(), "back/Stage/Lock1.png");
        EXPECT_EQ(lock->getLocalZOrder(), porcamo::select_level::z::kLock);
        for (int n = (s.currentPage - 1) * 20 + 1; n <= s.currentPage * 20; ++n)
            ASSERT_NE(s.getChildByTag(n + porcamo::select_level::kMenuTag), nullptr) << n;
        EXPECT_EQ(s.getChildByTag(1 + porcamo::select_level::kMenuTag), nullptr) << "page 1's buttons are gone";
    }
    EXPECT_EQ(effects(play).size(), 4u);
    play.tap(nextButton());  // page 5: nothing, silent
    EXPECT_EQ(s.currentPage, 5);
    EXPECT_EQ(effects(play).size(), 4u);
    for (int i = 0; i < 4; ++i) play.tap(backButton());
    EXPECT_EQ(s.currentPage, 1);
    EXPECT_EQ(s.getChildByTag(porcamo::select_level::kLockTag), nullptr) << "page 1 never shows a lock";
    EXPECT_EQ(s.getChildByTag(porcamo::select_level::kLockLabelTag), nullptr);
}

struct GateCase {
    const char* name;
    std::map<std::string, int> stored;
    int level;
    bool open;
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class StarGate : public ::testing::TestWithParam<GateCase> {};

// The stars of every level before a level count, those of its own page too; later levels' stars do not.
TEST_P(StarGate, OpensALevelOnlyWithTheStarsOfTheLevelsBeforeIt) {
    PlaySession play(fromLaunch(GetParam().stored));
    toSelect(play);
    EXPECT_EQ(select().levelOpen[GetParam().level - 1], GetParam().open ? 1 : 0);
}

std::map<std::string, int> starsOnLevels(int from, int to, int each, std::map<std::string, int> more = {}) {
    for (int n = from; n <= to; ++n) more[Progress::key("UDSTAR", n)] = each;
    return more;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StarGate,
    ::testing::Values(
        GateCase{"Level1OpenWhateverIsStored", {{"SOPEN001", 0}}, 1, true},
        GateCase{"Page1OpensByItsFlag", {{"SOPEN007", 1}}, 7, true},
        GateCase{"Page1ClosedWithoutItsFlag", starsOnLevels(1, 20, 3), 7, false},
        GateCase{"Page2FlagWith39StarsBefore", starsOnLevels(1, 13, 3, {{"SOPEN021", 1}, {"UDSTAR014", 0}}), 21, false},
        GateCase{"Page2FlagWith40StarsBefore", starsOnLevels(1, 13, 3, {{"SOPEN021", 1}, {"UDSTAR014", 1}}), 21, true},
        // 39 stars before level 22, three of them on level 21 of its own page; level 22's own star does not count.
        GateCase{"StarsOfTheLevelItselfDoNotCount",
                 starsOnLevels(1, 12, 3, {{"SOPEN022", 1}, {"UDSTAR021", 3}, {"UDSTAR022", 1}}), 22, false},
        GateCase{"StarsEarlierOnItsOwnPageCount",
                 starsOnLevels(1, 12, 3, {{"SOPEN022", 1}, {"UDSTAR013", 1}, {"UDSTAR021", 3}}), 22, true},
        GateCase{"Page5With159StarsBefore", starsOnLevels(1, 53, 3, {{"SOPEN081", 1}}), 81, false},
        GateCase{"Page5With160StarsBefore", starsOnLevels(1, 54, 3, {{"SOPEN081", 1}}), 81, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(SelectLevel, PageLocksComeFromTheFinalTotalAndStarsShowClampedToThree) {
    // 5 stars on level 1 count and show as 3; −2 and 0 as none; with 1 on level 4 and 39 on page 3, 43 in all.
    auto stored = starsOnLevels(41, 53, 3, {{"UDSTAR001", 5}, {"UDSTAR002", -2}, {"UDSTAR003", 0}, {"UDSTAR004", 1}});
    PlaySession play(fromLaunch(stored));
    toSelect(play);
    SelectLevelScene& s = select();
    EXPECT_EQ(s.totalStars, 3 + 1 + 39);
    EXPECT_EQ(s.totalLabel->getString(), "43");
    EXPECT_EQ(filledStars(1), 3);
    EXPECT_EQ(filledStars(2), 0);
    EXPECT_EQ(filledStars(3), 0);
    EXPECT_EQ(filledStars(4), 1);
    play.tap(nextButton());
    EXPECT_EQ(s.getChildByTag(porcamo::select_level::kLockTag), nullptr) << "43 stars open page 2";
    play.tap(nextButton());
    EXPECT_EQ(lockLabel(), "80");
    // A page with no lock can still hold closed levels, and a locked page's levels keep their stars.
    EXPECT_EQ(filledStars(41), 3);
    EXPECT_EQ(s.levelOpen[40], 0);
}

TEST(SelectLevel, AClosedLevelOnlySoundsAndAnOpenOneStartsItsPlayScene) {
    PlaySession play(fromLaunch({{"SOPEN003", 1}, {"UDHOWTOPLAY", 1}}));
    toSelect(play);
    play.forget();
    play.tap(levelButton(2));
    play.tap(levelButton(2));  // again at once: the button is free
    EXPECT_EQ(effects(play), (std::vector<std::string>{"sound/button1.ogg", "sound/button1.ogg"}));
    EXPECT_FALSE(select().busy);
    EXPECT_EQ(app::currentSceneId(), 1);

    play.forget();
    const eng::Vec2 level1 = levelButton(1);
    play.tap(levelButton(3));
    play.tap(level1);  // during the fade: nothing
    EXPECT_EQ(effects(play), std::vector<std::string>{"sound/button1.ogg"});
    // The title music stops before the play scene starts its own.
    ASSERT_FALSE(musicOps(play).empty());
    EXPECT_EQ(musicOps(play).front(), "stopBackgroundMusic");
    EXPECT_EQ(app::currentSceneId(), 2);
    ASSERT_NE(GameScene::running(), nullptr) << "built for the fade";
    EXPECT_EQ(GameScene::running()->level(), 3);
    auto* fade = dynamic_cast<eng::TransitionFade*>(eng::Director::getInstance()->getTransition());
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.7);
    play.advance(0.8);
    ASSERT_TRUE(play.hasGame());
    EXPECT_EQ(play.game().level(), 3);
}

// Two fingers in one event press one button: the first touch's. A closed level and the page button sound
// once and leave the page; the page button and an open level turn the page and start no level.
TEST(SelectLevel, TwoButtonsUnderTwoFingersInOneEventActOnce) {
    PlaySession play(fromLaunch({{"UDHOWTOPLAY", 1}}));
    toSelect(play);
    play.forget();
    play.session().multitap(levelButton(2), nextButton());
    EXPECT_EQ(effects(play), std::vector<std::string>{"sound/button1.ogg"});
    EXPECT_EQ(select().currentPage, 1);

    play.forget();
    play.session().multitap(nextButton(), levelButton(1));
    play.advance(0.8);
    EXPECT_EQ(effects(play), std::vector<std::string>{"sound/button1.ogg"});
    EXPECT_EQ(select().currentPage, 2);
    EXPECT_EQ(app::currentSceneId(), 1) << "no level started";
}

TEST(SelectLevel, TheBackKeyFadesToTheTitleAndOnTheTitleDoesNothing) {
    PlaySession play(fromLaunch());
    toSelect(play);
    play.session().back();
    EXPECT_EQ(app::currentSceneId(), 0);
    auto* fade = dynamic_cast<eng::TransitionFade*>(eng::Director::getInstance()->getTransition());
    ASSERT_NE(fade, nullptr) << "a fade through black";
    EXPECT_DOUBLE_EQ(fade->duration(), 0.7);
    play.session().back();  // a second press during the fade builds no second title
    play.advance(0.8);
    ASSERT_NE(TitleScene::running(), nullptr);
    play.session().back();
    play.advance(1.0);
    EXPECT_NE(TitleScene::running(), nullptr);
    EXPECT_FALSE(eng::Director::getInstance()->isInTransition());
}

struct GridCase {
    Screen screen;
    float bottomMargin;
    float gridTopY;
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.screen.name; }

class GridOn : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridOn, CentresTheFourRowsBetweenTheTopAndThePagingButtons) {
    const GridCase& c = GetParam();
    PlayOptions options = fromLaunch();
    options.screenWidth = c.screen.width;
    options.screenHeight = c.screen.height;
    PlaySession play(options);
    toSelect(play);
    SelectLevelScene& s = select();
    EXPECT_FLOAT_EQ(s.bottomMargin, c.bottomMargin);
    EXPECT_EQ(s.showBottomStrip, c.bottomMargin > 0);
    EXPECT_NEAR(s.gridTopY, c.gridTopY, 0.01);
    EXPECT_EQ(s.levelBack->getPositionY(), c.bottomMargin);
    EXPECT_GE(s.levelBack->getBoundingBox().maxY(), c.screen.visibleHeight) << "the room reaches the top edge";
    EXPECT_NEAR(s.lockCenterY, c.gridTopY - 142.5f, 0.01);
    // Paging buttons 60 tall, 15 above the bottom margin.
    EXPECT_EQ(s.backMenu->getChildren().front()->getPosition(), eng::Vec2(55, c.bottomMargin + 45));
    EXPECT_EQ(s.nextMenu->getChildren().front()->getPosition(), eng::Vec2(425, c.bottomMargin + 45));
    EXPECT_EQ(s.pageLabel->getPosition(), eng::Vec2(155, c.bottomMargin + 45));
    const float columns[] = {64, 152, 240, 328, 416};
    for (int r = 0; r < 4; ++r) {
        for (int col = 0; col < 5; ++col) {
            const int n = r * 5 + col + 1;
            const eng::Node* item = s.getChildByTag(n + porcamo::select_level::kMenuTag)
                                        ->getChildByTag(n + porcamo::select_level::kItemTag);
            EXPECT_NEAR(item->getPositionX(), columns[col], 0.01) << n;
            EXPECT_NEAR(item->getPositionY(), c.gridTopY - r * 95, 0.01) << n;
            const eng::Node* number = s.getChildByTag(n + porcamo::select_level::kNumberTag);
            EXPECT_NEAR(number->getPositionY(), item->getPositionY() - 35, 0.01) << n;
            EXPECT_NEAR(s.getChildByTag(n + porcamo::select_level::kEmptyStarTag[0])->getPositionX(), columns[col] - 26,
                        0.01);
        }
    }
    // The lowest row stays above the paging buttons, the top row inside the screen.
    const float lowest = c.gridTopY - 3 * 95 - 80;
    EXPECT_GT(lowest, c.bottomMargin + 15 + 60);
    EXPECT_LT(c.gridTopY, c.screen.visibleHeight - 29);
}

// The star total sits on the room's picture a fixed height over its foot; on 3 : 4 and on screens a little
// taller the rows centred above the paging buttons came down over it and hid the player's star count.
TEST(Grid, LeavesTheStarTotalInSightOnShortScreens) {
    for (int pixels : {1440, 1450, 1500, 1560, 1620, 1700, 1920}) {
        SCOPED_TRACE(pixels);
        PlayOptions options = fromLaunch();
        options.screenWidth = 1080;
        options.screenHeight = pixels;
        PlaySession play(options);
        toSelect(play);
        SelectLevelScene& s = select();
        const float h = s.visibleSize.height;
        const float lowest = s.gridTopY - 3 * s.rowPitch - 80;
        // Just over 640 units the margins take the room there would be for both (the rows stay at the top).
        if (s.bottomMargin == 0 || h >= 665) {
            EXPECT_GE(lowest, s.totalLabel->getBoundingBox().maxY()) << "the lowest row over the total";
        }
        EXPECT_GT(lowest, s.bottomMargin + 15 + 60) << "the lowest row over the paging buttons";
        EXPECT_LE(s.gridTopY, h - 30 + 0.01f) << "the top row inside the screen";
    }
}

// On 3 : 4 the rows are centred between the star total's box (185 over the foot) and the top instead.
INSTANTIATE_TEST_SUITE_P(Screens, GridOn,
                         ::testing::Values(GridCase{kScreens[0], 0, 585.0f}, GridCase{kScreens[1], 75, 676.667f},
                                           GridCase{kScreens[2], 75, 783.333f}),
                         [](const auto& testCase) { return std::string(testCase.param.screen.name); });

}  // namespace
}  // namespace porcamo::test
