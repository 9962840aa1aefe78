// The host requests: an address the address rule refuses stops here; every other request is reported for the
// headless driver's "host" list, then handed to the installed host, if any.
#include "online/host_requests.h"

#include <string>

#include "engine/base/log.h"
#include "engine/services/host_calls.h"
#include "online/address_rule.h"
#include "online/host.h"

namespace HostBridge {
namespace {

constexpr const char* kTag = "HostRequests";

Host* g_host = nullptr;  // set and used on the main thread only

void advertisement(const char* method) {
    eng::host_calls::reportHostCall(method, {});
    if (g_host) g_host->advertisement(method);
}

}  // namespace

void setHost(Host* host) { g_host = host; }

bool HostRequests::openURL(const char* url) {
    const std::string text = url ? url : "";
    if (!porcamo::online::isOpenableAddress(text)) {
        eng::log::warn(kTag, "refused to ask the host to open an address that is not a safe web or store link");
        return true;  // the thread was fine; there was nothing to hand over
    }
    eng::host_calls::reportHostCall("onOpenURL", {text});
    return g_host ? g_host->openURL(text) : true;
}

void HostRequests::openTweetDialog(const char* text, const char* imagePath) {
    const std::string message = text ? text : "";
    const std::string path = imagePath ? imagePath : "";
    eng::host_calls::reportHostCall("onOpenTweetDialog", {message, path});
    if (g_host) g_host->openTweetDialog(message, path);
}

void HostRequests::launchInterstitial() { advertisement("onLaunchInterstitial"); }
void HostRequests::visibleBanner() { advertisement("onVisibleBanner"); }
void HostRequests::disableBanner() { advertisement("onDisableBanner"); }
void HostRequests::visibleRect() { advertisement("onVisibleRect"); }
void HostRequests::disableRect() { advertisement("onDisableRect"); }

}  // namespace HostBridge
