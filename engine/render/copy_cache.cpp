// Copies of stretched and turned pictures, made by the renderer itself into textures of their own.
#include "engine/render/copy_cache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/log.h"

namespace eng {
namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
// Frames a copy is kept without being drawn (five seconds at 60 frames a second).
constexpr uint64_t kIdleFrames = 300;

// Widened before multiplying so that the product is not computed in int; a pixel of the copies'
// ARGB8888 format takes 4 bytes.
size_t bytesOf(int w, int h) { return static_cast<size_t>(w) * static_cast<size_t>(h) * 4; }

}  // namespace

size_t CopyCache::KeyHash::operator()(const Key& k) const {
    uint64_t h = k.upload * 0x9E3779B97F4A7C15ull;
    for (const int v : {k.src.x, k.src.y, k.src.w, k.src.h, k.w, k.h, k.turn})
        h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ull;
    // Folds the high bits into the low ones, which pick the bucket.
    return static_cast<size_t>(h ^ (h >> 29));
}

bool turnedRectangle(const SDL_FPoint corners[4], int& w, int& h, int& turn) {
    const float ex = corners[1].x - corners[0].x, ey = corners[1].y - corners[0].y;  // along the width
    const float ux = corners[3].x - corners[0].x, uy = corners[3].y - corners[0].y;  // up the height
    const float width = std::hypot(ex, ey), height = std::hypot(ux, uy);
    // Written as negations so that a NaN side is refused too.
    if (!(width > 0.0f) || !(height > 0.0f)) return false;
    // Up is a quarter turn anticlockwise of along (y grows down the screen) for a picture neither skewed nor
    // mirrored.
    const float cross = ex * uy - ey * ux;
    // The dot product over both lengths is the cosine of the corner's angle, so 0.02 lets it stray
    // about one degree from square. An upright picture has along (w, 0) and up (0, -h), a cross of
    // -w * h; mirroring flips that sign.
    if (std::abs(ex * ux + ey * uy) > 0.02f * width * height || cross >= 0.0f) return false;
    const int step = static_cast<int>(std::lround(std::atan2(ey, ex) / kTwoPi * CopyCache::kTurnSteps));
    // atan2 gives steps from -32 to 32 and % keeps the sign, so the second % brings them into 0 to
    // 63: a quarter turn anticlockwise is -16 and becomes 48.
    turn = ((step % CopyCache::kTurnSteps) + CopyCache::kTurnSteps) % CopyCache::kTurnSteps;
    w = std::max(1, static_cast<int>(std::lround(width)));
    h = std::max(1, static_cast<int>(std::lround(height)));
    return true;
}

