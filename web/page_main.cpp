// The page's start: the game on the page's canvas, sized to the page, saves in the page's IndexedDB records
// (read before main runs), the language the page's asset loader fetched for, and the promotion server its host
// chose: the build's, or the one the page's own origin's configuration names (config.json beside index.html). A
// link never chooses it: the address's ?server= counts only for a server of the page's own origin.
#include <emscripten.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/platform/browser_loop.h"
#include "engine/render/texture.h"
#include "engine/services/asset_groups.h"
#include "engine/services/audio.h"
#include "engine/services/device.h"
#include "engine/services/files.h"
#include "engine/services/store_browser.h"
#include "online/browser_host.h"
#include "online/host.h"
#include "shell/game_application.h"
#include "state/game_settings.h"

// The build's promotion server (-DPORCAMO_PAGE_SERVER=URL at configure time), else none.
#ifndef PORCAMO_PAGE_SERVER
#define PORCAMO_PAGE_SERVER ""
#endif

namespace {

// clang-format off
EM_JS(char*, pageServer, (const char* built), {
    const web = (text) => /^https?:[/][/]/i.test(text);
    let server = "";
    const linked = new URLSearchParams(location.search).get("server") || "";
    try {
        if (web(linked) && new URL(linked).origin === location.origin) server = linked;
    } catch (e) {
        server = "";
    }
    const configured = (Module.pageConfig && Module.pageConfig.server) || UTF8ToString(built);
    if (!server && typeof configured === "string" && web(configured)) server = configured;
    if (linked && server !== linked) console.warn("page: ?server= names another origin's server; it is not used");
    if (!server) return 0;
    const size = lengthBytesUTF8(server) + 1;
    const text = _malloc(size);
    stringToUTF8(server, text, size);
    return text;
});
// The language the asset loader chose ("ja", "zh" or "en"), or none when there is no loader.
EM_JS(char*, pageLanguage, (), {
    const language = Module.assetLanguage || "";
    if (!language) return 0;
    const size = lengthBytesUTF8(language) + 1;
    const text = _malloc(size);
    stringToUTF8(language, text, size);
    return text;
});
// Whether the asset loader has a group in place (a group it does not know counts as in: nothing to wait for).
EM_JS(int, pageGroupIn, (const char* group), {
    const assets = window.porcamoAssets;
    return !assets || !assets.groupIn || assets.groupIn(UTF8ToString(group)) ? 1 : 0;
});
// A picture's pixel size from the page's load order, as width × 65536 + height, or 0 when it has none.
EM_JS(double, pagePictureSize, (const char* path), {
    const assets = window.porcamoAssets;
    const size = assets && assets.pictureSize && assets.pictureSize(UTF8ToString(path));
    return size && size[0] > 0 && size[0] < 65536 && size[1] > 0 && size[1] < 65536 ? size[0] * 65536 + size[1] : 0;
});
// The game waits for these groups ("select,play"), or for none (an empty list): the loader shows its bar.
EM_JS(void, pageWaiting, (const char* groups), {
    const assets = window.porcamoAssets;
    const list = UTF8ToString(groups);
    if (assets && assets.waitFor) assets.waitFor(list ? list.split(",") : []);
});
EM_JS(int, pageWidth, (), { return Math.max(16, Math.floor(window.innerWidth)); });
EM_JS(int, pageHeight, (), { return Math.max(16, Math.floor(window.innerHeight)); });
// clang-format on

void waitingFor(const std::vector<std::string>& groups) {
    std::string list;
    for (const std::string& group : groups) list += (list.empty() ? "" : ",") + group;
    pageWaiting(list.c_str());
}

bool pictureSize(const std::string& path, int& width, int& height) {
    const double size = pagePictureSize(path.c_str());
    if (size <= 0) return false;
    width = static_cast<int>(size / 65536);
    height = static_cast<int>(size) % 65536;
    return true;
}

void makeApplication() {
    // The engine keeps the application as its running application for the life of the page.
    new GameApplication();
}

}  // namespace

// The asset loader's word that a group of files has arrived after the start, taken on the frame thread before
// the next frame: a sound asked for before its file was in place is asked for again (the title's music starts as
// it arrives), a picture drawn as a placeholder is read again when next asked for, and a scene change waiting for
// its groups goes on.
extern "C" EMSCRIPTEN_KEEPALIVE void porcamo_assets_arrived() {
    eng::Director::getInstance()->runOnMainThread([] {
        eng::AudioEngine::getInstance()->filesArrived();
        eng::TextureCache::getInstance()->filesArrived();
        eng::asset_groups::filesArrived();
    });
}

// The browser's back, as the phone's back key: 1 when the game took it, 0 where the game has no back (the
// title), and the page then leaves.
extern "C" EMSCRIPTEN_KEEPALIVE int porcamo_back_key() {
    return eng::Director::getInstance()->touchDispatcher().backKeyPressed() ? 1 : 0;
}

int main() {
    eng::RunOptions options;
    options.windowWidth = pageWidth();
    options.windowHeight = pageHeight();
    options.windowSizeGiven = true;
    if (char* server = pageServer(PORCAMO_PAGE_SERVER)) {
        options.settings[porcamo::settings::kPromotionServerSetting] = server;
        std::free(server);
    }
    // The pictures with words are the ones the page fetched for its language.
    if (char* language = pageLanguage()) {
        eng::device::setLanguageOverride(language);
        std::free(language);
    }
    // The writable folder (the share pictures) lives in the page's memory; the saves are the store's own.
    eng::files::setWritableDir("/writable");
    // Progress only grows: another tab's older view of it never lowers a best rating or shuts a level again
    // (the per-level keys of state/progress). Settings go to the latest change.
    eng::browser_store::setGrowingKeys({"UDSTAR", "SOPEN", "LEVEL"});
    // Scenes wait for the groups the asset loader is still fetching.
    eng::asset_groups::setSource({.isIn = [](const std::string& group) { return pageGroupIn(group.c_str()) != 0; },
                                  .waiting = waitingFor,
                                  .pictureSize = pictureSize});
    // The page is the host for the whole run: main returns while the page's animation frames go on.
    HostBridge::setHost(&HostBridge::browserHost());
    return eng::runPage(options, makeApplication) ? 0 : 1;
}
