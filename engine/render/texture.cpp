// Textures in memory and the texture cache with its visible placeholder for pictures that cannot be loaded.
#include "engine/render/texture.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/render/box_shrink.h"
#include "engine/render/image.h"
#include "engine/render/image_readers.h"
#include "engine/services/asset_groups.h"
#include "engine/services/files.h"

namespace eng {
namespace {

constexpr int kPlaceholderSide = 32;
constexpr int kPlaceholderCheck = 8;
constexpr int kMaxAssetSide = 16384;  // as the header read sizes a picture

// Converts to RGBA32 and frees the original; null stays null.
SDL_Surface* toRgba(SDL_Surface* surface) {
    if (!surface || surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    return converted;
}

bool allOpaque(const SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            if (row[4 * x + 3] != 255) return false;
        }
    }
    return true;
}

// Magenta and dark checks: impossible to miss on screen, and the same every run.
SDL_Surface* makePlaceholder() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kPlaceholderSide, kPlaceholderSide, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < s->h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            const bool light = ((x / kPlaceholderCheck) + (y / kPlaceholderCheck)) % 2 == 0;
            uint8_t* p = row + 4 * x;
            p[0] = light ? 255 : 64;
            p[1] = 0;
            p[2] = light ? 255 : 64;
            p[3] = 255;
        }
    }
    return s;
}

// Local asset files are ours and may be large (full-height backdrops): decoded without the bounds that
// guard bytes from the network.
SDL_Surface* loadAsset(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (!files::readFile(path, bytes) || bytes.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    return toRgba(IMG_Load_RW(rw, 1));
}

// The size of a PNG file from its header, without decoding it; false for anything else.
bool pngSize(const std::string& path, int& w, int& h) {
    SDL_RWops* rw = SDL_RWFromFile(files::fullPath(path).c_str(), "rb");
    if (!rw) return false;
    unsigned char head[24];
    const bool read = SDL_RWread(rw, head, 1, sizeof head) == sizeof head;
    SDL_RWclose(rw);
    static const unsigned char kSignature[12] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};
    if (!read || std::memcmp(head, kSignature, sizeof kSignature) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    auto be = [&head](int at) {
        return (static_cast<uint32_t>(head[at]) << 24) | (static_cast<uint32_t>(head[at + 1]) << 16) |
               (static_cast<uint32_t>(head[at + 2]) << 8) | static_cast<uint32_t>(head[at + 3]);
    };
    const uint32_t pw = be(16), ph = be(20);
    if (pw == 0 || ph == 0 || pw > kMaxAssetSide || ph > kMaxAssetSide) return false;
    w = static_cast<int>(pw);
    h = static_cast<int>(ph);
    return true;
}

// Placeholder checks of a given size, for a picture that stopped decoding after it was sized.
SDL_Surface* makePlaceholder(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* checks = makePlaceholder();
    if (s && checks) {
        SDL_SetSurfaceBlendMode(checks, SDL_BLENDMODE_NONE);
        for (int y = 0; y < h; y += kPlaceholderSide)
            for (int x = 0; x < w; x += kPlaceholderSide) {
                SDL_Rect at{x, y, kPlaceholderSide, kPlaceholderSide};
                SDL_BlitSurface(checks, nullptr, s, &at);
            }
    }
    if (checks) SDL_FreeSurface(checks);
    return s;
}

}  // namespace

Texture::Texture(std::string path, int pixelWidth, int pixelHeight)
    : surface_(nullptr), path_(std::move(path)), reloadable_(true), pixelW_(pixelWidth), pixelH_(pixelHeight) {}

Texture::Texture(SDL_Surface* surface, std::string path, bool placeholder)
    : surface_(toRgba(surface)), path_(std::move(path)), placeholder_(placeholder) {
    assert(surface_ && "Texture needs a surface: check the decode result before making a Texture");
    pixelW_ = surface_->w;
    pixelH_ = surface_->h;
    opaque_ = allOpaque(surface_);
}

Texture::~Texture() {
    if (backendHandle && releaseBackendHandle) releaseBackendHandle(backendHandle);
    if (surface_) SDL_FreeSurface(surface_);
}

