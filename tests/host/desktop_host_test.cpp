// The desktop host behind the bridge, with a stand-in opener that records each call's arguments: what the
// address rule allows reaches it as one argument, exactly as given (no shell in between); what it refuses
// reaches nobody; sharing opens the web share page and logs where the picture is; advertisements only log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/desktop/desktop_host.h"
#include "online/host.h"
#include "online/host_requests.h"
#include "support/scratch.h"

using HostBridge::HostRequests;

namespace {

// Each call of the stand-in appends one line: the number of arguments, then each argument after a tab. The
// line is written at once, so openers running side by side cannot interleave their lines.
class StandInOpener {
public:
    StandInOpener() {
        svc_test::writeFile(dir_ / "opener",
                            "#!/bin/sh\nline=\"$#\"; tab=$(printf '\\t'); for a; do line=\"$line$tab$a\"; done; "
                            "printf '%s\\n' \"$line\" >> '" +
                                dir_ / "calls" + "'\n");
        chmod((dir_ / "opener").c_str(), 0755);
    }
    std::string path() const { return dir_ / "opener"; }

    // The calls so far, waiting (up to 10 s) until there are at least `count`.
    std::vector<std::string> calls(size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<std::string> lines;
        do {
            lines.clear();
            std::istringstream in(svc_test::readWholeFile(dir_ / "calls"));
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return lines;
    }

private:
    svc_test::ScratchDir dir_;
};

struct InstalledHost {
    explicit InstalledHost(const std::string& opener) : host(opener) { HostBridge::setHost(&host); }
    ~InstalledHost() { HostBridge::setHost(nullptr); }
    porcamo::desktop::DesktopHost host;
};

TEST(DesktopHost, OpensOnlyWhatTheAddressRuleAllowsAsOneArgument) {
    StandInOpener opener;
    svc_test::LogCapture log;
    InstalledHost installed(opener.path());
    // Refused: none of these may reach the opener, through the bridge or straight to the host.
    for (const char* hostile : {"javascript:alert(1)", "-h", "http://-h", "http://127.0.0.1@-h/", "file:///etc/passwd",
                                "https://exa mple.org/", "--help"}) {
        HostRequests::openURL(hostile);
        installed.host.openURL(hostile);
    }
    // Allowed, and shell characters in it stay the address's own.
    HostRequests::openURL("https://play.google.com/store/apps/details?id=x&hl=ja");
    HostRequests::openURL("market://details?id=x");
    HostRequests::openURL("https://ok.example/a;b$(touch%20x)'`|");
    const std::vector<std::string> want = {
        "1\thttps://play.google.com/store/apps/details?id=x&hl=ja",
        "1\tmarket://details?id=x",
        "1\thttps://ok.example/a;b$(touch%20x)'`|",
    };
    std::vector<std::string> got = opener.calls(want.size());
    std::sort(got.begin(), got.end());  // the openers run side by side
    std::vector<std::string> sorted = want;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(got, sorted);
}

TEST(DesktopHost, SharingOpensTheWebSharePageAndSaysWhereThePictureIs) {
    StandInOpener opener;
    svc_test::LogCapture log;
    InstalledHost installed(opener.path());
    HostRequests::openTweetDialog("Level 7 Clear! #Porcamo\n\xE3\x81\xAD\xE3\x81\x93 a&b=c", "/tmp/shot.png");
    EXPECT_EQ(opener.calls(1),
              std::vector<std::string>{"1\thttps://twitter.com/intent/tweet?text=Level%207%20Clear%21%20%23Porcamo%0A"
                                       "%E3%81%AD%E3%81%93%20a%26b%3Dc"});
    bool told = false;
    for (const auto& line : log.lines()) told |= line.text.find("/tmp/shot.png") != std::string::npos;
    EXPECT_TRUE(told) << "no line says where the picture was saved";
}

TEST(DesktopHost, AdvertisementsAreLoggedAndOpenNothing) {
    StandInOpener opener;
    svc_test::LogCapture log;
    InstalledHost installed(opener.path());
    HostRequests::launchInterstitial();
    HostRequests::visibleBanner();
    HostRequests::disableBanner();
    HostRequests::visibleRect();
    HostRequests::disableRect();
    HostRequests::openURL("https://ok.example/after");  // a marker: once it is recorded, nothing else was
    EXPECT_EQ(opener.calls(1), std::vector<std::string>{"1\thttps://ok.example/after"});
    size_t noted = 0;
    for (const auto& line : log.lines()) noted += line.text.find("no advertising service") != std::string::npos;
    EXPECT_EQ(noted, 5u);
}

TEST(DesktopHost, AMissingOpenerIsOneErrorLine) {
    svc_test::LogCapture log;
    InstalledHost installed("/nonexistent/xdg-open");
    HostRequests::openURL("https://ok.example/");
    EXPECT_EQ(log.count("DesktopHost", eng::log::Priority::Error), 1u);
}

}  // namespace
