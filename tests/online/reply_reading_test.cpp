// Reading the promotion server's replies: the splitter, the app count, the store links and the banner
// addresses, each with the shapes a broken or hostile server can send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "address_table.h"
#include "engine/platform/runner.h"
#include "engine/services/http.h"
#include "online/address_rule.h"
#include "online/promotion_protocol.h"
#include "shell/driver_view.h"
#include "state/game_settings.h"

namespace online = porcamo::online;
using Fields = std::vector<std::string>;

// A delimiter closes a field instead of opening another, so "a|" gives one field, "||" gives two
// empty ones and empty text gives none, while empty fields at the start or in the middle are kept.
// The last case passes its length, 4, because a plain literal would stop at the zero byte; that
// byte must come through as ordinary text.
TEST(ReplyReading, SplitReadsFieldsTheWayGetLineDoes) {
    const std::pair<std::string, Fields> cases[] = {
        {"a|b", {"a", "b"}},
        {"|b", {"", "b"}},
        {"a||b", {"a", "", "b"}},
        {"a|", {"a"}},
        {"", {}},
        {"|", {""}},
        {"||", {"", ""}},
        {"abc", {"abc"}},
        {"a|b|c|", {"a", "b", "c"}},
        {std::string("a\0|b", 4), {std::string("a\0", 2), "b"}},
    };
    for (const auto& [text, fields] : cases) EXPECT_EQ(online::split(text, '|'), fields) << "text: " << text;
}

// Leading white space and one sign are accepted, then digits up to the first other character, so
// "3.9" gives 3 and "- 5" gives 0, the space after the sign ending the number. Text without a
// number also gives 0, so a caller cannot tell it from a real zero. Values out of range stop at
// the int32_t limits and do not wrap.
TEST(ReplyReading, AppCountReadsLeadingDigitsOnly) {
    // The lowest value is written as a subtraction because 2147483648, before its minus is
    // applied, does not fit a 32-bit int.
    const std::pair<const char*, int32_t> cases[] = {
        {"12", 12},
        {"  7", 7},
        {"+3", 3},
        {"-4", -4},
        {"42abc", 42},
        {"abc", 0},
        {"", 0},
        {"- 5", 0},
        {"\t\n9", 9},
        {"007", 7},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
        {"2147483647", 2147483647},
        {"3.9", 3},
        {"NON", 0},
    };
    for (const auto& [text, count] : cases) EXPECT_EQ(online::readAppCount(text), count) << "text: " << text;
}

// Every case of the table through the game's one rule, and through the two readers that use it.
TEST(AddressRule, TableOfFieldsPicturesAndAddressesToOpen) {
    for (const porcamo::test::AddressCase& c : porcamo::test::kAddressCases) {
        // Printed through PrintToString so that control bytes in a case show up escaped in a
        // failure message.
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(online::isCleanField(c.text), c.clean);
        EXPECT_EQ(online::isPictureAddress(c.text), c.picture);
        EXPECT_EQ(online::isOpenableAddress(c.text), c.openable);
        std::string image, link;
        // The other half of the pair is known to be good, so the result depends on the tested
        // address alone: first as the link, which follows the wider rule, then as the picture.
        EXPECT_EQ(online::bannerAddresses("https://ok.example/b.png|" + c.text, image, link), c.openable);
        EXPECT_EQ(online::bannerAddresses(c.text + "|https://ok.example/", image, link), c.picture);
        // "NON" yields no ios line, which leaves the Android line or nothing at all.
        EXPECT_EQ(online::storeLinks("NON|" + c.text), c.openable ? "\nAndroid:" + c.text : "");
    }
}

// In a reply of two fields each is judged alone: a refused one loses only its own line. A lone
// field gives nothing, even when its address is good.
TEST(ReplyReading, StoreLinksKeepOnlyAddressesToOpenOfATwoFieldReply) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://i.example/a|https://p.example/b", "\nios:https://i.example/a\nAndroid:https://p.example/b"},
        {"itms-apps://apps.apple.com/app/id1|market://details?id=x",
         "\nios:itms-apps://apps.apple.com/app/id1\nAndroid:market://details?id=x"},
        {"http://-h|http://127.0.0.1@-h/", ""},
        {"NON|NON", ""},
        {"NON|https://p.example/x", "\nAndroid:https://p.example/x"},
        {"https://i.example/a|NON", "\nios:https://i.example/a"},
        {"https://i.example/a", ""},  // one field: the reply is not whole
        {"javascript:alert(1)|file:///etc/passwd", ""},
        {"https://i.example/a\n#spam|NON", ""},  // a line break would smuggle text into the share
        {"|", ""},
    };
    for (const auto& [body, links] : cases) EXPECT_EQ(online::storeLinks(body), links) << "body: " << body;
}

