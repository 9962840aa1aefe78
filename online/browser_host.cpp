// The browser's platform host: the page itself. Links open in a new tab without a handle back to the game
// (noopener), web addresses only; sharing uses the Web Share API, with the picture where the browser can share
// files, else the web share page with the text; there is no advertising service in a page.
#include "online/browser_host.h"

#include <emscripten.h>

#include <string>

#include "engine/base/log.h"

namespace HostBridge {
namespace {

constexpr const char* kTag = "BrowserHost";

// clang-format off
EM_JS(int, pageOpen, (const char* url), {
    const address = UTF8ToString(url);
    const lower = address.toLowerCase();
    if (!lower.startsWith("http:" + "/" + "/") && !lower.startsWith("https:" + "/" + "/")) return 0;
    window.open(address, "_blank", "noopener");
    return 1;
});

EM_JS(void, pageShare, (const char* text, const char* imagePath, const char* sharePage), {
    const message = UTF8ToString(text);
    const path = UTF8ToString(imagePath);
    const fallback = () => window.open(UTF8ToString(sharePage) + encodeURIComponent(message), "_blank", "noopener");
    let files = [];
    try {
        if (path) files = [new File([FS.readFile(path)], path.split("/").pop(), {type: "image/png"})];
    } catch (e) {
        console.warn("share: the picture " + path + " cannot be read: " + e);
    }
    const withPicture = {text: message, files: files};
    const share = files.length && navigator.canShare && navigator.canShare(withPicture) ? withPicture
                : navigator.share ? {text: message} : null;
    if (!share) return fallback();
    // A dismissed sheet is the player's choice, not a fault; a refused one falls back to the web page.
    navigator.share(share).catch((e) => { if (e.name !== "AbortError") fallback(); });
});
// clang-format on

class BrowserHost : public Host {
public:
    bool openURL(const std::string& url) override {
        if (!pageOpen(url.c_str())) eng::log::warn(kTag, "a page opens web addresses only, not " + url);
        return true;
    }
    void openTweetDialog(const std::string& text, const std::string& imagePath) override {
        pageShare(text.c_str(), imagePath.c_str(), "https://twitter.com/intent/tweet?text=");
    }
    void advertisement(const std::string& method) override {
        eng::log::debug(kTag, method + ": no advertising service in a page");
    }
};

}  // namespace

Host& browserHost() {
    static BrowserHost host;
    return host;
}

}  // namespace HostBridge
