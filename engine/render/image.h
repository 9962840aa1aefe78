// Image helpers: bounded decode from bytes, PNG save without alpha, and screen capture to a file.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct SDL_Surface;

namespace eng::image {

inline constexpr size_t kMaxEncodedBytes = 8u << 20;  // 8 MiB
inline constexpr int kMaxSide = 4096;
// A JPEG of more scans than this is refused: real encoders write about ten, and each empty scan of a large
// frame costs a pass over the whole picture.
inline constexpr int kMaxJpegScans = 100;

// How large a picture may be. The size is the one the format's own reader takes from the header (the one
// that then decodes the pixels), and a picture over it is refused before a pixel is decoded.
struct Limits {
    int maxWidth = kMaxSide;
    int maxHeight = kMaxSide;
};

// RGBA pixels, row-major, top row first.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Decodes PNG/JPEG bytes into an RGBA32 surface; null (and a log line) for bodies over 8 MiB, pictures over
// the limits, JPEGs of more than kMaxJpegScans scans, or undecodable data. In a page, PNG only.
SDL_Surface* decode(const std::vector<unsigned char>& bytes, const Limits& limits = {});

// A picture decoded away from the main thread (any thread may decode: the decode touches no SDL state),
// waiting to become a texture; it owns its pixels until TextureCache::addDecodedImage takes them.
class DecodedImage {
public:
    // Decodes as decode() does; null when that gives null.
    static std::shared_ptr<DecodedImage> decodeBytes(const std::vector<unsigned char>& bytes,
                                                     const Limits& limits = {});
    explicit DecodedImage(Pixels pixels) : pixels_(std::move(pixels)) {}
    ~DecodedImage();
    DecodedImage(const DecodedImage&) = delete;
    DecodedImage& operator=(const DecodedImage&) = delete;
    int width() const { return pixels_.width; }
    int height() const { return pixels_.height; }
    // Hands the pixels over as a surface (once, on the main thread); null afterwards or when out of memory.
    SDL_Surface* release();

private:
    Pixels pixels_;
};

// Decodes like decode() into RGBA pixels; false (out empty) when decode() would give null.
bool decodePixels(const std::vector<unsigned char>& bytes, Pixels& out, const Limits& limits = {});
// Saves as an RGB PNG (alpha dropped). False on failure.
bool savePngWithoutAlpha(const Pixels& pixels, const std::string& path);

// Captures the rendered screen at the end of the current frame into `fileName` (relative names go into the
// writable directory). The completion receives success and the full path. Headless, this forces the frame
// to be drawn.
void captureScreen(std::function<void(bool succeeded, const std::string& fullPath)> done, const std::string& fileName);

}  // namespace eng::image
