// The host the game's requests go to: the one its process installs at start, as the platform has it. The JNI
// library's JNI_OnLoad installs the Java activity (online/java_activity_host.h), the native launcher the
// desktop's (host/desktop), a page itself (online/browser_host.h); a headless run installs none.
#pragma once
#include <string>

namespace HostBridge {

// The host methods of the Java activity, as C++. Called on the main thread; each returns at once.
class Host {
public:
    virtual ~Host() = default;
    // Only addresses the address rule allows get here. False only when the request could not be handed over on
    // the calling thread (the Java VM would not attach it).
    virtual bool openURL(const std::string& url) = 0;
    virtual void openTweetDialog(const std::string& text, const std::string& imagePath) = 0;
    // One of the five advertisement requests, by its host method's name ("onVisibleBanner", ...).
    virtual void advertisement(const std::string& method) = 0;
};

// Installs the host (the caller keeps it alive until it installs null); null leaves only the report of each
// call, as a headless run has.
void setHost(Host* host);

}  // namespace HostBridge
