// The application shell: shared state, level-number strings, the driver's "level" start and dump sections,
// and the background/foreground steps around the music.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/platform/driver.h"
#include "engine/services/asset_groups.h"
#include "engine/services/device.h"
#include "levels/level_data.h"
#include "scenes/play/game_scene.h"
#include "scenes/select_level/select_level_scene.h"
#include "shell/driver_view.h"
#include "shell/init_hook.h"
#include "state/common_item.h"
#include "state/navigation.h"
#include "state/running_layer.h"
#include "support/play_session.h"

namespace porcamo::test {
namespace {

// One device language code with the two numbers expected for it. They are kept apart because they
// can differ: "zh" expects image language 1 but help language 2.
struct LanguageCase {
    const char* code;
    int imageLanguage;
    int helpLanguage;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is named by its code
// instead of by a dump of its bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.code; }

class CommonItemLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(CommonItemLanguage, ComesFromTheDeviceLanguageAtCreation) {
    // The override has to be in place before the item is dropped and created again, because the
    // languages are settled at creation.
    eng::device::setLanguageOverride(GetParam().code);
    CommonItem::resetForTesting();
    CommonItem* ci = CommonItem::sharedCommonItem();
    EXPECT_EQ(ci->imageLanguage(), GetParam().imageLanguage);
    EXPECT_EQ(ci->helpLanguage(), GetParam().helpLanguage);
    // Fixed for the run: a later change of the device language is not seen.
    eng::device::setLanguageOverride(std::string(GetParam().code) == "ja" ? "en" : "ja");
    // The override now names a language with a different image number ("ja" expects 0, the others
    // 1), so a fresh reading of the device would fail here.
    EXPECT_EQ(CommonItem::sharedCommonItem()->imageLanguage(), GetParam().imageLanguage);
    // A failed EXPECT does not leave the test, so this clean-up still runs and the next case does
    // not inherit the override or the item.
    eng::device::setLanguageOverride("");
    CommonItem::resetForTesting();
}

// The code becomes the end of the test's name. GoogleTest wants such names unique and made of
// letters, digits and underscores, so a code with a hyphen would have to be rewritten first.
INSTANTIATE_TEST_SUITE_P(Languages, CommonItemLanguage,
                         ::testing::Values(LanguageCase{"ja", 0, 0}, LanguageCase{"zh", 1, 2}, LanguageCase{"en", 1, 1},
                                           LanguageCase{"ko", 1, 1}, LanguageCase{"fr", 1, 1},
                                           // Three letters that begin like Japanese or Chinese: neither.
                                           LanguageCase{"jam", 1, 1}, LanguageCase{"zha", 1, 1}),
                         [](const auto& testCase) { return std::string(testCase.param.code); });

TEST(CommonItem, FirstCallSetsDefaultsAndStoreAddresses) {
    // Drops any item left by an earlier test, so that the next call is the one that creates it.
    CommonItem::resetForTesting();
    CommonItem* ci = CommonItem::sharedCommonItem();
    EXPECT_EQ(CommonItem::sharedCommonItem(), ci);
    EXPECT_EQ(ci->soundOff, 0);
    EXPECT_FALSE(ci->skipInterstitial);
    EXPECT_EQ(ci->tweetUrl, "");
    EXPECT_EQ(ci->packageId, "net.velkora.tamblin");
    // A plain '&' between the parameters: the store must see "hl", the page's language.
    EXPECT_EQ(ci->reviewUrl, "https://play.google.com/store/apps/details?id=net.velkora.tamblin&hl=ja");
    EXPECT_EQ(ci->developerUrl, "https://play.google.com/store/apps/developer?id=brisvane&hl=ja");
    CommonItem::resetForTesting();
}

TEST(CommonItem, DigitStringPadsToTheWidthAndNeverCuts) {
    // Each entry is {{number, width}, expected}. The width is a minimum: 7 at width 3 gains two
    // zeros, 1234 at width 3 keeps its four digits, and width 0 adds nothing.
    const std::pair<std::pair<int, int>, const char*> cases[] = {
        {{7, 3}, "007"}, {{42, 3}, "042"}, {{100, 3}, "100"}, {{101, 3}, "101"}, {{1234, 3}, "1234"}, {{5, 0}, "5"},
    };
    for (const auto& [args, expected] : cases)
        EXPECT_EQ(CommonItem::digitString(args.first, args.second), expected) << args.first << ", " << args.second;
}

// The script a tester writes: "level N" before launch starts the run in that level's play scene.
std::vector<nlohmann::json> runScript(const std::string& script, int& status, std::string& errors) {
    // Starts the run without shared state from an earlier test. The status and the error text go
    // back through the reference parameters, the dumps as the return value.
    CommonItem::resetForTesting();
    // The command is known before the script is checked, as when the host has run the init hook.
    app::registerDriverView();
    std::istringstream in(script);
    std::ostringstream out;
    std::ostringstream err;
    eng::headless::Config config;
    status = eng::driver::runScript(in, out, err, porcamoInitHook, config);
    errors = err.str();
    std::vector<nlohmann::json> dumps;
    std::istringstream lines(out.str());
    // Each non-empty output line is read as one JSON document. With exceptions turned off, a
    // malformed line becomes a discarded value that still counts towards the number of dumps.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) dumps.push_back(nlohmann::json::parse(line, nullptr, false));
    // The dumps are already parsed copies of the output text, so dropping the shared item does not
    // affect them.
    CommonItem::resetForTesting();
    return dumps;
}

TEST(Driver, LevelCommandStartsInThePlaySceneAndTheDumpShowsTheGame) {
    int status = -1;
    std::string errors;
    const auto dumps = runScript("set UDHOWTOPLAY 1\nlevel 3\nlaunch\nadvance 0.05\ndump\n", status, errors);
    ASSERT_EQ(status, 0) << errors;
    // Fatal, because the line below indexes the first dump, which must exist.
    ASSERT_EQ(dumps.size(), 1u);
    const nlohmann::json& d = dumps[0];
    EXPECT_EQ(d["scene"], "GameScene");
    EXPECT_EQ(d["common"]["sceneId"], 2);
    EXPECT_EQ(d["common"]["level"], 3);
    EXPECT_EQ(d["common"]["skipInterstitial"], true);
    EXPECT_EQ(d["game"]["level"], 3);
    // The limit table is indexed from zero, so level 3 reads entry 2.
    EXPECT_EQ(d["game"]["movesLeft"], levels::moveLimit(2));
    EXPECT_EQ(d["game"]["catCount"], 1);
    // 9 columns of 9 pieces make 81: the board is still full because no move has been made.
    EXPECT_EQ(d["game"]["piecesLeft"], 81);
    // Columns from the left, each from the bottom: level 3's cat stands at (4, 6).
    EXPECT_EQ(d["game"]["cells"][4][6], 5);
    EXPECT_EQ(d["game"]["moveInProgress"], false);
}

TEST(Driver, LaunchWithoutLevelGoesThroughTheLogoToTheTitle) {
    int status = -1;
    std::string errors;
    const auto dumps = runScript("launch\nadvance 2.5\ndump\n", status, errors);
    ASSERT_EQ(status, 0) << errors;
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["scene"], "TitleScene");
    EXPECT_EQ(dumps[0]["common"]["sceneId"], 0);
    // A missing "game" and a null one both pass. The contains test must come first: dumps is
    // const, and operator[] on a const JSON object with an absent key is undefined behaviour.
    EXPECT_FALSE(dumps[0].contains("game") && !dumps[0]["game"].is_null());
    bool hookLogged = false;
    for (const auto& line : dumps[0]["log"]) hookLogged |= line["tag"] == "main";
    EXPECT_TRUE(hookLogged) << "the init hook writes one line tagged main";
}

TEST(Driver, BadLevelArgumentsStopTheScriptBeforeAnyLineRuns) {
    // Levels run from 1 to 100, so 0 and 101 sit just outside each end. The others are a
    // non-number, a missing argument and one argument too many.
    for (const char* line : {"level 0", "level 101", "level x", "level", "level 3 4"}) {
        // Starts at a value other than the expected 2, so a status that was never written fails
        // the check.
        int status = 0;
        std::string errors;
        // Refused while the script is checked (status 2), so the line before it changed nothing.
        runScript("set SOUNDFLG 1\n" + std::string(line) + "\nlaunch\ndump\n", status, errors);
        EXPECT_EQ(status, 2) << line;
        // The level command is the script's second line, after the set command, and the message
        // must name that line.
        EXPECT_NE(errors.find("line 2: "), std::string::npos) << line << ": " << errors;
    }
}

TEST(Launch, ConfiguresTheViewForEveryScene) {
    PlaySession play;
    eng::Director* director = eng::Director::getInstance();
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 2.0f);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_FALSE(director->isDisplayingStats());
    EXPECT_FLOAT_EQ(director->getVisibleSize().width, 480.0f);
    // 480 * 16 / 9 = 853.33, a portrait view of 9:16; the height is not a whole number, hence the
    // tolerance.
    EXPECT_NEAR(director->getVisibleSize().height, 853.33, 0.01);
    EXPECT_TRUE(CommonItem::sharedCommonItem()->skipInterstitial);
}

struct LifecycleCase {
    // The value counts the opposite way to its name: 0 means sound on, 1 means sound off.
    int soundFlag;
    std::vector<std::string> musicOps;  // what reaches the music around one background period
};

void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << "SOUNDFLG " << c.soundFlag; }

