// The play scene's promotion banner against real servers on loopback: the reference server, and scripted
// replies of a broken or hostile one. Whatever comes back, the game keeps running and shows a banner only
// for two web addresses and a picture that decodes.
#include <gtest/gtest.h>

#include <string>

#include "engine/services/http.h"
#include "online_support.h"
#include "promo_server.h"
#include "scenes/play/play_tags.h"
#include "state/common_item.h"
#include "support/boards.h"
#include "support/play_session.h"

namespace porcamo::test {
namespace {

// The picture is the real banner file, read whole. readBytes gives an empty string when it cannot
// open the path, so a missing file shows up as a banner that never appears and not as a read
// error.
promoserver::Config referenceConfig() {
    promoserver::Config config;
    config.appCount = 3;
    config.bannerLink = "https://velkora.example/more";
    config.bannerPicture = readBytes(PROMO_BANNER_PNG);
    return config;
}

// Call it after start(): the server's base is known only once it listens.
PlayOptions onServer(const promoserver::Server& server) {
    PlayOptions options;
    options.serverBase = server.base();
    return options;
}

TEST(PlayBanner, ReferenceServerBannerWaitsHiddenAtTheTop) {
    promoserver::Server server(referenceConfig());
    ASSERT_TRUE(server.start());
    PlaySession play(onServer(server));
    // The wait stops at the first frame that has the banner, or when the client falls quiet. It
    // reports nothing itself, so the null check below must come before the banner is used.
    runUntilQuiet(play, [&] { return play.game().getChildByTag(porcamo::play::kBannerTag) != nullptr; });

    GameScene& game = play.game();
    eng::Node* banner = game.getChildByTag(porcamo::play::kBannerTag);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getLocalZOrder(), play::z::kBanner);
    EXPECT_FALSE(banner->isVisible()) << "hidden until a clear";
    EXPECT_NEAR(banner->getPositionX(), game.visibleSize().width / 2, 0.01);
    // The position is taken as the banner's centre, so adding half its height gives the top edge,
    // which must touch the top of the screen.
    EXPECT_NEAR(banner->getPositionY() + banner->getContentSize().height / 2, game.visibleSize().height, 0.01);
    EXPECT_EQ(game.bannerFetcher().linkUrl(), "https://velkora.example/more");
    EXPECT_EQ(game.bannerFetcher().imageUrl(), server.base() + "banner.png");

