// Everything the game leaves to its host: links, the share dialog and the advertisements.
#pragma once

namespace HostBridge {

// One-way requests to the installed host (online/host.h); all static, called on the main thread, never
// waiting for an answer.
class HostRequests {
public:
    HostRequests() = delete;

    // False only when the host could not take the request on this thread (the Java VM refused to attach it).
    static bool openURL(const char* url);
    static void openTweetDialog(const char* text, const char* imagePath);
    static void launchInterstitial();
    static void visibleBanner();
    static void disableBanner();
    static void visibleRect();
    static void disableRect();
};

}  // namespace HostBridge
