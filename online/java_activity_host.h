// The Java host activity (the phone's, and the desktop's JVM launcher) as the game's host: each request calls
// the activity's static method over JNI on the calling thread. The JNI library's JNI_OnLoad installs it.
#pragma once
#include <string>

#include "online/host.h"

namespace HostBridge {

class JavaActivityHost final : public Host {
public:
    // False when the calling thread could not be attached to the Java VM.
    bool openURL(const std::string& url) override;
    void openTweetDialog(const std::string& text, const std::string& imagePath) override;
    // Dropped when the activity lacks the method (the JNI utility logs it).
    void advertisement(const std::string& method) override;
};

}  // namespace HostBridge
