// The host requests. Every call is first reported for the headless driver's "host" list; when the process has
// a Java VM the host activity then gets it, else the installed host (if any). An address the address rule
// refuses never reaches any host.
#include "online/native_launcher.h"

#include <string>

#include "engine/base/log.h"
#include "engine/services/host_calls.h"
#include "online/address_rule.h"
#include "online/host.h"
#include "online/java_activity.h"

namespace HostBridge {
namespace {

constexpr const char* kTag = "NativeLauncher";

Host* g_host = nullptr;  // set and used on the main thread only

void callAdvertisement(const char* method) {
    eng::host_calls::reportHostCall(method, {});
    if (java_activity::present())
        java_activity::advertisement(method);
    else if (g_host)
        g_host->advertisement(method);
}

}  // namespace

void setHost(Host* host) { g_host = host; }

bool NativeLauncher::openURL(const char* url) {
    const std::string text = url ? url : "";
    if (!porcamo::online::isOpenableAddress(text)) {
        eng::log::warn(kTag, "refused to ask the host to open an address that is not a safe web or store link");
        return true;  // the thread was fine; there was nothing to hand over
    }
    eng::host_calls::reportHostCall("onOpenURL", {text});
    if (java_activity::present()) return java_activity::openURL(text);
    // No host activity in this process: the installed host, or the report above is all there is.
    if (g_host) g_host->openURL(text);
    return true;
}

void NativeLauncher::openTweetDialog(const char* text, const char* imagePath) {
    const std::string message = text ? text : "";
    const std::string path = imagePath ? imagePath : "";
    eng::host_calls::reportHostCall("onOpenTweetDialog", {message, path});
    if (java_activity::present())
        java_activity::openTweetDialog(message, path);
    else if (g_host)
        g_host->openTweetDialog(message, path);
}

void NativeLauncher::launchInterstitial() { callAdvertisement("onLaunchInterstitial"); }
void NativeLauncher::visibleBanner() { callAdvertisement("onVisibleBanner"); }
void NativeLauncher::disableBanner() { callAdvertisement("onDisableBanner"); }
void NativeLauncher::visibleRect() { callAdvertisement("onVisibleRect"); }
void NativeLauncher::disableRect() { callAdvertisement("onDisableRect"); }

}  // namespace HostBridge
