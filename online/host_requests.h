// Everything the game leaves to the host activity: links, the share dialog and the advertisements.
#pragma once

namespace HostBridge {

// One-way requests to the Java host; all static, called on the main thread, never waiting for an answer.
class NativeLauncher {
public:
    NativeLauncher() = delete;

    static bool openURL(const char* url);
    static void openTweetDialog(const char* text, const char* imagePath);
    static void launchInterstitial();
    static void visibleBanner();
    static void disableBanner();
    static void visibleRect();
    static void disableRect();
};

}  // namespace HostBridge
