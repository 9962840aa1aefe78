// The HTTP client across headless sessions, against a loopback server. The client's own cases (delivery,
// owners, refusals, caps, time-outs, shutdown) are the suite in http/, run over both backends.
#include <gtest/gtest.h>

#include "engine/platform/headless.h"
#include "engine/services/http.h"
#include "support/loopback_server.h"
#include "support/scratch.h"

using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;
using svc_test::CannedReply;
using svc_test::LoopbackServer;

namespace {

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