    std::vector<std::string> urls;
    for (const auto& entry : play.recorded("http")) urls.push_back(entry["url"]);
    // Comparing the whole list fixes the order, address first and picture second, and also fails
    // on a repeated or extra request.
    EXPECT_EQ(urls, (std::vector<std::string>{server.base() + "getBannerURL.php?osid=1&aid=25",
                                              server.base() + "banner.png"}));
}

TEST(PlayBanner, NoServerOrAShortScreenAsksNothing) {
    promoserver::Server server(referenceConfig());
    ASSERT_TRUE(server.start());
    {
        // The inner block ends this session before the next one starts.
        PlaySession play;  // no server configured
        play.advance(0.5);
        EXPECT_TRUE(play.recorded("http").empty());
    }
    PlayOptions shortScreen = onServer(server);
    // 711 units from 1600 pixels is about 0.444 units a pixel, so at the same width the banner's
    // 834 units would need about 1877 pixels.
    shortScreen.screenHeight = 1600;  // 480 × 711 units: below the banner's 834
    PlaySession play(shortScreen);
    play.advance(0.5);
    EXPECT_TRUE(play.recorded("http").empty());
    // Counted at the server as well, independently of the session's own record.
    EXPECT_EQ(server.requests("/getBannerURL.php"), 0);
}

// One row of the table below. The name becomes part of the gtest test name, so it must be unique
// and hold just letters, digits and underscores.
struct Hostile {
    const char* name;
    const char* path;  // the scripted path
    promoserver::Reply reply;
    bool shown;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Hostile.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

promoserver::Reply text(std::string body) {
    promoserver::Reply r;
    r.body = std::move(body);
    return r;
}

class PlayBannerReplies : public ::testing::TestWithParam<Hostile> {};

TEST_P(PlayBannerReplies, ShowABannerOnlyForTwoWebAddressesAndAPicture) {
    const Hostile& h = GetParam();
    promoserver::Server server(referenceConfig());
    ASSERT_TRUE(server.start());
    // A copy, because the parameter is const and the base differs from run to run. A scripted body
    // cannot carry a literal "@", since the loop below replaces each one.
    promoserver::Reply reply = h.reply;
    // "@" stands for the server's own base, known only once it listens.
    for (size_t at; (at = reply.body.find('@')) != std::string::npos;) reply.body.replace(at, 1, server.base());
    // Scripted before the session exists, so that the scene's first request already meets this
    // reply. Other paths keep the reference replies, which is how a good address row still gets a
    // real picture.
    server.script(h.path, reply);

    PlaySession play(onServer(server));
    // No done condition here: a missing banner means something only after the client has nothing
    // left in flight.
    runUntilQuiet(play);
    EXPECT_EQ(play.game().getChildByTag(porcamo::play::kBannerTag) != nullptr, h.shown);
    if (!h.shown) {
        // A refused address reply must lead to no picture request at all. When the picture itself
        // is the bad reply, it is asked for once and not again.
        EXPECT_EQ(server.requests("/banner.png"), h.path == std::string("/banner.png") ? 1 : 0);
    }
    // The scene carries on as usual: the board takes taps.
    EXPECT_FALSE(play.game().inputLocked());
}

promoserver::Reply slow(std::string body) {
    promoserver::Reply r = text(std::move(body));
    r.secondsPerChunk = 0.05;
    return r;
}

// With 12, the cut falls inside the picture's address, before the "|" is reached.
promoserver::Reply dropped(std::string body, size_t after) {
    promoserver::Reply r = text(std::move(body));
    r.dropAfter = after;
    return r;
}

// The 500 row sends a body that would otherwise be accepted, so the status alone must cause the
// refusal.
promoserver::Reply status(int code, std::string body) {
    promoserver::Reply r = text(std::move(body));
    r.status = code;
    return r;
}

// The path without its query: the server matches scripts and counts on this part, though the game
// asks with "?osid=1&aid=25".
const char* kBannerUrl = "/getBannerURL.php";

// The rows are built when gtest registers the tests, before any server listens, hence the "@" in
// the bodies. Many rows spoil a good reply in one place, so that a refusal has one cause: one line
// end, LF or CRLF, is accepted after the link, while two are refused. The huge bodies are 20 << 20
// bytes, 20 MiB.
INSTANTIATE_TEST_SUITE_P(
    Scripted, PlayBannerReplies,
    ::testing::Values(Hostile{"two_addresses", kBannerUrl, text("@banner.png|https://velkora.example/"), true},
                      Hostile{"slow_but_whole", kBannerUrl, slow("@banner.png|https://velkora.example/"), true},
                      Hostile{"error", kBannerUrl, text("error"), false}, Hostile{"empty", kBannerUrl, text(""), false},
                      Hostile{"one_field", kBannerUrl, text("@banner.png"), false},
                      Hostile{"empty_link", kBannerUrl, text("@banner.png|"), false},
                      Hostile{"empty_picture", kBannerUrl, text("|https://velkora.example/"), false},
                      Hostile{"NON_fields", kBannerUrl, text("NON|NON"), false},
                      Hostile{"file_picture", kBannerUrl, text("file:///etc/passwd|https://velkora.example/"), false},
                      Hostile{"javascript_link", kBannerUrl, text("@banner.png|javascript:alert(1)"), false},
                      Hostile{"line_end", kBannerUrl, text("@banner.png|https://velkora.example/\n"), true},
                      Hostile{"crlf_line_end", kBannerUrl, text("@banner.png|https://velkora.example/\r\n"), true},
                      Hostile{"two_line_ends", kBannerUrl, text("@banner.png|https://velkora.example/\n\n"), false},
                      Hostile{"bidi_link", kBannerUrl, text("@banner.png|https://velkora.example/\xE2\x80\xAEgnp.exe"),
                              false},
                      Hostile{"shell_host_link", kBannerUrl, text("@banner.png|http://;rm"), false},
                      Hostile{"non_numeric", kBannerUrl, text("\x01\xff\xfe|\x7f"), false},
                      Hostile{"server_error", kBannerUrl, status(500, "@banner.png|https://velkora.example/"), false},
                      Hostile{"huge_body", kBannerUrl, text(std::string(20u << 20, 'x')), false},
                      Hostile{"dropped", kBannerUrl, dropped("@banner.png|https://velkora.example/", 12), false},
                      Hostile{"not_a_picture", "/banner.png", text("<html>surprise</html>"), false},
                      Hostile{"picture_cut_short", "/banner.png", dropped(readBytes(PROMO_BANNER_PNG), 2000), false},
                      Hostile{"huge_picture", "/banner.png", text(std::string(20u << 20, '\x89')), false}),
    [](const ::testing::TestParamInfo<Hostile>& param) { return std::string(param.param.name); });

// A reply for a play scene that a retry has replaced reaches neither the old scene nor the new one.
TEST(PlayBanner, ReplyAfterARetryIsDropped) {
    promoserver::Server server(referenceConfig());
    ASSERT_TRUE(server.start());
    promoserver::Reply late = text(server.base() + "banner.png|https://velkora.example/");
    late.secondsPerChunk = 0.4;  // about 2.5 s for the whole reply
    server.script(kBannerUrl, late);
    PlaySession play(onServer(server));
    // Kept to tell the scenes apart. Once the retry has run, it is compared as an address and not
    // read through.
    GameScene* first = &play.game();
    play.loadBoard(kTwoCats, 1);
    play.tapCell(5, 8);  // the last move, and the cats are still there: not cleared
    ASSERT_TRUE(play.settle());
    play.advance(3.2);
    const float w = first->visibleSize().width, h = first->visibleSize().height;
    // Swapped before the tap, because the new scene sends its own request. With the late script
    // still in place it could show a banner of its own, and the checks below could not tell whose
    // it was.
    server.script(kBannerUrl, text("error"));  // the new scene's own request finds nothing
    play.tap({w / 2 + 105, h / 2 - 70});       // retry
    ASSERT_EQ(first->phase(), play::Phase::Leaving);
    // Runs on until the old request and the new one are both over, so the checks below do not pass
    // merely by looking too early.
    runUntilQuiet(play);
    ASSERT_TRUE(play.hasGame());
    EXPECT_NE(&play.game(), first);
    EXPECT_EQ(play.game().getChildByTag(porcamo::play::kBannerTag), nullptr);
    EXPECT_EQ(server.requests("/banner.png"), 0) << "the late reply asked for no picture";
}

}  // namespace
}  // namespace porcamo::test
