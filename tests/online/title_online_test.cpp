// The title's conversations with the outside: the promotion server's badge, store links and banner (the
// reference server, and scripted replies), replies for a title that was left, and the share button.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/director.h"
#include "engine/render/image.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "engine/services/files.h"
#include "engine/services/http.h"
#include "online/share_text.h"
#include "online_support.h"
#include "promo_server.h"
#include "shell/driver_view.h"
#include "state/common_item.h"
#include "state/progress.h"
#include "support/menu_session.h"

namespace porcamo::test {
namespace {

// The defaults most tests build on: a count of 3, no iOS link, an Android link and a banner. A
// title that takes them all ends with a single Android line in its store links.
promoserver::Config referenceConfig(int appCount = 3) {
    promoserver::Config config;
    config.appCount = appCount;
    config.bannerLink = "https://velkora.example/more";
    config.iosLink = "NON";
    config.androidLink = "https://p.example/tamblin";
    config.bannerPicture = readBytes(PROMO_BANNER_PNG);
    return config;
}

// Every test here starts the server before calling this, because the base address has to carry the
// port the server listens on.
PlayOptions launchOn(const promoserver::Server& server, std::map<std::string, int> stored = {}) {
    PlayOptions options = fromLaunch(std::move(stored));
    options.serverBase = server.base();
    return options;
}

// One launch with a stored count and a scripted reply. The stored count afterwards is the one
// before the other-apps button is tapped.
struct BadgeCase {
    const char* name;
    int storedCount;  // "APPCNT" before the launch
    const char* reply;
    bool badge;
    int storedAfter;
};

// GoogleTest finds this by its name and prints the case's name in messages in place of the
// struct's raw bytes.
void PrintTo(const BadgeCase& c, std::ostream* os) { *os << c.name; }

class TitleBadge : public ::testing::TestWithParam<BadgeCase> {};

// With nothing stored, the first count is taken silently: 0 and a reply of 3 store 3 without a
// badge. With 2 stored, a reply of 3 shows the badge but leaves 2 in place until the button is
// tapped. A smaller count changes nothing, so 5 stays 5.
TEST_P(TitleBadge, ShowsOnlyWhenTheCountGrewPastAnAcknowledgedOne) {
    const BadgeCase& c = GetParam();
    promoserver::Server server(referenceConfig());
    promoserver::Reply reply;
    reply.body = c.reply;
    // The scripted reply takes the place of the configured count for this one address; the store
    // links and the banner still come from the configuration.
    server.script("/getNewRelease.php", reply);
    ASSERT_TRUE(server.start());
    std::map<std::string, int> stored;
    // Zero stands for a first launch, so the key is left out and not stored as 0.
    if (c.storedCount) stored["APPCNT"] = c.storedCount;
    PlaySession play(launchOn(server, stored));
    ASSERT_TRUE(waitForTitle(play));
    runUntilQuiet(play);
    TitleScene& t = title();
    EXPECT_EQ(t.newReleaseBadge->isVisible(), c.badge);
    EXPECT_EQ(t.newReleaseShown, c.badge);
    // While the badge shows, the old count must stay stored; saving the new one at once would make
    // the next launch see no growth.
    EXPECT_EQ(Progress::appCount(), c.storedAfter);
    if (!c.badge) return;
    // The other-apps button acknowledges the count and takes the badge away.
    play.tap(centreOf(t.osusumeItem));
    EXPECT_FALSE(t.newReleaseBadge->isVisible());
    // Both cases that show a badge, "3" and "  +3 apps", read as 3, so one number serves for them.
    EXPECT_EQ(Progress::appCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, TitleBadge,
    ::testing::Values(BadgeCase{"first_launch", 0, "3", false, 3}, BadgeCase{"count_grew", 2, "3", true, 2},
                      BadgeCase{"same_count", 3, "3", false, 3}, BadgeCase{"smaller_count", 5, "3", false, 5},
                      BadgeCase{"spaces_and_sign", 2, "  +3 apps", true, 2},
                      BadgeCase{"not_a_number", 2, "many", false, 2}, BadgeCase{"error", 2, "error", false, 2},
                      BadgeCase{"empty", 0, "", false, 0},
                      // A count no maker has is no reply: never kept, so it cannot hide or force the badge.
                      BadgeCase{"first_count_huge", 0, "2147483647", false, 0},
                      BadgeCase{"first_count_negative", 0, "-7", false, 0},
                      BadgeCase{"huge_after_acknowledged", 2, "10001", false, 2},
                      BadgeCase{"negative_after_acknowledged", 2, "-7", false, 2},
                      BadgeCase{"largest_believed", 0, "10000", false, 10000},
                      // An absurd count kept earlier counts as none acknowledged: the next real count replaces it.
                      BadgeCase{"kept_huge_replaced", 2147483647, "3", false, 3},
                      BadgeCase{"kept_negative_replaced", -7, "3", false, 3}),
    [](const ::testing::TestParamInfo<BadgeCase>& param) { return std::string(param.param.name); });

TEST(TitleStoreLinks, TweetUrlForEachReply) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://i.example/a|https://p.example/b", "\nios:https://i.example/a\nAndroid:https://p.example/b"},
        {"NON|https://p.example/b", "\nAndroid:https://p.example/b"},
        {"NON|NON", ""},
        {"error", ""},
        {"https://i.example/a", ""},
        {"javascript:alert(1)|NON", ""},
        {"itms-apps://apps.apple.com/app/id1|market://details?id=x",
         "\nios:itms-apps://apps.apple.com/app/id1\nAndroid:market://details?id=x"},
        {"http://-h|http://127.0.0.1@-h/", ""},
        {"NON|https://p.example/\xE7\x8C", ""},                          // cut short inside a character
        {"NON|https://p.example/b\n", "\nAndroid:https://p.example/b"},  // a body ending as a text file does
        {"https://i.example/a|https://p.example/b\r\n", "\nios:https://i.example/a\nAndroid:https://p.example/b"},
        {"NON|https://p.example/b\n\n", ""},
        {"NON|https://p.example/\xE2\x80\xAEgnp.exe", ""},  // a right-to-left override would reverse the share's text
        {"NON|http://;rm", ""},
    };
    promoserver::Server server(referenceConfig());
    ASSERT_TRUE(server.start());
    for (const auto& [body, tweetUrl] : cases) {
        SCOPED_TRACE(body);
        promoserver::Reply reply;
        reply.body = body;
        server.script("/getTweetURL.php", reply);
        PlaySession play(launchOn(server));
        ASSERT_TRUE(waitForTitle(play));
        runUntilQuiet(play);
        EXPECT_EQ(CommonItem::sharedCommonItem()->tweetUrl, tweetUrl);
    }
}

TEST(TitleBanner, ShownAtTheTopAndOpensItsLink) {
    promoserver::Server server(referenceConfig());
    ASSERT_TRUE(server.start());
    PlaySession play(launchOn(server));
    ASSERT_TRUE(waitForTitle(play));
    runUntilQuiet(play);
    TitleScene& t = title();
    eng::Node* banner = t.getChildByTag(title::kBannerTag);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getLocalZOrder(), title::z::kBanner);
    EXPECT_TRUE(banner->isVisible());
    // Centred across the screen, with its upper edge on the screen's top: the middle's height plus
    // half the banner's height equals the visible height.
    EXPECT_NEAR(banner->getPositionX(), t.visibleSize.width / 2, 0.01);
    EXPECT_NEAR(banner->getPositionY() + banner->getContentSize().height / 2, t.visibleSize.height, 0.01);
    std::vector<std::string> urls;
    for (const auto& entry : play.recorded("http")) urls.push_back(entry["url"]);
    // The order matters: the picture comes last because its address is known only once the banner
    // reply has been read.
    EXPECT_EQ(urls, (std::vector<std::string>{
                        server.base() + "getNewRelease.php?osid=1&aid=25", server.base() + "getTweetURL.php?aid=25",
                        server.base() + "getBannerURL.php?osid=1&aid=25", server.base() + "banner.png"}));
    // Forgets the calls made during launch, so the list below holds only what the tap caused.
    play.forget();
    play.tap(banner->getPosition());
    const std::vector<nlohmann::json> calls = play.recorded("host");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["method"], "onOpenURL");
    EXPECT_EQ(calls[0]["args"][0], "https://velkora.example/more");
}

