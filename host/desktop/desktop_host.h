// The host methods of the Java activity for the native launcher on a desktop (xdg-open, no JVM).
#pragma once
#include <sys/types.h>
#include <string>
#include <vector>

#include "online/host.h"

namespace porcamo::desktop {

class DesktopHost final : public HostBridge::Host {
public:
    // `opener` is the program that opens an address: found on PATH, given the address as its one argument.
    explicit DesktopHost(std::string opener = "xdg-open");
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    bool openURL(const std::string& url) override;
    // Opens the web share page with the text; the picture cannot travel that way, so its place is logged.
    void openTweetDialog(const std::string& text, const std::string& imagePath) override;
    // There is no advertising service on the desktop: each request is logged, nothing is shown.
    void advertisement(const std::string& method) override;

private:
    void open(const std::string& address);
    void reapFinished();

    std::string opener_;
    std::vector<pid_t> running_;  // openers started and not yet reaped
};

// The web share page's address for a text: the text percent-encoded as UTF-8 bytes.
std::string sharePageAddress(const std::string& text);

}  // namespace porcamo::desktop
