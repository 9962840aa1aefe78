// The HTTP client against a loopback server: delivery on the main thread, owners, refusals, caps, time-outs.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "engine/platform/headless.h"
#include "engine/services/http.h"
#include "support/loopback_server.h"
#include "support/pump.h"
#include "support/scratch.h"

using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;
using svc_test::CannedReply;
using svc_test::FramePump;
using svc_test::LoopbackServer;

namespace {

constexpr size_t kCap = 10000;

std::map<std::string, CannedReply> routes() {
    return {
        {"/ok", CannedReply::ok("hello")},
        {"/missing", CannedReply::withStatus(404, "not here")},
        {"/at-cap", CannedReply::ok(std::string(kCap, 'a'))},
        {"/over-cap", CannedReply::ok(std::string(kCap + 1, 'b'))},
        {"/over-cap-chunked", CannedReply::ok(std::string(kCap * 5, 'c'), true)},
        {"/at-cap-chunked", CannedReply::ok(std::string(kCap, 'd'), true)},
        {"/hang", CannedReply::hanging()},
        {"/redirect", CannedReply::redirect("/ok")},
        {"/loop", CannedReply::redirect("/loop")},
        {"/to-file", CannedReply::redirect("file:///etc/hostname")},
    };
}

class Http : public ::testing::Test {
protected:
    void TearDown() override {
        HttpClient::getInstance()->shutdown();
        HttpClient::getInstance()->setObserver(nullptr);
    }

    // Sends one request and pumps frames until its completion arrives.
    std::optional<HttpResponse> fetch(const std::string& url, long timeout = 10) {
        std::optional<HttpResponse> got;
        HttpRequest request;
        request.url = url;
        request.tag = "t";
        request.maxBodyBytes = kCap;
        request.timeoutSeconds = timeout;
        request.onComplete = [&](const HttpResponse& r) { got = r; };
        HttpClient::getInstance()->send(std::move(request));
        pump.until([&] { return got.has_value(); });
        return got;
    }

