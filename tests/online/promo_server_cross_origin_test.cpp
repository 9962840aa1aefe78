// The reference server used from a page on another origin, over real loopback HTTP: every reply may be read
// by any origin, preflights are answered, and the banner picture's address is on the configured public base,
// else follows a Host that names this machine, else stays the loopback address.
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
        int status = 204;
    };
    for (const Case c :
         {Case{"", ""}, Case{"content-type", "content-type"},
          Case{" X-Requested-With ,content-type", "X-Requested-With, content-type"}, Case{"x-a, bad name", ""},
          Case{"x-a,,x-b", ""}, Case{"x-a\x01", "", 400}}) {  // a control byte: no well-formed request at all
        httplib::Client client("127.0.0.1", server.port());
        httplib::Headers headers{{"Origin", "https://games.example"}, {"Access-Control-Request-Method", "GET"}};
        if (*c.asked) headers.emplace("Access-Control-Request-Headers", c.asked);
        auto res = client.Options("/getBannerURL.php", headers);
        ASSERT_TRUE(res) << c.asked;
        EXPECT_EQ(res->status, c.status) << c.asked;
        if (c.status != 204) continue;
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*");
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Methods"), "GET, OPTIONS");
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Headers"), c.allowed) << "asked " << c.asked;
    }
    EXPECT_EQ(server.requests("/getBannerURL.php"), 0) << "a preflight is not a request for the banner";
}

// A name from the network is never put in a reply on the client's word (a cache in front would hand it to
// everyone): only a Host naming this machine is followed, and a configured public base wins over any Host.
TEST_F(CrossOrigin, TheBannerAddressIsOnThePublicBaseElseOnAHostNamingThisMachine) {
    const std::string loopback = server.base();
    struct Case {
        const char* host;
        const char* proto;
        std::string want;
    };
    const Case cases[] = {
        {nullptr, "", loopback},  // the client's own Host: the address it used
        {"localhost:8125", "", "http://localhost:8125/"},
        {"localhost:8125", "https", "http://localhost:8125/"},  // no scheme taken on the client's word either
        {"127.0.0.2:9000", "", "http://127.0.0.2:9000/"},
        {"[::1]:9000", "", "http://[::1]:9000/"},
        // Names from the network, and anything not a plain authority: the address the server listens on.
        {"games.example", "https", loopback},
        {"evil.example:443", "", loopback},
        {"192.168.1.5:8125", "", loopback},
        {"127.evil.example", "", loopback},
        {"127.0.0.256", "", loopback},
        {"games.example/evil", "", loopback},
        {"localhost/evil", "", loopback},
        {"a|b.example", "", loopback},
        {"user@localhost", "", loopback},
        {"localhost:0", "", loopback},
        {"localhost:65536", "", loopback},
        {"localhost:", "", loopback},
        {":8125", "", loopback},
        {"spa ce.example", "", loopback},
        {"[::1", "", loopback},
        {"", "", loopback},
    };
    for (const Case& c : cases) {
        httplib::Headers headers;
        if (c.host) headers.emplace("Host", c.host);
        if (*c.proto) headers.emplace("X-Forwarded-Proto", c.proto);
        EXPECT_EQ(bannerAddress(headers), c.want + "banner.png") << "Host " << (c.host ? c.host : "(the client's)");
    }
    // An address made from the client's Host is for that client only: no cache may keep it.
    auto fromHost = get("/getBannerURL.php?aid=25", {{"Host", "localhost:8125"}});
    ASSERT_TRUE(fromHost);
    EXPECT_EQ(fromHost->get_header_value("Cache-Control"), "no-store");
    EXPECT_EQ(fromHost->get_header_value("Vary"), "Origin, Host");

    promoserver::Config config = bannerConfig();
    config.publicBase = "https://promo.velkora.example/v1/";
    promoserver::Server behindProxy(config);
    ASSERT_TRUE(behindProxy.start());
    for (const char* host : {"localhost:8125", "evil.example", "promo.velkora.example"}) {
        httplib::Client client("127.0.0.1", behindProxy.port());
        auto res = client.Get("/getBannerURL.php?osid=1&aid=25", {{"Host", host}, {"X-Forwarded-Proto", "http"}});
        ASSERT_TRUE(res) << host;
        EXPECT_EQ(res->body, "https://promo.velkora.example/v1/banner.png|https://velkora.example/more") << host;
        EXPECT_EQ(res->get_header_value("Cache-Control"), "public, max-age=300") << host;
        EXPECT_EQ(res->get_header_value("Vary"), "Origin") << host;
    }
}

}  // namespace
}  // namespace porcamo::test
