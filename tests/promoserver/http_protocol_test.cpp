// The HTTP the reference server speaks, seen byte for byte over loopback: what it refuses and how, replies to
// pipelined requests in order, headers a cache in front needs on every reply, its config's new keys, and its
// replies written out as files.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "promo_server.h"
#include "raw_http.h"
#include "static_export.h"

namespace {

using promotest::parseReplies;
using promotest::Reply;

const std::string kPicture(5000, 'p');

promoserver::Config bannerConfig() {
    promoserver::Config config;
    config.appCount = 3;
    config.bannerLink = "https://velkora.example/more";
    config.bannerPicture = kPicture;
    return config;
}

class HttpProtocol : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }
    // Sends the bytes on one connection and reads until the server closes it (or a second of silence).
    std::string exchange(const std::string& bytes, double seconds = 1) {
        const int fd = promotest::connectTo(server.port());
        EXPECT_GE(fd, 0);
        promotest::sendAll(fd, bytes);
        const std::string out = promotest::readUntilClosed(fd, seconds);
        ::close(fd);
        return out;
    }
    promoserver::Server server{bannerConfig()};
};

const std::string kHost = "Host: promo.example\r\n";  // a name from the network: not followed
std::string get(const std::string& target, const std::string& more = "") {
    return "GET " + target + " HTTP/1.1\r\n" + kHost + more + "\r\n";
}

// Every reply, refusals included, says whether a cache may keep it and what it was made from, and may be read
// by a page on any origin; what the server refuses it answers with a status, and it hangs up where what
// follows cannot be trusted to be a request.
TEST_F(HttpProtocol, EveryReplyHasItsStatusAndCacheHeadersAndRefusalsAreNeverKept) {
    struct Case {
        std::string request;
        int status;
        bool closes;
    };
    std::string manyHeaders = "GET /getNewRelease.php?aid=25 HTTP/1.1\r\n" + kHost;
    for (int i = 0; i < 100; ++i) manyHeaders += "X-" + std::to_string(i) + ": 1\r\n";
    const Case cases[] = {
        {get("/getNewRelease.php?osid=1&aid=25"), 200, false},
        {get("/getTweetURL.php?aid=25"), 200, false},
        {get("/getBannerURL.php?osid=1&aid=25"), 200, false},
        {get("/banner.png"), 200, false},
        {get("/getNewRelease.php?aid=99"), 200, false},  // "error": nothing for another app
        {"HEAD /banner.png HTTP/1.1\r\n" + kHost + "\r\n", 200, false},
        {"OPTIONS /getBannerURL.php HTTP/1.1\r\n" + kHost + "Origin: https://a.example\r\n\r\n", 204, false},
        {get("/nothing-here"), 404, false},
        {"POST /getNewRelease.php?aid=25 HTTP/1.1\r\n" + kHost + "\r\n", 405, false},
        {get("/getNewRelease.php?aid=25", "Content-Length: 5\r\n") + "abcde", 413, false},  // read past
        {get("/getNewRelease.php?aid=25", "Content-Length: 1025\r\n"), 413, true},
        {get("/getNewRelease.php?aid=25", "Transfer-Encoding: chunked\r\n"), 413, true},
        {get("/getNewRelease.php?aid=25", "Content-Length: 5\r\nContent-Length: 6\r\n"), 400, true},
        {get("/getNewRelease.php?aid=25", "Host: evil.example\r\n"), 400, true},  // two Hosts
        {"GET /getNewRelease.php?aid=25 HTTP/1.1\r\n\r\n", 400, true},            // none
        {"GET /getNewRelease.php?aid=25 HTTP/1.0\r\n\r\n", 200, true},            // 1.0 needs none, closes
        {"GET http://evil.example/getNewRelease.php HTTP/1.1\r\n" + kHost + "\r\n", 400, true},
        {"GET /a HTTP/2.0\r\n" + kHost + "\r\n", 400, true},
        {get("/getNewRelease.php?aid=25", " folded: line\r\n"), 400, true},
        {get("/getNewRelease.php?aid=25", "X-Long: " + std::string(20000, 'a') + "\r\n"), 431, true},
        {manyHeaders + "\r\n", 431, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.substr(0, c.request.find('\r')));
        // A second request behind the first shows whether the connection stayed open.
        const bool head = c.request.rfind("HEAD", 0) == 0;
        const std::vector<Reply> replies = parseReplies(
            exchange(c.request + get("/getNewRelease.php?aid=25", "Connection: close\r\n")), {head ? 0u : 9u});
        ASSERT_FALSE(replies.empty());
        const Reply& r = replies[0];
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(replies.size(), c.closes ? 1u : 2u);
        EXPECT_EQ(r.headers.count("connection") && r.headers.at("connection") == "close", c.closes);
        EXPECT_EQ(r.headers.count("access-control-allow-origin"), 1u);
        ASSERT_EQ(r.headers.count("cache-control"), 1u);
        ASSERT_EQ(r.headers.count("vary"), 1u);
        EXPECT_NE(r.headers.at("vary").find("Origin"), std::string::npos);
        EXPECT_EQ(r.headers.at("cache-control"), c.status == 200 ? "public, max-age=300" : "no-store");
    }
    EXPECT_EQ(server.requests("/getBannerURL.php"), 1);
}