class Lifecycle : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(Lifecycle, MusicIsPausedAndResumedOnlyWithSoundOn) {
    PlayOptions options;
    // Stored before the session is built, so that the launch already finds the setting.
    options.stored["SOUNDFLG"] = GetParam().soundFlag;
    PlaySession play(options);
    play.advance(0.5);
    // The expected lists cover just the background period, so audio calls made during the launch
    // and the first half second must not be counted.
    play.forget();

    play.session().background();
    EXPECT_FALSE(eng::Director::getInstance()->isAnimating());
    EXPECT_FALSE(CommonItem::sharedCommonItem()->skipInterstitial);
    // Set back to true by hand; otherwise the check after foreground() would pass merely because
    // background() had left it false.
    CommonItem::sharedCommonItem()->skipInterstitial = true;
    play.session().foreground();
    EXPECT_TRUE(eng::Director::getInstance()->isAnimating());
    EXPECT_FALSE(CommonItem::sharedCommonItem()->skipInterstitial);
    // The extra 0.2 s lets a music call made in a later frame show up in the list as well.
    play.advance(0.2);

    // Other sounds are filtered out by name and the order is kept, so with sound on the pause has
    // to come before the resume.
    std::vector<std::string> musicOps;
    for (const std::string& op : play.audioOps())
        if (op.find("BackgroundMusic") != std::string::npos) musicOps.push_back(op);
    EXPECT_EQ(musicOps, GetParam().musicOps);
}