// Both addresses must pass or neither is handed out. A scheme with no host after it fails, and
// upper case in the scheme is accepted.
TEST(ReplyReading, BannerNeedsTwoWebAddresses) {
    struct Case {
        const char* body;
        bool shown;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8/b.png|https://example.org/app", true},
        {"|https://example.org/app", false},
        {"http://127.0.0.1:8/b.png|", false},
        {"http://127.0.0.1:8/b.png", false},
        {"NON|NON", false},
        {"file:///etc/passwd|https://example.org/", false},
        {"http://127.0.0.1:8/b.png|javascript:alert(1)", false},
        {"http://|https://example.org/", false},
        {"HTTPS://EXAMPLE.ORG/B.PNG|https://example.org/", true},
        {"http://127.0.0.1:8/b.png|market://details?id=x", true},  // a store page as the link
        {"market://details?id=x|https://example.org/", false},     // but never as the picture
    };
    for (const Case& c : cases) {
        // Filled beforehand, so that a refused reply must clear both outputs and cannot leave an
        // earlier banner's addresses in them.
        std::string image = "stale", link = "stale";
        EXPECT_EQ(online::bannerAddresses(c.body, image, link), c.shown) << "body: " << c.body;
        EXPECT_EQ(image.empty(), !c.shown);
        EXPECT_EQ(link.empty(), !c.shown);
    }
}

TEST(ReplyReading, TextRepliesNeedSuccessAndABody) {
    std::string text;
    EXPECT_FALSE(online::replyText(nullptr, text));
    eng::HttpResponse r;
    r.body = {'4', '2'};
    // Relies on a new response starting out as not succeeded; the body is already good here.
    EXPECT_FALSE(online::replyText(&r, text)) << "a failed transfer";
    r.succeeded = true;
    EXPECT_TRUE(online::replyText(&r, text));
    EXPECT_EQ(text, "42");
    // The response still counts as succeeded, so these refusals come from the body alone. "error"
    // is refused with a line end after it too.
    for (const std::string body : {"", "error", "\n", "\r\n", "error\n", "error\r\n"}) {
        r.body.assign(body.begin(), body.end());
        EXPECT_FALSE(online::replyText(&r, text)) << body;
    }
    // One line end closing the body is no part of its last field; a second one, or a line end elsewhere, is.
    const std::pair<std::string, std::string> lineEnds[] = {
        {"a|b\n", "a|b"},           {"a|b\r\n", "a|b"},   {"a|b\r", "a|b"},   {"a|b\n\n", "a|b\n"},
        {"a|b\r\n\r\n", "a|b\r\n"}, {"a|b\n\r", "a|b\n"}, {"a\n|b", "a\n|b"}, {"\na|b", "\na|b"},
    };
    // "\r\n" goes as one line end, two bytes, whereas "\n\r" is two line ends and loses only the
    // "\r".
    for (const auto& [body, kept] : lineEnds) {
        r.body.assign(body.begin(), body.end());
        EXPECT_TRUE(online::replyText(&r, text));
        EXPECT_EQ(text, kept) << ::testing::PrintToString(body);
    }
}

TEST(ReplyReading, RequestAddressesFollowTheOneServerSetting) {
    // The base has no closing slash here, yet the addresses below have one before the script name.
    // An assertion, since the addresses that follow depend on it.
    ASSERT_TRUE(porcamo::settings::setPromotionServerBase("http://127.0.0.1:9/promo"));
    EXPECT_EQ(online::newReleaseAddress(), "http://127.0.0.1:9/promo/getNewRelease.php?osid=1&aid=25");
    EXPECT_EQ(online::tweetUrlAddress(), "http://127.0.0.1:9/promo/getTweetURL.php?aid=25");
    EXPECT_EQ(online::bannerUrlAddress(), "http://127.0.0.1:9/promo/getBannerURL.php?osid=1&aid=25");
    // A refused base does not leave the previous one in force: the next address comes out empty.
    EXPECT_FALSE(porcamo::settings::setPromotionServerBase("file:///tmp/"));
    EXPECT_EQ(online::bannerUrlAddress(), "") << "no server: no request";
    // Empty is a valid value, accepted with true, unlike the refused address above; it also leaves
    // no server set when this part ends.
    EXPECT_TRUE(porcamo::settings::setPromotionServerBase(""));
    EXPECT_EQ(online::newReleaseAddress(), "");

    // The window's command line, once the game has registered the setting: an http or https address, or
    // nothing.
    porcamo::app::registerDriverView();
    eng::RunOptions options;
    EXPECT_TRUE(eng::parseRunOptions({"--server", "http://127.0.0.1:8125/"}, options));
    EXPECT_EQ(options.settings[porcamo::settings::kPromotionServerSetting], "http://127.0.0.1:8125/");
    // The last of these has a host and port but no scheme, which is enough to refuse it.
    for (const char* bad : {"file:///tmp/", "javascript:alert(1)", "127.0.0.1:8125"}) {
        eng::RunOptions refused;
        EXPECT_FALSE(eng::parseRunOptions({"--server", bad}, refused)) << bad;
    }
    // The flag as the last argument, with no value after it, is refused as well.
    eng::RunOptions missing;
    EXPECT_FALSE(eng::parseRunOptions({"--server"}, missing));
}