TEST_F(HttpProtocol, PipelinedRequestsAreAnsweredInTheirOrderOnTheirConnection) {
    const std::vector<Reply> replies = parseReplies(
        exchange(get("/getNewRelease.php?osid=1&aid=25") + get("/getTweetURL.php?aid=25") +
                 "HEAD /banner.png HTTP/1.1\r\n" + kHost + "\r\n" + get("/banner.png") +
                 get("/getBannerURL.php?osid=1&aid=25", "Connection: close\r\n") + get("/getNewRelease.php?aid=25")),
        {2});
    ASSERT_EQ(replies.size(), 5u) << "the one after Connection: close is not answered";
    EXPECT_EQ(replies[0].body, "3");
    EXPECT_EQ(replies[1].body, "NON|NON");
    EXPECT_EQ(replies[2].headers.at("content-length"), std::to_string(kPicture.size()));
    EXPECT_EQ(replies[2].body, "") << "a HEAD's reply has no body";
    EXPECT_EQ(replies[3].body, kPicture);
    EXPECT_EQ(replies[4].body, server.base() + "banner.png|https://velkora.example/more");
}

// Without Nagle's delay a kept-alive connection answers each request at once; with it each reply after the first
// waited for the client's delayed acknowledgement (about 40 ms).
TEST_F(HttpProtocol, RequestsOnAKeptAliveConnectionAreAnsweredWithoutDelay) {
    const int fd = promotest::connectTo(server.port());
    ASSERT_GE(fd, 0);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(promotest::sendAll(fd, get("/banner.png")));
        std::string got;
        char buffer[8192];
        while (got.find("\r\n\r\n") == std::string::npos || got.size() < got.find("\r\n\r\n") + 4 + kPicture.size()) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            ASSERT_GT(n, 0);
            got.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "100 replies; 4 s with the delay";
}

// A Range asks for parts of the picture; the server sends it whole, once, however many parts were asked for.
TEST_F(HttpProtocol, ARangeIsIgnoredAndThePictureSentOnce) {
    std::string ranges = "Range: bytes=0-0";
    for (int i = 0; i < 2600; ++i) ranges += ",0-";  // 7.9 KB of request
    const std::string bytes = exchange(get("/banner.png", ranges + "\r\nConnection: close\r\n"));
    const std::vector<Reply> replies = parseReplies(bytes);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].status, 200);
    EXPECT_EQ(replies[0].body, kPicture);
    EXPECT_LT(bytes.size(), kPicture.size() + 1000);
}

TEST(PromoConfig, TheDeploymentKeysAreReadAndCheckedAndAreOptional) {
    promoserver::Config config;
    std::string why;
    ASSERT_TRUE(
        promoserver::parseConfig("app_count = 3\npublic_base = https://promo.velkora.example/v1/\ncache_seconds = 0\n"
                                 "head_seconds = 4\nmax_connections_per_client = 16\n",
                                 config, why))
        << why;
    EXPECT_EQ(config.publicBase, "https://promo.velkora.example/v1/");
    EXPECT_EQ(config.cacheSeconds, 0);
    EXPECT_EQ(config.limits.headSeconds, 4);
    EXPECT_EQ(config.limits.maxConnectionsPerClient, 16);
    std::ifstream shipped(PROMO_CONF);
    std::stringstream text;
    text << shipped.rdbuf();
    promoserver::Config fromFile;
    EXPECT_TRUE(promoserver::parseConfig(text.str(), fromFile, why)) << why;
    EXPECT_TRUE(fromFile.publicBase.empty()) << "the shipped file runs on loopback as before";
    for (const char* bad : {"public_base = promo.example/", "public_base = https://promo.example",
                            "public_base = https://promo.example/a|b/", "public_base = https://u@promo.example/",
                            "public_base = https://promo.example/?x=/", "public_base = ftp://promo.example/",
                            "cache_seconds = -1", "cache_seconds = soon", "head_seconds = 0",
                            "max_connections_per_client = 0", "max_connections_per_client = 1e3"}) {
        promoserver::Config c;
        EXPECT_FALSE(promoserver::parseConfig(bad, c, why)) << bad;
        EXPECT_NE(why.find("line 1"), std::string::npos) << why;
    }
}

// The files a static host serves in the server's place hold exactly the server's replies; the banner's
// address then needs the public base the files will be served at.
TEST(PromoExport, TheRepliesAreWrittenAsFilesOnThePublicBase) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("promo-export-" + std::to_string(::getpid()));
    promoserver::Config config = bannerConfig();
    std::string why;
    EXPECT_FALSE(promoserver::exportStatic(config, dir.string(), why));
    EXPECT_NE(why.find("public_base"), std::string::npos) << why;
    config.publicBase = "https://cdn.velkora.example/promo/";
    ASSERT_TRUE(promoserver::exportStatic(config, dir.string(), why)) << why;
    auto read = [&](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    EXPECT_EQ(read("getNewRelease.php"), "3");
    EXPECT_EQ(read("getTweetURL.php"), "NON|NON");
    EXPECT_EQ(read("getBannerURL.php"), "https://cdn.velkora.example/promo/banner.png|https://velkora.example/more");
    EXPECT_EQ(read("banner.png"), kPicture);
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 4u) << "no partial file left";
    std::filesystem::remove_all(dir);
}

}  // namespace
