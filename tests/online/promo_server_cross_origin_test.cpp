// The reference server used from a page on another origin, over real loopback HTTP: every reply may be read
// by any origin, preflights are answered, and the banner picture's address follows the Host the client
// reached the server by, when that Host is well formed, else stays the loopback address.
#include <httplib.h>

#include <gtest/gtest.h>

#include <string>

#include "online_support.h"
#include "promo_server.h"

namespace porcamo::test {
namespace {

promoserver::Config bannerConfig() {
    promoserver::Config config;
    config.bannerLink = "https://velkora.example/more";
    config.bannerPicture = readBytes(PROMO_BANNER_PNG);
    return config;
}

class CrossOrigin : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }
    httplib::Result get(const std::string& path, const httplib::Headers& headers = {}) {
        httplib::Client client("127.0.0.1", server.port());
        return client.Get(path.c_str(), headers);
    }
    // The picture's address of the banner reply to a request with these headers.
    std::string bannerAddress(const httplib::Headers& headers) {
        auto res = get("/getBannerURL.php?aid=25", headers);
        EXPECT_TRUE(res) << "no reply";
        if (!res) return {};
        return res->body.substr(0, res->body.find('|'));
    }
    promoserver::Server server{bannerConfig()};
};

TEST_F(CrossOrigin, EveryReplyMayBeReadByAnyOrigin) {
    server.script("/getTweetURL.php", {503, "busy"});
    const httplib::Headers fromPage{{"Origin", "http://127.0.0.1:8000"}};
    for (const std::string path : {"/getNewRelease.php?aid=25", "/getNewRelease.php?aid=99", "/getTweetURL.php?aid=25",
                                   "/getBannerURL.php?aid=25", "/banner.png", "/nothing-here"}) {
        auto res = get(path, fromPage);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*") << path << " (" << res->status << ")";
    }
}

TEST_F(CrossOrigin, APreflightIsAnsweredWithTheMethodsAndTheWellFormedHeadersAskedFor) {
    struct Case {
        const char* asked;
        const char* allowed;
    };
    for (const Case c : {Case{"", ""}, Case{"content-type", "content-type"},
                         Case{" X-Requested-With ,content-type", "X-Requested-With, content-type"},
                         Case{"x-a, bad name", ""}, Case{"x-a,,x-b", ""}, Case{"x-a\x01", ""}}) {
        httplib::Client client("127.0.0.1", server.port());
        httplib::Headers headers{{"Origin", "https://games.example"}, {"Access-Control-Request-Method", "GET"}};
        if (*c.asked) headers.emplace("Access-Control-Request-Headers", c.asked);
        auto res = client.Options("/getBannerURL.php", headers);
        ASSERT_TRUE(res) << c.asked;
        EXPECT_EQ(res->status, 204) << c.asked;
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*");
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Methods"), "GET, OPTIONS");
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Headers"), c.allowed) << "asked " << c.asked;
    }
    EXPECT_EQ(server.requests("/getBannerURL.php"), 0) << "a preflight is not a request for the banner";
}

TEST_F(CrossOrigin, TheBannerAddressFollowsAWellFormedHostAndElseStaysOnLoopback) {
    const std::string loopback = server.base();
    struct Case {
        const char* host;
        const char* proto;
        std::string want;
    };
    const Case cases[] = {
        {nullptr, "", loopback},  // the client's own Host: the address it used
        {"localhost:8125", "", "http://localhost:8125/"},
        {"games.example", "", "http://games.example/"},
        {"games.example", "https", "https://games.example/"},
        {"games.example:443", "gopher", "http://games.example:443/"},
        {"192.168.1.5:8125", "", "http://192.168.1.5:8125/"},
        {"[::1]:9000", "", "http://[::1]:9000/"},
        // Not a plain authority: the reply keeps the address the server listens on.
        {"games.example/evil", "", loopback},
        {"a|b.example", "", loopback},
        {"user@games.example", "", loopback},
        {"games.example:0", "", loopback},
        {"games.example:65536", "", loopback},
        {"games.example:", "", loopback},
        {":8125", "", loopback},
        {"-bad.example", "", loopback},
        {"bad-.example", "", loopback},
        {"two..dots", "", loopback},
        {"spa ce.example", "", loopback},
        {"[::1", "", loopback},
        {"[zz::1]", "", loopback},
        {"", "", loopback},
    };
    for (const Case& c : cases) {
        httplib::Headers headers;
        if (c.host) headers.emplace("Host", c.host);
        if (*c.proto) headers.emplace("X-Forwarded-Proto", c.proto);
        EXPECT_EQ(bannerAddress(headers), c.want + "banner.png") << "Host " << (c.host ? c.host : "(the client's)");
    }
}

}  // namespace
}  // namespace porcamo::test