INSTANTIATE_TEST_SUITE_P(SoundSetting, Lifecycle,
                         ::testing::Values(LifecycleCase{0, {"pauseBackgroundMusic", "resumeBackgroundMusic"}},
                                           LifecycleCase{1, {}}),
                         [](const auto& testCase) { return testCase.param.soundFlag ? "SoundOff" : "SoundOn"; });

TEST(Sound, OffKeepsThePlaySceneSilent) {
    PlayOptions options;
    options.stored["SOUNDFLG"] = 1;
    PlaySession play(options);
    EXPECT_EQ(CommonItem::sharedCommonItem()->soundOff, 1);
    play.tapCell(6, 8);  // level 1's group beside the cat
    ASSERT_TRUE(play.settle());
    // Shows that the tap really made a move, 8 allowed less 1 made; without it the silence checked
    // next would prove nothing.
    EXPECT_EQ(play.game().play().movesLeft, 7);
    EXPECT_EQ(play.audioOps(), std::vector<std::string>{});
}

TEST(Navigation, ASceneThatCannotBeBuiltLeavesTheRunningSceneAndTheSharedState) {
    PlayOptions options;
    options.level = 4;
    PlaySession play(options);
    // Kept for its address alone: it is compared later and not dereferenced.
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    // Covers two ways of failing: title and play have builders that return a null scene, while
    // selectLevel has no builder at all. Each navigation call below must answer false.
    Navigation::setScenes({.title = [] { return std::shared_ptr<eng::Scene>(); },
                           .selectLevel = nullptr,
                           .play = [](int) { return std::shared_ptr<eng::Scene>(); }});
    EXPECT_FALSE(Navigation::toLevel(9));
    EXPECT_FALSE(Navigation::toTitle());
    EXPECT_FALSE(Navigation::toSelectLevel());
    // Gives a transition started by mistake time to replace the scene before the checks.
    play.advance(1.0);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), running);
    EXPECT_EQ(play.game().level(), 4);
    EXPECT_EQ(app::currentSceneId(), 2);
}

