// Image helpers: bounded decode from bytes, PNG save without alpha, and screen capture to a file.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;

namespace eng::image {

inline constexpr size_t kMaxEncodedBytes = 8u << 20;  // 8 MiB
inline constexpr int kMaxSide = 4096;

// Decodes PNG/JPEG bytes into an RGBA32 surface; null (and a log line) for bodies over 8 MiB, pictures over
// 4096 px on a side, or undecodable data.
SDL_Surface* decode(const std::vector<unsigned char>& bytes);

// A picture decoded away from the main thread (any thread may decode), waiting to become a texture; it owns
// its pixels until TextureCache::addDecodedImage takes them.
class DecodedImage {
public:
    // Decodes as decode() does; null when that gives null.
    static std::shared_ptr<DecodedImage> decodeBytes(const std::vector<unsigned char>& bytes);
    explicit DecodedImage(SDL_Surface* surface) : surface_(surface) {}
    ~DecodedImage();
    DecodedImage(const DecodedImage&) = delete;
    DecodedImage& operator=(const DecodedImage&) = delete;
    // Hands the pixels over (once); null afterwards.
    SDL_Surface* release();

private:
    SDL_Surface* surface_ = nullptr;
};

// RGBA pixels, row-major, top row first.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};
// Decodes like decode() into RGBA pixels; false (out empty) when decode() would give null.
bool decodePixels(const std::vector<unsigned char>& bytes, Pixels& out);
// Saves as an RGB PNG (alpha dropped). False on failure.
bool savePngWithoutAlpha(const Pixels& pixels, const std::string& path);

// Captures the rendered screen at the end of the current frame into `fileName` (relative names go into the
// writable directory). The completion receives success and the full path. Headless, this forces the frame
// to be drawn.
void captureScreen(std::function<void(bool succeeded, const std::string& fullPath)> done, const std::string& fileName);

}  // namespace eng::image
