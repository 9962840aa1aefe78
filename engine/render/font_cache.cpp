// The font cache behind labels.
#include "engine/render/font_cache.h"

#include <map>
#include <set>
#include <tuple>

#include <SDL_ttf.h>

#include "engine/base/log.h"
#include "engine/services/files.h"

namespace eng::fonts {
namespace {

struct Cache {
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts;
    std::set<std::string> failed;
    ~Cache() {
        for (auto& [key, font] : fonts) TTF_CloseFont(font);
        if (TTF_WasInit()) TTF_Quit();
    }
};

Cache& cache() {
    static Cache c;
    return c;
}

}  // namespace

TTF_Font* get(const std::string& assetPath, int pixelSize, int outlinePixels) {
    Cache& c = cache();
    const std::string full = files::fullPath(assetPath);  // the asset root can change (tests, the driver)
    const auto key = std::make_tuple(full, pixelSize, outlinePixels);
    if (auto it = c.fonts.find(key); it != c.fonts.end()) return it->second;
    if (c.failed.count(full)) return nullptr;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log::error("Label", std::string("cannot start the font library: ") + TTF_GetError());
        c.failed.insert(full);
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(full.c_str(), pixelSize);
    if (!font) {
        log::error("Label", "cannot open font \"" + assetPath + "\": " + TTF_GetError());
        c.failed.insert(full);
        return nullptr;
    }
    if (outlinePixels > 0) TTF_SetFontOutline(font, outlinePixels);
    c.fonts.emplace(key, font);
    return font;
}

}  // namespace eng::fonts