void Texture::releasePixels() {
    if (!reloadable_ || !surface_) return;
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

bool Texture::reloadPixels() {
    if (surface_) return true;
    SDL_Surface* s = loadAsset(path_);
    if (!s || s->w != pixelW_ || s->h != pixelH_) {
        if (s) SDL_FreeSurface(s);
        log::error("TextureCache", "cannot load picture \"" + path_ + "\"; drawing a placeholder");
        s = makePlaceholder(pixelW_, pixelH_);
        if (!s) return false;
        reloadable_ = false;  // keep the checks: decoding again would only fail again
        placeholder_ = true;
    }
    surface_ = s;
    opaque_ = allOpaque(surface_);
    return true;
}

SDL_Surface* Texture::decodeShrunk(float scale) {
    if (!reloadable_ || !(scale > 0.0f && scale < 1.0f)) return nullptr;
    std::vector<unsigned char> bytes;
    if (!files::readFile(path_, bytes) || bytes.empty()) return nullptr;
    SDL_Surface* small = nullptr;
    std::unique_ptr<BoxShrink> shrink;
    image::readers::RowSink sink;
    sink.begin = [&](int w, int h) {
        if (w != pixelW_ || h != pixelH_) return false;
        small = SDL_CreateRGBSurfaceWithFormat(
            0, std::max(1, static_cast<int>(std::ceil(static_cast<float>(w) * scale))),
            std::max(1, static_cast<int>(std::ceil(static_cast<float>(h) * scale))), 32, SDL_PIXELFORMAT_RGBA32);
        if (small) shrink = std::make_unique<BoxShrink>(w, h, small);
        return small != nullptr;
    };
    sink.row = [&](const unsigned char* rgba) { shrink->row(rgba); };
    std::string why;
    if (!image::readers::readOpaquePngRows(bytes.data(), bytes.size(), {kMaxAssetSide, kMaxAssetSide}, sink, why)) {
        if (small) SDL_FreeSurface(small);
        return nullptr;  // not opaque, interlaced or damaged: the whole decode says which
    }
    opaque_ = true;
    return small;
}

Size Texture::contentSize() const {
    const float scale = Director::getInstance()->getContentScaleFactor();
    const float f = scale > 0.0f ? scale : 1.0f;
    return {static_cast<float>(pixelW_) / f, static_cast<float>(pixelH_) / f};
}

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    // The pictures only the old scene showed go with it (they load again if a later scene shows them).
    static const bool hooked = [] {
        Director::getInstance()->addSceneChangeHook([] { cache.removeUnused(); });
        return true;
    }();
    (void)hooked;
    return &cache;
}

std::shared_ptr<Texture> TextureCache::get(const std::string& path) {
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    std::shared_ptr<Texture> texture;
    int w = 0, h = 0;
    if (pngSize(path, w, h) || (!files::exists(path) && asset_groups::expectedPictureSize(path, w, h))) {
        // A picture still on its way (a page fetches its later groups while the game runs) is read when first
        // drawn, by then in place: what shows it is laid out by its size meanwhile.
        texture = std::make_shared<Texture>(path, w, h);
    } else if (SDL_Surface* surface = loadAsset(path)) {
        texture = std::make_shared<Texture>(surface, path, false);
        texture->reloadable_ = true;
    } else {
        // Cached under the same path, so the line is written once and the game goes on.
        log::error("TextureCache", "cannot load picture \"" + path + "\"; drawing a placeholder");
        SDL_Surface* checks = makePlaceholder();
        if (!checks) return nullptr;
        texture = std::make_shared<Texture>(checks, path, true);
    }
    textures_[path] = texture;
    return texture;
}

std::shared_ptr<Texture> TextureCache::addImageBytes(const std::string& key, const std::vector<unsigned char>& bytes) {
    SDL_Surface* surface = image::decode(bytes);
    if (!surface) return nullptr;
    auto texture = std::make_shared<Texture>(surface, key, false);
    textures_[key] = texture;
    return texture;
}

std::shared_ptr<Texture> TextureCache::addDecodedImage(const std::string& key, image::DecodedImage& decoded) {
    SDL_Surface* surface = decoded.release();
    if (!surface) return nullptr;
    auto texture = std::make_shared<Texture>(surface, key, false);
    textures_[key] = texture;
    return texture;
}

void TextureCache::removeAll() { textures_.clear(); }

void TextureCache::removeUnused() {
    std::erase_if(textures_,
                  [](const auto& entry) { return entry.second.use_count() == 1 && entry.second->isReloadable(); });
}

void TextureCache::filesArrived() {
    std::erase_if(textures_, [](const auto& entry) {
        return entry.second->isPlaceholder() && !entry.second->isReloadable() && files::exists(entry.first);
    });
}

}  // namespace eng
