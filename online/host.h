// The host the game's requests go to when the process has no Java VM: a launcher for a platform without the
// Java activity (the desktop's native launcher) installs one. With a Java VM the activity is the host.
#pragma once
#include <string>

namespace HostBridge {

// The host methods of the Java activity, as C++. Called on the main thread; each returns at once.
class Host {
public:
    virtual ~Host() = default;
    // Only addresses the address rule allows get here.
    virtual void openURL(const std::string& url) = 0;
    virtual void openTweetDialog(const std::string& text, const std::string& imagePath) = 0;
    // One of the five advertisement requests, by its host method's name ("onVisibleBanner", ...).
    virtual void advertisement(const std::string& method) = 0;
};

// Installs the host (the caller keeps it alive until it installs null); null leaves only the report of each
// call, as a headless run has.
void setHost(Host* host);

}  // namespace HostBridge