// The title sends its requests as it is built, a frame before it enters; replies that are back by then (a
// fast network) are the entering title's, not a left one's: badge, store links and banner all apply.
TEST(TitleReplies, BackBeforeTheTitleEntersAreKept) {
    promoserver::Server server(referenceConfig());
    ASSERT_TRUE(server.start());
    // The stored 2 is below the server's 3, so a count reply that is kept must show the badge.
    PlaySession play(launchOn(server, {{"APPCNT", 2}}));
    eng::Director* director = eng::Director::getInstance();
    // Stops at the frame where the title is built but has not yet entered. The limit turns a logo
    // that never ends into a failed check and not an endless loop.
    for (int i = 0; i < 2000 && !director->isSceneChangePending(); ++i) play.advanceFrames(1);
    ASSERT_TRUE(director->isSceneChangePending()) << "the logo never asked for the title";
    eng::HttpClient* http = eng::HttpClient::getInstance();
    ASSERT_EQ(http->pendingRequests(), 3u) << "the title's requests go out as it is built";
    // Waits in real time, at most about 5 seconds, without advancing a frame: one more frame could
    // let the title enter, and the replies would no longer be early.
    for (int i = 0; i < 2500 && http->pendingRequests() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(http->pendingRequests(), 0u) << "the replies did not come back";
    ASSERT_TRUE(waitForTitle(play));
    runUntilQuiet(play);
    TitleScene& t = title();
    EXPECT_TRUE(t.newReleaseBadge->isVisible());
    EXPECT_EQ(CommonItem::sharedCommonItem()->tweetUrl, "\nAndroid:https://p.example/tamblin");
    EXPECT_NE(t.getChildByTag(title::kBannerTag), nullptr);
}

TEST(TitleBanner, NotAskedForOnAShortScreen) {
    promoserver::Server server(referenceConfig());
    ASSERT_TRUE(server.start());
    PlayOptions options = launchOn(server);
    options.screenHeight = 1440;  // 480 × 640 units
    PlaySession play(options);
    ASSERT_TRUE(waitForTitle(play));
    runUntilQuiet(play);
    EXPECT_EQ(server.requests("/getBannerURL.php"), 0);
    // The count request did arrive, so the zero above means the banner was left out, not that the
    // title asked for nothing.
    EXPECT_EQ(server.requests("/getNewRelease.php"), 1);
    EXPECT_EQ(title().getChildByTag(title::kBannerTag), nullptr);
}

// Slow replies meant for a title that the player left (for level selection, and back to a new title) act
// on neither title: no badge, no banner, and the store links are the new title's alone, not doubled.
TEST(TitleReplies, ForATitleThatWasLeftAreDropped) {
    promoserver::Server server(referenceConfig());
    // The first title's replies are held at the server until the player has left it and come back.
    const auto released = std::make_shared<std::atomic<bool>>(false);
    // The three held replies share one flag, so setting it once lets them all go. A count of 9
    // against the stored 2 would show a badge if it were applied.
    promoserver::Reply slowCount;
    slowCount.body = "9";
    slowCount.heldUntil = released;
    server.script("/getNewRelease.php", slowCount);
    promoserver::Reply slowBanner;
    ASSERT_TRUE(server.start());
    // Filled in only after the start, because the picture's address includes the server's base.
    slowBanner.body = server.base() + "banner.png|https://velkora.example/more";
    slowBanner.heldUntil = released;
    server.script("/getBannerURL.php", slowBanner);
    promoserver::Reply slowLinks;
    slowLinks.body = "NON|market://old";
    slowLinks.heldUntil = released;
    server.script("/getTweetURL.php", slowLinks);
    PlaySession play(launchOn(server, {{"APPCNT", 2}}));
    ASSERT_TRUE(waitForTitle(play));
    // Used only to find the start button, before the title is left; the object must not be touched
    // after that.
    TitleScene* first = &title();
    // The slow replies are chosen when the requests reach the server: only then may the script change.
    for (int i = 0; i < 2000 && (server.requests("/getNewRelease.php") < 1 ||
                                 server.requests("/getBannerURL.php") < 1 || server.requests("/getTweetURL.php") < 1);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The second title gets no count and no banner of its own, so a badge or banner seen at the
    // end could only come from the first title's replies.
    promoserver::Reply nothing;
    nothing.body = "error";
    server.script("/getNewRelease.php", nothing);
    server.script("/getBannerURL.php", nothing);
    // A different link from the held one, so the final text shows whose reply was used.
    promoserver::Reply newLinks;
    newLinks.body = "NON|market://new";
    server.script("/getTweetURL.php", newLinks);
    play.tap(centreOf(first->startItem));
    ASSERT_TRUE(waitForSelect(play));
    play.session().back();
    ASSERT_TRUE(waitForTitle(play));
    *released = true;
    // The held replies are let go only once the second title is up, so they come back while a
    // title is running that could wrongly take them.
    runUntilQuiet(play);
    TitleScene& again = title();  // a new object, possibly at the old one's address
    EXPECT_EQ(server.requests("/getNewRelease.php"), 2) << "a second title was built";
    EXPECT_FALSE(again.newReleaseBadge->isVisible());
    EXPECT_EQ(again.getChildByTag(title::kBannerTag), nullptr);
    // The late banner reply is dropped before its picture is asked for, not merely kept off the
    // screen.
    EXPECT_EQ(server.requests("/banner.png"), 0);
    EXPECT_EQ(Progress::appCount(), 2);
    EXPECT_EQ(server.requests("/getTweetURL.php"), 2);
    EXPECT_EQ(CommonItem::sharedCommonItem()->tweetUrl, "\nAndroid:market://new");
}

// Every button of the title, and what a player would see of its one action.
struct TitleButton {
    // Also the word titleActions reports for this button; the two must match for the comparison to
    // work.
    const char* name;
    bool menuItem;  // a menu's item (else the title's own touch handling: the banner)
    // Looks the node up in the given title, since each title has its own. The banner's may be null
    // until its picture has come.
    eng::Node* (*node)(TitleScene&);
};
// The tests refer to these rows by index, and the list of pairs grows with the table. A new row
// also needs its action recognised in titleActions.
const TitleButton kTitleButtons[] = {
    {"start", true, [](TitleScene& t) -> eng::Node* { return t.startItem; }},
    {"other_apps", true, [](TitleScene& t) -> eng::Node* { return t.osusumeItem; }},
    {"how_to_play", true, [](TitleScene& t) -> eng::Node* { return t.helpItem; }},
    {"share", true, [](TitleScene& t) -> eng::Node* { return t.twitterItem; }},
    {"sound", true, [](TitleScene& t) -> eng::Node* { return t.musicToggle; }},
    {"banner", false, [](TitleScene& t) { return t.getChildByTag(title::kBannerTag); }},
};

// The actions a touch event led to, by button name.
std::vector<std::string> titleActions(PlaySession& play) {
    // Names are added in a fixed order, not in the order things happened. That is enough here,
    // where exactly one action is expected.
    std::vector<std::string> acted;
    // Starting is told by the scene that is now current, as it has no host call to look for here.
    if (app::currentSceneId() == 1) acted.push_back("start");
    for (const auto& call : play.recorded("host")) {
        if (call["method"] == "onOpenTweetDialog") acted.push_back("share");
        if (call["method"] != "onOpenURL") continue;
        // Both buttons open an address through the same host call, so only the address tells them
        // apart: the developer's own means the other-apps button, and another one means the
        // banner.
        acted.push_back(call["args"][0] == CommonItem::sharedCommonItem()->developerUrl ? "other_apps" : "banner");
    }
    // After a start there may be no running title, hence the null check before its help flag is
    // read.
    if (TitleScene* t = TitleScene::running(); t && t->helpShown) acted.push_back("how_to_play");
    // Counts as a tap on the sound button only because the session is expected to begin with sound
    // on.
    if (CommonItem::sharedCommonItem()->soundOff != 0) acted.push_back("sound");
    return acted;
}

// The parameter is a pair of indices into the button table: the first finger's button, then the
// second's.
class TitleTwoFingers : public ::testing::TestWithParam<std::pair<int, int>> {};

// Two fingers on two buttons in one event act on one: the menus are asked first, as for a single touch,
// and among buttons of one kind the first touch wins.
TEST_P(TitleTwoFingers, OnAnyTwoButtonsActOnOne) {
    const TitleButton& first = kTitleButtons[GetParam().first];
    const TitleButton& second = kTitleButtons[GetParam().second];
    promoserver::Server server(referenceConfig());
    ASSERT_TRUE(server.start());
    PlaySession play(launchOn(server));
    ASSERT_TRUE(waitForTitle(play));
    runUntilQuiet(play);
    TitleScene& t = title();
    // Both nodes are checked before their centres are taken, since the banner is null if its
    // picture did not arrive.
    ASSERT_NE(second.node(t), nullptr) << "the banner came";
    ASSERT_NE(first.node(t), nullptr);
    // Both points are worked out before the touch, which may already lead away from this title.
    const eng::Vec2 a = centreOf(first.node(t));
    const eng::Vec2 b = centreOf(second.node(t));
    play.forget();
    play.session().multitap(a, b);
    play.advance(1.5);  // the share dialog comes a second later
    // The second finger wins in one case only: it is on a menu button and the first is on the
    // banner. So banner then sound gives sound, sound then banner gives sound too, and start then
    // share gives start.
    const std::string expected = second.menuItem && !first.menuItem ? second.name : first.name;
    EXPECT_EQ(titleActions(play), std::vector<std::string>{expected});
    EXPECT_LE(play.effectTimes("sound/button1.ogg").size(), 1u) << "at most one button sound";
}

// Pairs are ordered, because which finger comes first decides the winner: six buttons make 6 × 5 =
// 30 pairs. A button is not paired with itself.
std::vector<std::pair<int, int>> everyPairOfTitleButtons() {
    std::vector<std::pair<int, int>> pairs;
    const int n = static_cast<int>(std::size(kTitleButtons));
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k)
            if (i != k) pairs.emplace_back(i, k);
    return pairs;
}

INSTANTIATE_TEST_SUITE_P(EveryPair, TitleTwoFingers, ::testing::ValuesIn(everyPairOfTitleButtons()),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& param) {
                             // Gives names such as start_then_share, unique because each ordered
                             // pair occurs once.
                             return std::string(kTitleButtons[param.param.first].name) + "_then_" +
                                    kTitleButtons[param.param.second].name;
                         });

