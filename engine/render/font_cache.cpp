// The font cache behind labels.
#include "engine/render/font_cache.h"

#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include <SDL_ttf.h>

#include "engine/base/log.h"
#include "engine/services/files.h"

namespace eng::fonts {
namespace {

// Opens fonts on first use and keeps them in one static cache, which also remembers paths that
// failed and missing glyphs already logged. A lookup tries the open fonts, then the earlier
// failures, and only then starts the font library and opens the file. The cache owns the font
// pointers it returns, so callers must not close them.
struct Cache {
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts;
    std::set<std::string> failed;
    std::set<std::pair<std::string, char32_t>> reportedMissing;
    ~Cache() {
        // Fonts are closed before TTF_Quit(), since they depend on the library it shuts down.
        for (auto& [key, font] : fonts) TTF_CloseFont(font);
        if (TTF_WasInit()) TTF_Quit();
    }
};

Cache& cache() {
    static Cache c;
    return c;
}

// The code points of a UTF-8 text; a malformed sequence reads as U+FFFD and the decoding goes on after its
// first byte.
std::vector<char32_t> codePoints(const std::string& utf8) {
    std::vector<char32_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        // The lead byte gives the number of bytes that follow, with 4 marking an invalid lead. For
        // C3 A9, more is 1, the mask 0x1F leaves 3, and the loop yields (3 << 6) | 0x29 = U+00E9.
        const size_t more = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : 4;
        char32_t cp = more == 0 ? b : static_cast<char32_t>(b & (0x3F >> more));
        bool ok = more < 4 && i + more < n;
        for (size_t k = 1; ok && k <= more; ++k) {
            ok = (s[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? more + 1 : 1;
    }
    return out;
}

std::string hex(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

}  // namespace

TTF_Font* get(const std::string& assetPath, int pixelSize, int outlinePixels) {
    Cache& c = cache();
    const std::string full = files::fullPath(assetPath);  // the asset root can change (tests, the driver)
    const auto key = std::make_tuple(full, pixelSize, outlinePixels);
    if (auto it = c.fonts.find(key); it != c.fonts.end()) return it->second;
    // Failures are kept by path alone, so one failed open also stops later tries at other sizes,
    // while sizes already open are still found above.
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

void reportMissingGlyphs(TTF_Font* font, const std::string& assetPath, const std::string& utf8) {
    Cache& c = cache();
    for (const char32_t cp : codePoints(utf8)) {
        if (cp < 0x20 || TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp))) continue;
        // The pair holds the path, not the size or outline, so variants of one font share a single
        // report.
        if (!c.reportedMissing.emplace(assetPath, cp).second) continue;
        log::error("Label", "font \"" + assetPath + "\" has no glyph for " + hex(cp) + " in \"" + utf8 + "\"");
    }
}

}  // namespace eng::fonts