    svc_test::LogCapture log;
    LoopbackServer server{routes()};
    FramePump pump;
};

TEST_F(Http, CompletionArrivesOnTheMainThreadBetweenFrames) {
    std::vector<std::string> seen;
    HttpClient::getInstance()->setObserver([&](const std::string& url) { seen.push_back(url); });
    std::optional<HttpResponse> got;
    std::thread::id calledOn;
    HttpRequest request;
    request.url = server.url("/ok");
    request.tag = "greeting";
    request.onComplete = [&](const HttpResponse& r) {
        got = r;
        calledOn = std::this_thread::get_id();
    };
    HttpClient::getInstance()->send(std::move(request));
    EXPECT_FALSE(got) << "never called from inside send";
    EXPECT_EQ(seen, std::vector<std::string>{server.url("/ok")});

    ASSERT_TRUE(pump.until([&] { return got.has_value(); }));
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_TRUE(got->succeeded);
    EXPECT_EQ(got->statusCode, 200);
    EXPECT_EQ(std::string(got->body.begin(), got->body.end()), "hello");
    EXPECT_EQ(got->tag, "greeting");
    EXPECT_EQ(got->url, server.url("/ok"));
}

// The prepare step works on the transfer thread, only on a successful body, and its result reaches the
// completion on the main thread; a gate keeps a request from the network.
TEST_F(Http, PrepareRunsOffTheMainThreadAndTheGateRefuses) {
    struct Seen {
        std::optional<HttpResponse> got;
        std::thread::id preparedOn;
        int prepares = 0;
    };
    Seen ok, missing;
    auto send = [](const std::string& url, Seen& seen) {
        HttpRequest request;
        request.url = url;
        request.prepare = [&seen](HttpResponse& r) {
            seen.preparedOn = std::this_thread::get_id();
            ++seen.prepares;
            r.prepared = std::make_shared<std::string>(r.body.begin(), r.body.end());
        };
        request.onComplete = [&seen](const HttpResponse& r) { seen.got = r; };
        HttpClient::getInstance()->send(std::move(request));
    };
    send(server.url("/ok"), ok);
    send(server.url("/missing"), missing);
    ASSERT_TRUE(pump.until([&] { return ok.got.has_value() && missing.got.has_value(); }));
    EXPECT_EQ(ok.prepares, 1);
    EXPECT_NE(ok.preparedOn, std::this_thread::get_id());
    ASSERT_NE(ok.got->prepared, nullptr);
    EXPECT_EQ(*std::static_pointer_cast<std::string>(ok.got->prepared), "hello");
    EXPECT_EQ(missing.prepares, 0) << "a failed reply is not prepared";

    const int before = server.connections();
    HttpClient::getInstance()->setGate([](const std::string&) { return false; });
    const std::optional<HttpResponse> gated = fetch(server.url("/ok"));
    HttpClient::getInstance()->setGate(nullptr);
    ASSERT_TRUE(gated.has_value());
    EXPECT_FALSE(gated->succeeded);
    EXPECT_EQ(server.connections(), before);
}

TEST_F(Http, RepliesAreJudgedByStatusSizeAndRedirects) {
    struct Case {
        const char* path;
        bool succeeded;
        long status;
        size_t bodyBytes;
    };
    const Case cases[] = {
        {"/missing", false, 404, 8},
        {"/at-cap", true, 200, kCap},
        {"/over-cap", false, 200, 0},  // announced length over the cap
        {"/at-cap-chunked", true, 200, kCap},
        {"/over-cap-chunked", false, 200, 0},  // no length announced: cut off while arriving
        {"/redirect", true, 200, 5},
        {"/loop", false, 302, 0},     // more than 3 redirects
        {"/to-file", false, 302, 0},  // a redirect may not leave http(s)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto got = fetch(server.url(c.path));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->succeeded, c.succeeded) << got->error;
        EXPECT_EQ(got->statusCode, c.status);
        EXPECT_EQ(got->body.size(), c.bodyBytes);
        EXPECT_EQ(got->error.empty(), c.succeeded) << got->error;
    }
}

TEST_F(Http, OtherSchemesAreRefusedWithoutTouchingTheNetwork) {
    const std::string port = std::to_string(server.port());
    const std::string urls[] = {
        "file:///etc/hostname",
        "ftp://127.0.0.1:" + port + "/x",
        "gopher://127.0.0.1:" + port + "/",
        "127.0.0.1:" + port + "/ok",
        "garbage",
        "",
        "http://",
        "http://127.0.0.1:" + port + std::string("/ok\0x", 5),
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        const auto got = fetch(url);
        ASSERT_TRUE(got) << "a refusal is still delivered";
        EXPECT_FALSE(got->succeeded);
        EXPECT_EQ(got->statusCode, 0);
        EXPECT_NE(got->error.find("refused"), std::string::npos) << got->error;
    }
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(HttpClient::getInstance()->pendingRequests(), 0u);
}

// The completion is already queued for the main thread when the owner goes; it must not be called.
TEST_F(Http, CompletionOfADestroyedOwnerIsNotCalled) {
    for (bool destroyOwner : {false, true}) {
        SCOPED_TRACE(destroyOwner ? "owner destroyed" : "owner alive");
        auto owner = std::make_shared<int>(1);
        bool called = false;
        HttpRequest request;
        request.url = server.url("/ok");
        request.owner = owner;
        request.hasOwner = true;
        request.onComplete = [&](const HttpResponse&) { called = true; };
        HttpClient::getInstance()->send(std::move(request));
        ASSERT_TRUE(svc_test::waitFor([] { return HttpClient::getInstance()->pendingRequests() == 0; }));
        if (destroyOwner) owner.reset();
        pump.frames(3);
        EXPECT_EQ(called, !destroyOwner);
    }
}

// The hanging request that holds nothing up has a time-out far beyond the test, so a loaded machine cannot
// make it end first; the time-out itself is seen on a second hanging request with a short one.
TEST_F(Http, SlowRequestHoldsUpNoOtherAndTimesOut) {
    std::optional<HttpResponse> slow, fast, brief;
    HttpRequest hang;
    hang.url = server.url("/hang");
    hang.timeoutSeconds = 600;
    hang.onComplete = [&](const HttpResponse& r) { slow = r; };
    HttpClient::getInstance()->send(std::move(hang));
    HttpRequest ok;
    ok.url = server.url("/ok");
    ok.onComplete = [&](const HttpResponse& r) { fast = r; };
    HttpClient::getInstance()->send(std::move(ok));

    ASSERT_TRUE(pump.until([&] { return fast.has_value(); }));
    EXPECT_TRUE(fast->succeeded);
    EXPECT_FALSE(slow) << "the hanging request cannot have finished before the quick one";

    HttpRequest shortHang;
    shortHang.url = server.url("/hang");
    shortHang.timeoutSeconds = 1;
    shortHang.onComplete = [&](const HttpResponse& r) { brief = r; };
    HttpClient::getInstance()->send(std::move(shortHang));
    ASSERT_TRUE(pump.until([&] { return brief.has_value(); }));
    EXPECT_FALSE(brief->succeeded);
    EXPECT_EQ(brief->statusCode, 0);
    EXPECT_NE(brief->error.find("timed out"), std::string::npos) << brief->error;
    EXPECT_FALSE(slow) << "one request's time-out ends no other";
}

TEST_F(Http, ShutdownAbandonsPendingAndQueuedCompletionsAndCanRestart) {
    bool hangCalled = false, queuedCalled = false;
    HttpRequest hang;
    hang.url = server.url("/hang");
    hang.onComplete = [&](const HttpResponse&) { hangCalled = true; };
    HttpClient::getInstance()->send(std::move(hang));
    HttpRequest queued;
    queued.url = server.url("/ok");
    queued.onComplete = [&](const HttpResponse&) { queuedCalled = true; };
    HttpClient::getInstance()->send(std::move(queued));
    ASSERT_TRUE(svc_test::waitFor([] { return HttpClient::getInstance()->pendingRequests() == 1; }));

    HttpClient::getInstance()->shutdown();  // the hanging one is still in flight, the other one queued
    EXPECT_EQ(HttpClient::getInstance()->pendingRequests(), 0u);
    pump.frames(3);
    EXPECT_FALSE(hangCalled);
    EXPECT_FALSE(queuedCalled);

    const auto again = fetch(server.url("/ok"));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->succeeded);
}

// A headless session is one run of the game: a request it leaves in flight must not answer into the next.
TEST(HttpAcrossSessions, EndingASessionAbandonsItsRequestsInFlight) {
    svc_test::LogCapture log;
    LoopbackServer server{{{"/hang", CannedReply::hanging()}}};
    bool called = false;
    {
        eng::headless::Session first{eng::headless::Config{}};
        HttpRequest request;
        request.url = server.url("/hang");
        request.timeoutSeconds = 600;
        request.onComplete = [&](const HttpResponse&) { called = true; };
        HttpClient::getInstance()->send(std::move(request));
        EXPECT_EQ(HttpClient::getInstance()->pendingRequests(), 1u);
    }
    EXPECT_EQ(HttpClient::getInstance()->pendingRequests(), 0u) << "the session's end stops its transfers";
    eng::headless::Session next{eng::headless::Config{}};
    next.advanceFrames(3);
    EXPECT_FALSE(called);
}

}  // namespace