// A page still fetching a scene's groups: the tap is taken, the scene is built only once they are in, and the
// player's latest tap is the one that opens.
TEST(Navigation, ASceneWhoseGroupsAreStillComingOpensWhenTheyArrive) {
    PlayOptions options;
    options.level = 4;
    PlaySession play(options);
    // Stands for the groups that have arrived. The source's lambda holds a reference to it, so
    // inserting a name below changes what isIn answers.
    std::set<std::string> in{"first"};
    std::vector<std::vector<std::string>> told;
    eng::asset_groups::Source source;
    source.isIn = [&in](const std::string& g) { return in.count(g) > 0; };
    source.waiting = [&told](const std::vector<std::string>& g) { told.push_back(g); };
    eng::asset_groups::setSource(std::move(source));
    // Declared after the set and the list that the lambdas refer to, so it is destroyed before
    // them and removes the source while they still exist, even when an ASSERT returns early.
    struct Reset {
        ~Reset() { eng::asset_groups::setSource({}); }
    } reset;

    // True means the request was accepted, not that the scene is open: level 4 is still running
    // two seconds later.
    EXPECT_TRUE(Navigation::toLevel(2));       // waits for "play" (and "help" for a first game)
    EXPECT_TRUE(Navigation::toSelectLevel());  // the latest tap replaces it
    play.advance(2.0);
    EXPECT_NE(porcamo::runningLayer<GameScene>(), nullptr) << "no scene built before its groups are in";
    EXPECT_EQ(play.game().level(), 4);
    eng::asset_groups::filesArrived();  // nothing new for the wait
    in.insert("play");
    eng::asset_groups::filesArrived();  // the replaced wait does not open level 2
    // Long enough for level 2 to open if the replaced request were still alive.
    play.advance(2.0);
    EXPECT_EQ(play.game().level(), 4);
    // The group is added before filesArrived is called, so that isIn already answers true for it
    // at that moment.
    in.insert("select");
    eng::asset_groups::filesArrived();
    play.advance(2.0);
    EXPECT_NE(porcamo::runningLayer<SelectLevelScene>(), nullptr);
    EXPECT_FALSE(eng::asset_groups::waiting());
    // Fatal, because front() and back() on an empty list are undefined. At least two notices are
    // due: the first naming "play" for the level request, the last an empty list.
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told.front().front(), "play");
    EXPECT_EQ(told.back(), std::vector<std::string>{}) << "the page's bar is told the wait is over";
}

}  // namespace
}  // namespace porcamo::test