// The pointer returned stays good while other copies are added, as the map does not move its
// elements, but ends when its entry is dropped, so it should not be kept across nextFrame(),
// dropUpload() or clear().
const CopyCache::Copy* CopyCache::get(const Key& key, SDL_Texture* source, SDL_Texture* restoreTarget) {
    auto it = copies_.find(key);
    if (it != copies_.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    Copy copy;
    const bool made = make(key, source, copy);
    // Before the null return, because make() may have switched the target and then failed.
    SDL_SetRenderTarget(sdl_, restoreTarget);
    if (!made) return nullptr;
    // Room is made before the new copy enters the map, so it cannot be chosen for eviction itself.
    // When everything else was drawn this frame nothing can go, and the total passes the budget
    // for a while.
    evictFor(bytesOf(copy.w, copy.h));
    copy.serial = ++serial_;
    copy.lastFrame = frame_;
    bytes_ += bytesOf(copy.w, copy.h);
    return &copies_.emplace(key, copy).first->second;
}

bool CopyCache::make(const Key& key, SDL_Texture* source, Copy& out) {
    int texW = 0, texH = 0;
    // The sizes are divisors for the texture coordinates below, so zero is refused.
    if (SDL_QueryTexture(source, nullptr, nullptr, &texW, &texH) != 0 || texW <= 0 || texH <= 0) return false;
    float c = 1.0f, s = 0.0f;
    if (key.turn < 0) {
        out.w = key.w;
        out.h = key.h;
    } else {
        const float angle = static_cast<float>(key.turn) * kTwoPi / static_cast<float>(kTurnSteps);
        c = std::cos(angle);
        s = std::sin(angle);
        // The box around the turned picture, a pixel of margin each side for the rasteriser's rounding.
        const float fw = static_cast<float>(key.w), fh = static_cast<float>(key.h);
        // A 36 x 10 picture at turn 8 (45 degrees) needs 0.707 * 46 = 32.5, so 33 + 2 = 35 pixels
        // each way.
        out.w = static_cast<int>(std::ceil(std::abs(c) * fw + std::abs(s) * fh)) + 2;
        out.h = static_cast<int>(std::ceil(std::abs(s) * fw + std::abs(c) * fh)) + 2;
    }
    out.texture = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, out.w, out.h);
    if (!out.texture) {
        log::error("Renderer", std::string("cannot make a copy of a picture: ") + SDL_GetError());
        return false;
    }
    SDL_SetRenderTarget(sdl_, out.texture);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 0);
    // A new target texture's contents are undefined, and the box's corners outside a turned
    // picture must stay transparent.
    SDL_RenderClear(sdl_);
    // The source keeps this blend mode and these modulations afterwards; its next draw has to set
    // its own.
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);  // the picture's own pixels, alpha and all
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    int done;
    if (key.turn < 0) {
        const SDL_Rect whole{0, 0, out.w, out.h};
        done = SDL_RenderCopy(sdl_, source, &key.src, &whole);
    } else {
        const float hw = static_cast<float>(key.w) / 2, hh = static_cast<float>(key.h) / 2;
        const float cx = static_cast<float>(out.w) / 2, cy = static_cast<float>(out.h) / 2;
        // SDL_RenderGeometry takes texture coordinates as fractions of the whole texture, unlike
        // the texel rectangle of SDL_RenderCopy.
        const float u0 = static_cast<float>(key.src.x) / static_cast<float>(texW);
        const float u1 = static_cast<float>(key.src.x + key.src.w) / static_cast<float>(texW);
        const float vTop = static_cast<float>(key.src.y) / static_cast<float>(texH);
        const float vBottom = static_cast<float>(key.src.y + key.src.h) / static_cast<float>(texH);
        // Bottom-left, bottom-right, top-right, top-left, as the renderer's quads go.
        const float x[4] = {-hw, hw, hw, -hw}, y[4] = {hh, hh, -hh, -hh};
        const SDL_FPoint tex[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
        SDL_Vertex v[4];
        // Turns each corner about the box's centre, clockwise since y grows down: at turn 16 (c =
        // 0, s = 1) the bottom-right corner (hw, hh) goes to (-hh, hw), the lower left.
        for (int i = 0; i < 4; ++i)
            v[i] = {{cx + x[i] * c - y[i] * s, cy + x[i] * s + y[i] * c}, {255, 255, 255, 255}, tex[i]};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        done = SDL_RenderGeometry(sdl_, source, v, 4, indices, 6);
    }
    if (done != 0) {
        log::error("Renderer", std::string("cannot draw a copy of a picture: ") + SDL_GetError());
        // Destroyed directly, not through drop(), because the copy is not yet in the map or
        // counted in bytes_.
        SDL_DestroyTexture(out.texture);
        out.texture = nullptr;
        return false;
    }
    return true;
}

void CopyCache::evictFor(size_t bytes) {
    if (bytes_ + bytes <= budget_) return;
    // Least recently drawn first, down to three quarters of the budget, so a cache at its limit does not sort
    // on every new copy.
    std::vector<std::pair<uint64_t, Key>> old;
    for (const auto& [key, copy] : copies_)
        if (copy.lastFrame < frame_) old.emplace_back(copy.lastFrame, key);
    std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [frame, key] : old) {
        // With the default budget of 2 MiB this stops at 1.5 MiB, new copy included, which leaves
        // room for eight more copies of 128 x 128 (64 KiB each) before the next sort.
        if (bytes_ + bytes <= budget_ / 4 * 3) break;
        drop(copies_.find(key));
    }
}

void CopyCache::drop(std::unordered_map<Key, Copy, KeyHash>::iterator it) {
    // The size is read before the erase destroys the entry; every removal of a single copy passes
    // here to keep bytes_ true.
    bytes_ -= bytesOf(it->second.w, it->second.h);
    SDL_DestroyTexture(it->second.texture);
    copies_.erase(it);
}

void CopyCache::dropUpload(uint64_t upload) {
    for (auto it = copies_.begin(); it != copies_.end();) {
        // Taken before drop(), which invalidates only the erased entry's iterator.
        auto next = std::next(it);
        if (it->first.upload == upload) drop(it);
        it = next;
    }
}

void CopyCache::nextFrame() {
    ++frame_;
    // The whole map is walked only every 64th frame, so an idle copy goes 301 to 364 frames after
    // its last draw: one last drawn in frame 10 is freed in frame 320.
    if (frame_ % 64 != 0) return;
    for (auto it = copies_.begin(); it != copies_.end();) {
        auto next = std::next(it);
        if (it->second.lastFrame + kIdleFrames < frame_) drop(it);
        it = next;
    }
}

// frame_ and serial_ run on, so copies made after a clear still get new serials.
void CopyCache::clear() {
    for (auto& [key, copy] : copies_) SDL_DestroyTexture(copy.texture);
    copies_.clear();
    bytes_ = 0;
}

}  // namespace eng
