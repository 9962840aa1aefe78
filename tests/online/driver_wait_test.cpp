// The driver's wait: a script holds game time until the promotion server has answered, so what it dumps next
// shows the replies; a server that does not answer in time fails the run on that line.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/platform/driver.h"
#include "promo_server.h"
#include "shell/driver_view.h"
#include "shell/init_hook.h"
#include "state/common_item.h"

namespace {

struct ScriptRun {
    int status;
    std::string out, err;
};

ScriptRun runScript(const std::string& script) {
    CommonItem::resetForTesting();
    porcamo::app::registerDriverView();
    std::istringstream in(script);
    std::ostringstream out, err;
    const int status = eng::driver::runScript(in, out, err, porcamoInitHook, eng::headless::Config{});
    CommonItem::resetForTesting();
    return {status, out.str(), err.str()};
}

promoserver::Reply reply(std::string body, double secondsPerChunk = 0) {
    promoserver::Reply r;
    r.body = std::move(body);
    r.secondsPerChunk = secondsPerChunk;
    return r;
}

TEST(DriverWait, TheDumpAfterAWaitShowsTheServersReplies) {
    promoserver::Server server(promoserver::Config{});
    server.script("/getNewRelease.php", reply("4"));
    ASSERT_TRUE(server.start());
    const ScriptRun r = runScript("server " + server.base() + "\nset APPCNT 2\nlaunch\nadvance 2.5\nwait 10\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto dump = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(dump.is_object()) << r.out;
    EXPECT_EQ(dump["title"]["newReleaseShown"], true);
    // Game time stood still but for the frames that delivered the replies.
    EXPECT_LT(dump["t"].get<double>(), 2.6);
}

TEST(DriverWait, ARequestStillOutAtTheDeadlineFailsTheRunOnItsLine) {
    promoserver::Server server(promoserver::Config{});
    server.script("/getNewRelease.php", reply(std::string(400, '7'), 0.05));
    ASSERT_TRUE(server.start());
    const ScriptRun r = runScript("server " + server.base() + "\nlaunch\nadvance 2.5\nwait 0.2\ndump\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 4"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(DriverWait, WantsRealSecondsUpToAMinute) {
    for (const char* bad : {"wait 0", "wait -1", "wait 61", "wait soon"}) {
        const ScriptRun r = runScript(std::string("launch\n") + bad + "\n");
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
    }
}

}  // namespace
