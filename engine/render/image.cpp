// Bounded image decode from bytes, PNG save without alpha, and the screen-capture request.
#include "engine/services/image.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/log.h"
#include "engine/base/quote.h"
#include "engine/render/capture_queue.h"
#include "engine/services/files.h"

namespace eng::image {
namespace {

constexpr const char* kTag = "Image";

enum class Format { Unknown, Png, Jpeg };

uint32_t be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint32_t be16(const unsigned char* p) { return (uint32_t{p[0]} << 8) | uint32_t{p[1]}; }

// The size a header declares, read before decoding so that a small body cannot make us allocate a huge
// picture. False when the header is missing or broken.
bool pngSize(const std::vector<unsigned char>& b, uint32_t& w, uint32_t& h) {
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 24 || std::memcmp(b.data(), kSig, 8) != 0 || std::memcmp(b.data() + 12, "IHDR", 4) != 0)
        return false;
    w = be32(b.data() + 16);
    h = be32(b.data() + 20);
    return true;
}

// Every chunk, up to and including IEND, lies wholly inside the bytes. The PNG reader is fed through a
// memory stream that does not fail a read past the end, and libpng then re-reads stale bytes as the next
// chunk, for ever: a picture cut short inside a chunk would hang the frame loop.
bool pngChunksComplete(const std::vector<unsigned char>& b) {
    size_t i = 8;
    while (i + 12 <= b.size()) {
        const uint64_t length = be32(b.data() + i);
        const uint64_t end = i + 12 + length;
        if (length > 0x7FFFFFFFu || end > b.size()) return false;
        if (std::memcmp(b.data() + i + 4, "IEND", 4) == 0) return true;
        i = static_cast<size_t>(end);
    }
    return false;
}

bool jpegSize(const std::vector<unsigned char>& b, uint32_t& w, uint32_t& h) {
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) return false;
        const unsigned char marker = b[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            i += 2;
            continue;
        }
        const uint32_t len = be16(b.data() + i + 2);
        if (len < 2) return false;
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (i + 9 > b.size()) return false;
            h = be16(b.data() + i + 5);
            w = be16(b.data() + i + 7);
            return true;
        }
        i += 2 + len;
    }
    return false;
}

Format sniff(const std::vector<unsigned char>& b) {
    if (b.size() >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return Format::Png;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Format::Jpeg;
    return Format::Unknown;
}

bool sideOk(uint32_t w, uint32_t h) {
    return w > 0 && h > 0 && w <= static_cast<uint32_t>(kMaxSide) && h <= static_cast<uint32_t>(kMaxSide);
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

SDL_Surface* decode(const std::vector<unsigned char>& bytes) {
    if (bytes.size() > kMaxEncodedBytes) {
        log::error(kTag, "refused a picture of " + std::to_string(bytes.size()) + " bytes (limit 8 MiB)");
        return nullptr;
    }
    const Format format = sniff(bytes);
    uint32_t w = 0, h = 0;
    const bool headerOk = format == Format::Png    ? pngSize(bytes, w, h) && pngChunksComplete(bytes)
                          : format == Format::Jpeg ? jpegSize(bytes, w, h)
                                                   : false;
    if (!headerOk) {
        log::error(kTag, "refused bytes that are not a readable PNG or JPEG picture");
        return nullptr;
    }
    if (!sideOk(w, h)) {
        log::error(kTag,
                   "refused a picture of " + std::to_string(w) + " x " + std::to_string(h) + " px (limit 4096 a side)");
        return nullptr;
    }
    // The format's own reader: SDL_image's typed loader takes the type only as a hint and hands bytes its
    // own sniffing claims for another format (an SVG, say, behind a JPEG start) to that format's reader.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* s = nullptr;
    if (rw) {
        s = format == Format::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
        SDL_RWclose(rw);
    }
    if (!s) {
        log::error(kTag, std::string("cannot decode picture: ") + IMG_GetError());
        return nullptr;
    }
    if (!sideOk(static_cast<uint32_t>(s->w), static_cast<uint32_t>(s->h))) {  // the header lied
        SDL_FreeSurface(s);
        log::error(kTag, "refused a picture larger than its header said");
        return nullptr;
    }
    if (s->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        s = rgba;
    }
    return s;
}

std::shared_ptr<DecodedImage> DecodedImage::decodeBytes(const std::vector<unsigned char>& bytes) {
    SDL_Surface* s = decode(bytes);
    return s ? std::make_shared<DecodedImage>(s) : nullptr;
}

DecodedImage::~DecodedImage() {
    if (surface_) SDL_FreeSurface(surface_);
}

SDL_Surface* DecodedImage::release() {
    SDL_Surface* s = surface_;
    surface_ = nullptr;
    return s;
}

bool decodePixels(const std::vector<unsigned char>& bytes, Pixels& out) {
    out = {};
    SDL_Surface* s = decode(bytes);
    if (!s) return false;
    out.width = s->w;
    out.height = s->h;
    out.rgba.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(
            out.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(s->w) * 4,
            static_cast<const unsigned char*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch),
            static_cast<size_t>(s->w) * 4);
    SDL_FreeSurface(s);
    return true;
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
