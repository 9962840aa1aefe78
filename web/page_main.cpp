// The page's start: the game on the page's canvas, sized to the page, saves in the folder the page has loaded
// from IndexedDB, and the promotion server the page's address names (?server=URL; none by default).
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "engine/platform/browser_loop.h"
#include "engine/services/files.h"
#include "online/browser_host.h"
#include "online/host.h"
#include "shell/game_application.h"
#include "state/game_settings.h"

namespace {

// clang-format off
EM_JS(char*, pageServer, (), {
    const server = new URLSearchParams(location.search).get("server") || "";
    const lower = server.toLowerCase();
    if (!lower.startsWith("http:" + "/" + "/") && !lower.startsWith("https:" + "/" + "/")) return 0;
    const size = lengthBytesUTF8(server) + 1;
    const text = _malloc(size);
    stringToUTF8(server, text, size);
    return text;
});
EM_JS(int, pageWidth, (), { return Math.max(16, Math.floor(window.innerWidth)); });
EM_JS(int, pageHeight, (), { return Math.max(16, Math.floor(window.innerHeight)); });
// clang-format on

void makeApplication() {
    // The engine keeps the application as its running application for the life of the page.
    new GameApplication();
}

}  // namespace

int main() {
    eng::RunOptions options;
    options.windowWidth = pageWidth();
    options.windowHeight = pageHeight();
    options.windowSizeGiven = true;
    if (char* server = pageServer()) {
        options.settings[porcamo::settings::kPromotionServerSetting] = server;
        std::free(server);
    }
    // The page mounts its IndexedDB-backed folder here and loads it before main runs.
    eng::files::setWritableDir("/saves");
    // The page is the host for the whole run: main returns while the page's animation frames go on.
    HostBridge::setHost(&HostBridge::browserHost());
    return eng::runPage(options, makeApplication) ? 0 : 1;
}
