// Pictures: a PNG of the asset tree is sized from its header and decoded only when the renderer first needs
// its pixels (so hidden panels and preloads cost no memory); uploaded to the renderer on first draw.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/types.h"

struct SDL_Surface;

namespace eng {
namespace image {
class DecodedImage;
}

class Texture {
public:
    // Takes ownership of the surface (RGBA32).
    Texture(SDL_Surface* surface, std::string path, bool placeholder);
    // A picture of the asset tree of a known size, decoded on demand (reloadPixels).
    Texture(std::string path, int pixelWidth, int pixelHeight);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    int pixelWidth() const { return pixelW_; }
    int pixelHeight() const { return pixelH_; }
    // Size in design units: pixels ÷ content scale factor.
    Size contentSize() const;
    const std::string& path() const { return path_; }
    bool isPlaceholder() const { return placeholder_; }
    // Known once the pixels have been decoded.
    bool isOpaque() const { return opaque_; }
    // The decoded pixels; null before the first decode and once released (the renderer has its own copy).
    SDL_Surface* surface() const { return surface_; }
    // A picture of the asset tree can drop its decoded pixels and decode them again when needed.
    bool isReloadable() const { return reloadable_; }
    void releasePixels();
    // Decodes the picture (again); a picture that no longer decodes to its size becomes the placeholder's
    // checks, with one log line. False when not even that can be made.
    bool reloadPixels();
    // An opaque PNG of the asset tree decoded straight to `scale` (< 1) of its size, its rows shrunk as they
    // come, so it is never held whole (a backdrop's 8 MiB); the caller owns the surface (RGBA32). Null for any
    // other picture or one that does not decode so: the caller decodes it whole.
    SDL_Surface* decodeShrunk(float scale);
    // Backend-owned handle (e.g. an SDL_Texture), created lazily by the renderer.
    void* backendHandle = nullptr;
    void (*releaseBackendHandle)(void*) = nullptr;

private:
    friend class TextureCache;
    SDL_Surface* surface_;
    std::string path_;
    bool reloadable_ = false;
    int pixelW_ = 0, pixelH_ = 0;
    bool placeholder_ = false;
    bool opaque_ = false;
};

// Loads pictures by asset path. An unknown or unreadable picture logs one clear line and gives a visible
// placeholder (magenta checks of 32 × 32 px) so the game goes on.
class TextureCache {
public:
    static TextureCache* getInstance();
    std::shared_ptr<Texture> get(const std::string& path);
    void preload(const std::string& path) { get(path); }
    // Makes a texture from an encoded image in memory (PNG/JPEG); null when refused or undecodable.
    std::shared_ptr<Texture> addImageBytes(const std::string& key, const std::vector<unsigned char>& bytes);
    // Makes a texture of a picture decoded elsewhere (taking its pixels); null when it holds none.
    std::shared_ptr<Texture> addDecodedImage(const std::string& key, image::DecodedImage& decoded);
    void removeAll();
    // Lets go of every picture of the asset tree that nothing else holds (a scene change left it behind).
    // Placeholders stay, so a missing picture is still reported once, and so do pictures made from bytes,
    // which could not be loaded again.
    void removeUnused();
    // Forgets the placeholders of pictures whose file has arrived since (a page fetches its later groups while
    // the game runs), so the next ask reads the file; a sprite that holds a placeholder keeps it until it is
    // given its picture again.
    void filesArrived();

private:
    std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
};

}  // namespace eng
