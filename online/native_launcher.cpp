// The host requests, recorded for the headless driver's "host" list. The calls into Java come later.
#include "online/native_launcher.h"

#include "engine/services/jni.h"

namespace HostBridge {

bool NativeLauncher::openURL(const char* url) {
    eng::jni::reportHostCall("onOpenURL", {url ? url : ""});
    return true;
}

void NativeLauncher::openTweetDialog(const char* text, const char* imagePath) {
    eng::jni::reportHostCall("onOpenTweetDialog", {text ? text : "", imagePath ? imagePath : ""});
}

void NativeLauncher::launchInterstitial() { eng::jni::reportHostCall("onLaunchInterstitial", {}); }
void NativeLauncher::visibleBanner() { eng::jni::reportHostCall("onVisibleBanner", {}); }
void NativeLauncher::disableBanner() { eng::jni::reportHostCall("onDisableBanner", {}); }
void NativeLauncher::visibleRect() { eng::jni::reportHostCall("onVisibleRect", {}); }
void NativeLauncher::disableRect() { eng::jni::reportHostCall("onDisableRect", {}); }

}  // namespace HostBridge
