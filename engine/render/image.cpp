// Bounded image decode from bytes, PNG save without alpha, and the screen-capture request.
#include "engine/render/image.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/heap.h"
#include "engine/base/log.h"
#include "engine/base/quote.h"
#include "engine/render/capture_queue.h"
#include "engine/render/image_readers.h"
#include "engine/services/files.h"

namespace eng::image {
namespace {

constexpr const char* kTag = "Image";

enum class Format { Unknown, Png, Jpeg };

Format sniff(const std::vector<unsigned char>& b) {
    if (b.size() >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return Format::Png;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Format::Jpeg;
    return Format::Unknown;
}

// Decodes into pixels by the reader the bytes' header names; false, with a log line, for anything refused.
bool decodeToPixels(const std::vector<unsigned char>& bytes, const Limits& limits, Pixels& out) {
    out = {};
    if (bytes.size() > kMaxEncodedBytes) {
        log::error(kTag, "refused a picture of " + std::to_string(bytes.size()) + " bytes (limit 8 MiB)");
        return false;
    }
    const Format format = sniff(bytes);
    if (format == Format::Unknown) {
        log::error(kTag, "refused bytes that are not a PNG or JPEG picture");
        return false;
    }
    std::string why;
    const bool ok = format == Format::Png ? readers::readPng(bytes.data(), bytes.size(), limits, out, why)
                                          : readers::readJpeg(bytes.data(), bytes.size(), limits, out, why);
    if (!ok) {
        log::error(kTag, std::string("refused a ") + (format == Format::Png ? "PNG" : "JPEG") + " picture (at most " +
                             std::to_string(limits.maxWidth) + " x " + std::to_string(limits.maxHeight) +
                             " px): " + why);
        return false;
    }
    return true;
}

// A surface of its own holding a copy of the pixels (SDL's calls stay on the thread that makes textures).
SDL_Surface* surfaceOf(const Pixels& px) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, px.width, px.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        log::error(kTag, std::string("cannot make a picture's surface: ") + SDL_GetError());
        return nullptr;
    }
    const size_t rowBytes = static_cast<size_t>(px.width) * 4;
    for (int y = 0; y < px.height; ++y)
        std::memcpy(static_cast<unsigned char*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch,
                    px.rgba.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
    return s;
}

// Writes the PNG beside the target and renames it into place once every byte is on disk, so a full disk or
// a failed write never leaves a truncated picture under the target's name. Only a regular file is
// replaced: a directory or a device (like /dev/full) in the way is an error, never renamed over.
bool writeWhole(SDL_Surface* rgb, const std::string& path, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path);
    if (fs::is_symlink(target, ec)) target = fs::canonical(target, ec);  // write through the link
    const fs::file_status st = fs::status(target, ec);
    if (fs::exists(st) && !fs::is_regular_file(st)) {
        why = fs::is_directory(st) ? "it is a directory" : "it is not a regular file";
        return false;
    }
    static std::atomic<unsigned> counter{0};
    const std::string temp =
        target.string() + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
    FILE* fp = std::fopen(temp.c_str(), "wbx");
    if (!fp) {
        why = std::strerror(errno);
        return false;
    }
    SDL_RWops* rw = SDL_RWFromFP(fp, SDL_FALSE);
    bool ok = rw && IMG_SavePNG_RW(rgb, rw, 0) == 0;
    if (!ok) why = IMG_GetError();
    if (rw) SDL_RWclose(rw);  // leaves the FILE open: its errors are checked below
    if (ok && (std::fflush(fp) != 0 || std::ferror(fp) || fsync(fileno(fp)) != 0)) {
        ok = false;
        why = std::strerror(errno);
    }
    if (std::fclose(fp) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (ok) {
        fs::rename(temp, target, ec);
        if (ec) {
            ok = false;
            why = ec.message();
        }
    }
    if (!ok) fs::remove(temp, ec);
    return ok;
}

}  // namespace

SDL_Surface* decode(const std::vector<unsigned char>& bytes, const Limits& limits) {
    Pixels px;
    if (!decodeToPixels(bytes, limits, px)) return nullptr;
    SDL_Surface* s = surfaceOf(px);
    const size_t size = px.rgba.size();
    px = {};
    heap::giveBackAfter(size);
    return s;
}

std::shared_ptr<DecodedImage> DecodedImage::decodeBytes(const std::vector<unsigned char>& bytes, const Limits& limits) {
    Pixels px;
    if (!decodeToPixels(bytes, limits, px)) return nullptr;
    heap::giveBackAfter(px.rgba.size());  // what the decoder's own buffers took
    return std::make_shared<DecodedImage>(std::move(px));
}

DecodedImage::~DecodedImage() {
    const size_t size = pixels_.rgba.size();
    pixels_ = {};
    heap::giveBackAfter(size);
}

SDL_Surface* DecodedImage::release() {
    if (pixels_.rgba.empty()) return nullptr;
    SDL_Surface* s = surfaceOf(pixels_);
    const size_t size = pixels_.rgba.size();
    pixels_ = {};
    heap::giveBackAfter(size);
    return s;
}

bool decodePixels(const std::vector<unsigned char>& bytes, Pixels& out, const Limits& limits) {
    return decodeToPixels(bytes, limits, out);
}

bool savePngWithoutAlpha(const Pixels& pixels, const std::string& path) {
    const size_t expected = static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height) * 4;
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.rgba.size() != expected) {
        log::error(kTag, "cannot save \"" + path + "\": empty or inconsistent pixels");
        return false;
    }
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, pixels.width, pixels.height, 24, SDL_PIXELFORMAT_RGB24);
    if (!rgb) {
        log::error(kTag, std::string("cannot save \"") + path + "\": " + SDL_GetError());
        return false;
    }
    for (int y = 0; y < pixels.height; ++y) {
        const uint8_t* src = pixels.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(pixels.width) * 4;
        auto* dst = static_cast<uint8_t*>(rgb->pixels) + static_cast<ptrdiff_t>(y) * rgb->pitch;
        for (int x = 0; x < pixels.width; ++x) {
            dst[3 * x] = src[4 * x];
            dst[3 * x + 1] = src[4 * x + 1];
            dst[3 * x + 2] = src[4 * x + 2];
        }
    }
    std::string why;
    const bool ok = writeWhole(rgb, path, why);
    SDL_FreeSurface(rgb);
    if (!ok) log::error(kTag, "cannot save " + quoted(path) + ": " + why);
    return ok;
}

void captureScreen(std::function<void(bool succeeded, const std::string& fullPath)> done, const std::string& fileName) {
    const bool absolute = std::filesystem::path(fileName).is_absolute();
    capture::request(absolute ? fileName : files::writableDir() + fileName, std::move(done));
}

}  // namespace eng::image