TEST(TitleShare, SavesThePictureWithoutAlphaAndOpensOneDialogASecondLater) {
    // The text and the picture both depend on the language, so each one gets a session of its own.
    for (const char* language : {"en", "ja"}) {
        SCOPED_TRACE(language);
        PlayOptions options = fromLaunch();
        options.language = language;
        PlaySession play(options);
        ASSERT_TRUE(waitForTitle(play));
        // This session is given no server address, so the store links are put in by hand.
        CommonItem::sharedCommonItem()->tweetUrl = "\nAndroid:https://p.example/b";
        play.forget();
        TitleScene& t = title();
        play.tap(centreOf(t.twitterItem));
        EXPECT_TRUE(t.busy);
        play.advance(0.5);
        // If this tap restarted the wait, the dialog would come about 1.5 seconds after the first
        // tap. The check below, at about 1.05 seconds, would then find none.
        play.tap(centreOf(t.twitterItem));  // within the second: ignored
        EXPECT_TRUE(dialogs(play).empty());
        play.advance(0.55);
        EXPECT_FALSE(t.busy);
        const std::vector<nlohmann::json> asked = dialogs(play);
        ASSERT_EQ(asked.size(), 1u);
        // Read back from the game, so the expected text and picture follow the language it settled
        // on, not the code passed in.
        const Language playerLanguage = CommonItem::sharedCommonItem()->language;
        EXPECT_EQ(asked[0]["args"][0], online::titleShareText(playerLanguage, "\nAndroid:https://p.example/b"));
        const std::string path = asked[0]["args"][1];
        EXPECT_EQ(path, eng::files::writableDir() + "tamblin_1.png");

        const std::string png = readBytes(path);
        // Makes sure the byte read next exists. In a PNG the colour type is at offset 25: an
        // 8-byte signature, 8 bytes of chunk length and type, then width, height and bit depth
        // take 9 more.
        ASSERT_GT(png.size(), 26u);
        EXPECT_EQ(png[25], 2) << "colour type RGB: no alpha channel";
        eng::image::Pixels saved, source;
        ASSERT_TRUE(eng::image::decodePixels({png.begin(), png.end()}, saved));
        std::vector<unsigned char> original;
        ASSERT_TRUE(
            eng::files::readFile("back/Twitter" + std::to_string(pictureIndex(playerLanguage)) + ".png", original));
        ASSERT_TRUE(eng::image::decodePixels(original, source));
        // The sizes must agree first, because the loop below walks both pictures with one index.
        ASSERT_EQ(saved.width, source.width);
        ASSERT_EQ(saved.height, source.height);
        // Counts differing colour bytes. Every fourth byte, at index 3, 7 and so on, is alpha and
        // is skipped, because the saved file has none to compare.
        size_t differing = 0;
        for (size_t i = 0; i < saved.rgba.size(); ++i)
            if (i % 4 != 3) differing += saved.rgba[i] != source.rgba[i];
        EXPECT_EQ(differing, 0u) << "the saved picture is the share picture";
        // Two taps but one sound: the ignored tap is silent as well.
        EXPECT_EQ(play.effectTimes("sound/button1.ogg").size(), 1u);
    }
}

}  // namespace
}  // namespace porcamo::test
