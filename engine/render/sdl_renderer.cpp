// SDL renderer: textured quads with their full affine transform, opacity and tint, opaque ones unblended.
#include "engine/render/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL.h>

#include "engine/base/log.h"
#include "engine/render/texture.h"

namespace eng {

struct SdlRenderer::Upload {
    SDL_Texture* sdlTexture;
    SdlRenderer* owner;
    Texture* texture;
    float scaleX = 1.0f, scaleY = 1.0f;  // uploaded texels per picture pixel
    uint64_t serial = 0;                 // never reused: a draw from a new upload is another draw
};

namespace {

// A ready copy's serial is kept apart from the uploads' so a draw of one never equals a draw of the other.
constexpr uint64_t kCopySerial = 1ull << 63;

// A page's software fallback stretches nearly every picture (a phone's screen is two or three times denser than
// the pictures), and nearest pixels there stair-step outlines and digits that WebGL draws smooth. Smooth, but not
// on the frame: SDL's linear stretch of a blended picture goes through two temporary copies per draw (twice the
// frame's cost), so a picture with alpha is enlarged smoothly once, at upload, and then copied at whole pixels
// (cheaper than the nearest stretch it replaces). An opaque one (a backdrop) keeps its nearest stretch on the
// frame: a smooth one there costs more than the rest of the frame, an enlarged copy a backdrop's worth of heap,
// and its soft shapes show no steps. A desktop window keeps nearest pixels throughout.
#if defined(__EMSCRIPTEN__)
constexpr bool kSmoothEnlargeInSoftware = true;
constexpr bool kEnlarge = false;  // a page's memory is its heap: it keeps stretching on the frame instead
// Nor does a shrink as a picture decodes lower a page's heap, which keeps its peak; it would only slow the
// first frame's decode.
constexpr bool kShrinkAsDecoded = false;
#else
constexpr bool kSmoothEnlargeInSoftware = false;
constexpr bool kEnlarge = true;
constexpr bool kShrinkAsDecoded = true;
#endif

// The picture at `scale` of its pixels, in its own format: smooth for opaque pictures, nearest pixels where there is
// alpha (smoothing straight alpha would darken the edges, as a GPU's sampling does) unless `smoothAlpha`. A picture
// is also enlarged for a screen denser than it (a backdrop, a panel), once here rather than stretched on every
// frame: on the desktop any picture, one with alpha by the nearest pixels as the frame's stretch would pick them;
// in a page only one with alpha, smoothly. Null when it needs neither or that fails.
SDL_Surface* shrunk(SDL_Surface* native, float scale, bool opaque, bool smoothAlpha) {
    const bool enlarge = (kEnlarge || (!opaque && smoothAlpha)) && scale > 1.05f && scale <= 2.0f;
    if (!(scale < 0.95f) && !enlarge) return nullptr;
    const int w = std::max(1, static_cast<int>(std::ceil(static_cast<float>(native->w) * scale)));
    const int h = std::max(1, static_cast<int>(std::ceil(static_cast<float>(native->h) * scale)));
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, native->format->format);
    if (!small) return nullptr;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(native, &mode);
    SDL_SetSurfaceBlendMode(native, SDL_BLENDMODE_NONE);
    const int done = opaque || (enlarge && smoothAlpha) ? SDL_SoftStretchLinear(native, nullptr, small, nullptr)
                                                        : SDL_BlitScaled(native, nullptr, small, nullptr);
    SDL_SetSurfaceBlendMode(native, mode);
    if (done != 0) {
        SDL_FreeSurface(small);
        return nullptr;
    }
    return small;
}

}  // namespace

// The smaller of the two ratios makes the whole frame fit. A 540 × 960 frame in a 1280 × 720
// output: min(2.37, 0.75) = 0.75, so the box is 405 × 720 at x = (1280 - 405) / 2 = 437, y = 0.
Letterbox fitLetterbox(int outputW, int outputH, int frameW, int frameH) {
    Letterbox box;
    // The box returned here has zero width and height, which outputToFrame rejects, so no point
    // maps into a frame without a size.
    if (outputW <= 0 || outputH <= 0 || frameW <= 0 || frameH <= 0) return box;
    box.scale = std::min(static_cast<float>(outputW) / static_cast<float>(frameW),
                         static_cast<float>(outputH) / static_cast<float>(frameH));
    box.w = std::max(1, static_cast<int>(std::lround(static_cast<float>(frameW) * box.scale)));
    box.h = std::max(1, static_cast<int>(std::lround(static_cast<float>(frameH) * box.scale)));
    box.x = (outputW - box.w) / 2;
    box.y = (outputH - box.h) / 2;
    return box;
}

// The inverse of the letterbox, both sides measured from the top-left. With x = 437 and scale
// 0.75, output x 737 is 300 into the box and gives frame x 400. On false, fx and fy are left as
// they were.
bool outputToFrame(const Letterbox& box, float ox, float oy, float& fx, float& fy) {
    if (box.w <= 0 || box.h <= 0 || box.scale <= 0.0f) return false;
    const float lx = ox - static_cast<float>(box.x);
    const float ly = oy - static_cast<float>(box.y);
    // Both edges count as inside, so a point on the far edge yields the full frame width or
    // height, one past the last pixel index.
    if (lx < 0.0f || ly < 0.0f || lx > static_cast<float>(box.w) || ly > static_cast<float>(box.h)) return false;
    fx = lx / box.scale;
    fy = ly / box.scale;
    return true;
}

SdlRenderer::SdlRenderer(SDL_Renderer* sdl, int width, int height, bool useTargetTexture)
    : sdl_(sdl), width_(width), height_(height) {
    SDL_RendererInfo info;
    smooth_ = SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
#if defined(__EMSCRIPTEN__)
    // A page keeps its frame texture and letterbox: the straight path is measured on the desktop only.
    const bool straight = false;
#else
    const bool straight = true;
#endif
    if (useTargetTexture && !smooth_ && straight) {
        // Software on a window: straight into the window's own surface (no frame texture to convert and copy
        // every frame), drawn and shown only where the frame changed. A GPU draws the whole frame for less.
        window_ = SDL_RenderGetWindow(sdl_);
        damageLimited_ = true;
        if (window_) SDL_AddEventWatch(&SdlRenderer::watchWindow, this);
    } else if (useTargetTexture) {
        ok_ = makeTarget();
    }
    setCopyCache(!smooth_);
}

void SdlRenderer::setCopyCache(bool on) {
    if (on && !copies_) copies_ = std::make_unique<CopyCache>(sdl_);
    if (!on) copies_.reset();
    fullRedraw_ = true;
    sizeCopies();
}

void SdlRenderer::sizeCopies() {
    if (!copies_) return;
    // Pictures up to a quarter of the screen's shorter side (a board's pieces, a cat's parts, confetti), and
    // one frame's bytes of them: a board's idle poses take a fraction of it, a level's confetti in flight most
    // of the rest.
    copies_->setLimits(std::max(64, std::min(width_, height_) / 4),
                       static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
}

int SdlRenderer::watchWindow(void* self, SDL_Event* e) {
    auto* r = static_cast<SdlRenderer*>(self);
    if (e->type != SDL_WINDOWEVENT || e->window.windowID != SDL_GetWindowID(r->window_)) return 0;
    switch (e->window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:  // a new surface: nothing of the old frame is on it
            r->fullRedraw_ = true;
            r->presentWhole_ = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            r->presentWhole_ = true;
            break;
        default:
            break;
    }
    return 0;
}

bool SdlRenderer::makeTarget() {
    target_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
    if (!target_) {
        log::error("Renderer", std::string("cannot make the frame texture: ") + SDL_GetError());
        return false;
    }
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);  // the frame is opaque: shown by a copy, not a blend
    return true;
}

bool SdlRenderer::resizeFrame(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    fullRedraw_ = true;
    previous_.clear();
    if (copies_) copies_->clear();
    sizeCopies();
    if (shrinkToFrame_) dropUploads();
    if (!target_) return true;
    SDL_SetRenderTarget(sdl_, nullptr);
    SDL_DestroyTexture(target_);
    ok_ = makeTarget();
    return ok_;
}

SdlRenderer::~SdlRenderer() {
    if (window_) SDL_DelEventWatch(&SdlRenderer::watchWindow, this);
    copies_.reset();
    dropUploads();
    if (target_) SDL_DestroyTexture(target_);
}

void SdlRenderer::dropUploads() {
    if (copies_) copies_->clear();
    for (Upload* u : uploads_) {
        SDL_DestroyTexture(u->sdlTexture);
        u->texture->backendHandle = nullptr;
        u->texture->releaseBackendHandle = nullptr;
        delete u;
    }
    uploads_.clear();
}

void SdlRenderer::releaseUpload(void* handle) {
    auto* u = static_cast<Upload*>(handle);
    u->owner->uploads_.erase(u);
    if (u->owner->copies_) u->owner->copies_->dropUpload(u->serial);
    SDL_DestroyTexture(u->sdlTexture);
    delete u;
}

// A texture of the picture in ARGB8888, the frame's format. In software the pixels are converted straight into
// the texture's own (a streaming texture there is a plain surface); a GPU renderer converts a copy first, as a
// streaming texture would keep a second copy of its pixels in memory.
SDL_Texture* SdlRenderer::upload(SDL_Surface* picture) {
    if (smooth_) {
        SDL_Surface* native = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_Texture* t = native ? SDL_CreateTextureFromSurface(sdl_, native) : nullptr;
        if (native) SDL_FreeSurface(native);
        return t;
    }
    SDL_Texture* t =
        SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, picture->w, picture->h);
    void* pixels = nullptr;
    int pitch = 0;
    if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
        if (t) SDL_DestroyTexture(t);
        return nullptr;
    }
    const int converted = SDL_ConvertPixels(picture->w, picture->h, picture->format->format, picture->pixels,
                                            picture->pitch, SDL_PIXELFORMAT_ARGB8888, pixels, pitch);
    SDL_UnlockTexture(t);
    if (converted != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

// Uploads on first draw, so that pictures and labels exist (and measure) without any renderer.
SdlRenderer::Upload* SdlRenderer::handleFor(Texture& texture) {
    if (texture.backendHandle) {
        auto* u = static_cast<Upload*>(texture.backendHandle);
        if (u->owner == this) return u;
        texture.releaseBackendHandle(texture.backendHandle);  // left by another renderer
        texture.backendHandle = nullptr;
    }
    // Shrunk first, then put in the target's own format (so the software blitters need no conversion per
    // pixel): no second copy of a big picture at its full size. An opaque picture that is not kept decoded is
    // shrunk as it decodes, never held whole.
    const float framePerPixel = shrinkToFrame_ && texture.pixelWidth() > 0
                                    ? ppu_ * texture.contentSize().width / static_cast<float>(texture.pixelWidth())
                                    : 1.0f;
    SDL_Surface* small = nullptr;
    if (kShrinkAsDecoded && shrinkToFrame_ && !keepDecoded_ && !texture.surface() && framePerPixel < 0.95f)
        small = texture.decodeShrunk(framePerPixel);
    if (!small) {
        if (!texture.surface() && !texture.reloadPixels()) return nullptr;
        if (shrinkToFrame_)
            small = shrunk(texture.surface(), framePerPixel, texture.isOpaque(), kSmoothEnlargeInSoftware && !smooth_);
    }
    SDL_Surface* from = small ? small : texture.surface();
    SDL_Texture* t = upload(from);
    const int uploadedW = from->w, uploadedH = from->h;
    if (small) SDL_FreeSurface(small);
    if (!t) {
        log::error("Renderer", "cannot upload \"" + texture.path() + "\": " + SDL_GetError());
        return nullptr;
    }
    // Smooth scaling where the GPU does it for free; the software renderer samples the nearest pixel.
    SDL_SetTextureScaleMode(t, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    auto* u = new Upload{t, this, &texture};
    u->serial = ++uploadSerial_;
    u->scaleX = static_cast<float>(uploadedW) / static_cast<float>(texture.pixelWidth());
    u->scaleY = static_cast<float>(uploadedH) / static_cast<float>(texture.pixelHeight());
    uploads_.insert(u);
    texture.backendHandle = u;
    texture.releaseBackendHandle = &SdlRenderer::releaseUpload;
    if (!keepDecoded_) texture.releasePixels();
    return u;
}

void SdlRenderer::beginFrame(float pixelsPerUnit, Rect picture) {
    const bool whole = picture.size.width <= 0.0f || picture.size.height <= 0.0f;
    const Rect place = whole ? Rect(0, 0, static_cast<float>(width_), static_cast<float>(height_)) : picture;
    if (pixelsPerUnit != ppu_ || !(place.origin == picture_.origin) || !(place.size == picture_.size))
        fullRedraw_ = true;  // every draw lands elsewhere
    ppu_ = pixelsPerUnit;
    picture_ = place;
    drawCalls_ = 0;
    frameOpen_ = true;
    if (copies_) copies_->nextFrame();
    ops_.clear();
    if (target_) SDL_SetRenderTarget(sdl_, target_);
    // The clear waits for the first draw: an opaque picture covering the whole frame makes it needless.
    clearPending_ = true;
    clip_ = whole ? SDL_Rect{0, 0, width_, height_}
                  : SDL_Rect{static_cast<int>(picture_.minX()), static_cast<int>(picture_.minY()),
                             static_cast<int>(picture_.size.width), static_cast<int>(picture_.size.height)};
    clipWhole_ = whole;
    SDL_RenderSetClipRect(sdl_, whole ? nullptr : &clip_);
}

void SdlRenderer::clearUnless(const SDL_Rect* opaqueCover) {
    if (!clearPending_) return;
    clearPending_ = false;
    if (opaqueCover) {
        SDL_Rect drawn;
        if (SDL_IntersectRect(opaqueCover, &clip_, &drawn) && drawn.x <= 0 && drawn.y <= 0 &&
            drawn.x + drawn.w >= width_ && drawn.y + drawn.h >= height_)
            return;
    }
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    SDL_RenderClear(sdl_);  // the whole frame, bars included: the clear ignores the clip
}

namespace {

struct Quad {
    SDL_Vertex v[4];
};

// Node space (design units, y up) → frame pixels (y down) in the picture's place. Corners go bottom-left,
// bottom-right, top-right, top-left. False when the whole quad lies outside the picture.
bool placeQuad(Quad& q, const Affine& toWorld, Rect r, float ppu, const Rect& picture) {
    const Vec2 corners[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = toWorld.apply(corners[i]);
        const float px = picture.minX() + p.x * ppu;
        // The y axis flips here. In a 540 × 960 picture at (0, 0) with 1.5 pixels per unit, world
        // point (100, 200) lands at x = 150, y = 960 - 300 = 660.
        const float py = picture.maxY() - p.y * ppu;
        q.v[i].position = {px, py};
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    // Tests the bounding box, so a turned quad can pass with no part in view; the clip deals with
    // that. A quad that merely touches an edge is rejected.
    return maxX > picture.minX() && maxY > picture.minY() && minX < picture.maxX() && minY < picture.maxY();
}

// Two triangles sharing the diagonal from bottom-left to top-right, in placeQuad's corner order.
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// No rotation, skew or mirror: the quad is an upright rectangle on screen.
bool isUpright(const Affine& t) { return t.b == 0.0f && t.c == 0.0f && t.a > 0.0f && t.d > 0.0f; }

// Clamped before the cast, so values outside 0 to 1 cannot wrap round: 0.5 gives 128, 1.2 gives
// 255.
uint8_t toByte(float unit) { return static_cast<uint8_t>(std::lround(std::clamp(unit, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

void SdlRenderer::drawTexture(Texture& texture, const Affine& toWorld, Size size, Rect uv, Color3B tint,
                              float opacity) {
    const uint8_t alpha = toByte(opacity);
    if (alpha == 0 || size.width <= 0.0f || size.height <= 0.0f) return;
    Quad q;
    if (!placeQuad(q, toWorld, Rect(0, 0, size.width, size.height), ppu_, picture_)) return;
    Upload* upload = handleFor(texture);
    if (!upload) return;
    Op op;
    std::memset(&op, 0, sizeof op);  // compared whole, padding included
    op.texture = upload->sdlTexture;
    op.serial = upload->serial;
    op.color = {tint.r, tint.g, tint.b, alpha};
    // The software renderer is fill-rate bound: an opaque, untinted picture is copied without blending.
    op.opaque = texture.isOpaque() && alpha == 255 && tint == colors::kWhite;
    op.blend = op.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    ++drawCalls_;
    if (isUpright(toWorld)) {
        // Unturned and unflipped: a plain copy, several times faster in software than the triangle path.
        const float sx = upload->scaleX, sy = upload->scaleY;
        op.src = {static_cast<int>(std::lround(uv.minX() * sx)), static_cast<int>(std::lround(uv.minY() * sy)),
                  static_cast<int>(std::lround(uv.size.width * sx)),
                  static_cast<int>(std::lround(uv.size.height * sy))};
        const SDL_FRect dst{q.v[0].position.x, q.v[2].position.y, q.v[2].position.x - q.v[0].position.x,
                            q.v[0].position.y - q.v[2].position.y};
        // A picture drawn within a pixel of its uploaded size is copied pixel for pixel at whole pixels: the
        // software renderer stretches any other size, a fraction of a pixel included, on its
        // slow scaled path.
        if (std::abs(dst.w - static_cast<float>(op.src.w)) <= 1.0f &&
            std::abs(dst.h - static_cast<float>(op.src.h)) <= 1.0f) {
            op.kind = Op::Copy;
            // Placed as the software renderer places any float rectangle (truncated), so a picture lands
            // where a stretched draw of it would, on a screen that shrinks pictures or one that does not.
            op.dst = {static_cast<int>(dst.x), static_cast<int>(dst.y), op.src.w, op.src.h};
        } else {
            op.kind = Op::Stretch;
            op.fdst = dst;
            // Placed and sized as the software renderer truncates a float rectangle.
            if (copies_) useCopy(op, *upload, static_cast<int>(dst.w), static_cast<int>(dst.h), -1);
        }
    } else {
        op.kind = Op::Geometry;
        const float pw = static_cast<float>(texture.pixelWidth());
        const float ph = static_cast<float>(texture.pixelHeight());
        const float u0 = uv.minX() / pw, u1 = uv.maxX() / pw;
        const float vTop = uv.minY() / ph, vBottom = uv.maxY() / ph;
        const SDL_FPoint tex[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
        for (int i = 0; i < 4; ++i) op.v[i] = {q.v[i].position, op.color, tex[i]};
        int w = 0, h = 0, turn = 0;
        const SDL_FPoint corners[4] = {q.v[0].position, q.v[1].position, q.v[2].position, q.v[3].position};
        if (copies_ && turnedRectangle(corners, w, h, turn)) {
            const float sx = upload->scaleX, sy = upload->scaleY;
            op.src = {static_cast<int>(std::lround(uv.minX() * sx)), static_cast<int>(std::lround(uv.minY() * sy)),
                      static_cast<int>(std::lround(uv.size.width * sx)),
                      static_cast<int>(std::lround(uv.size.height * sy))};
            useCopy(op, *upload, w, h, turn);
            if (op.kind == Op::Geometry) op.src = {};
        }
    }
    submit(op);
}

void SdlRenderer::useCopy(Op& op, Upload& upload, int w, int h, int turn) {
    if (w <= 0 || h <= 0) return;
    // A turned picture magnified past the copies' size (a stamp spinning in from ten times its size) is turned
    // at its own size and stretched: the stretch's nearest pixels are as blocky as the rasteriser's, at a
    // fraction of its cost. Only when magnified alike both ways, so the stretch along the screen's axes is the
    // one along its own.
    float magnify = 0.0f;
    const int maxSide = copies_->maxSide();
    if (w > maxSide || h > maxSide) {
        if (turn < 0 || op.src.w <= 0 || op.src.h <= 0 || op.src.w > maxSide || op.src.h > maxSide) return;
        const float fx = static_cast<float>(w) / static_cast<float>(op.src.w);
        const float fy = static_cast<float>(h) / static_cast<float>(op.src.h);
        if (fx < 1.5f || std::abs(fx - fy) > 0.02f * fx) return;
        magnify = (fx + fy) / 2;
        w = op.src.w;
        h = op.src.h;
    }
    const uint64_t before = copies_->made();
    const CopyCache::Copy* copy = copies_->get({upload.serial, op.src, w, h, turn}, upload.sdlTexture, target_);
    if (copies_->made() != before || !copy) SDL_RenderSetClipRect(sdl_, clipWhole_ ? nullptr : &clip_);
    if (!copy) return;
    if (magnify > 0.0f) {
        const float cx = (op.v[0].position.x + op.v[2].position.x) / 2;
        const float cy = (op.v[0].position.y + op.v[2].position.y) / 2;
        const float dw = static_cast<float>(copy->w) * magnify, dh = static_cast<float>(copy->h) * magnify;
        op.kind = Op::Stretch;
        op.opaque = false;
        op.blend = SDL_BLENDMODE_BLEND;
        std::memset(op.v, 0, sizeof op.v);
        op.texture = copy->texture;
        op.serial = kCopySerial | copy->serial;
        op.src = {0, 0, copy->w, copy->h};
        op.fdst = {cx - dw / 2, cy - dh / 2, dw, dh};
        return;
    }
    SDL_Rect dst;
    if (turn < 0) {
        dst = {static_cast<int>(op.fdst.x), static_cast<int>(op.fdst.y), w, h};
    } else {
        // Centred where the quad's centre falls, to the nearest whole pixel; the copy's corners are clear.
        const float cx = (op.v[0].position.x + op.v[2].position.x) / 2;
        const float cy = (op.v[0].position.y + op.v[2].position.y) / 2;
        dst = {static_cast<int>(std::lround(cx - static_cast<float>(copy->w) / 2)),
               static_cast<int>(std::lround(cy - static_cast<float>(copy->h) / 2)), copy->w, copy->h};
        op.opaque = false;
        op.blend = SDL_BLENDMODE_BLEND;
        std::memset(op.v, 0, sizeof op.v);
    }
    op.kind = Op::Copy;
    op.texture = copy->texture;
    op.serial = kCopySerial | copy->serial;
    op.src = {0, 0, copy->w, copy->h};
    op.dst = dst;
    op.fdst = {};
}

void SdlRenderer::fillRect(const Affine& toWorld, Rect rect, Color4B color) {
    if (color.a == 0) return;
    Quad q;
    if (!placeQuad(q, toWorld, rect, ppu_, picture_)) return;
    Op op;
    std::memset(&op, 0, sizeof op);
    op.color = {color.r, color.g, color.b, color.a};
    op.opaque = color.a == 255;
    op.blend = op.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    ++drawCalls_;
    if (isUpright(toWorld)) {  // full-screen fades and masks: a rectangle fill
        op.kind = Op::Fill;
        op.fdst = {q.v[0].position.x, q.v[2].position.y, q.v[2].position.x - q.v[0].position.x,
                   q.v[0].position.y - q.v[2].position.y};
    } else {
        op.kind = Op::FillGeometry;
        for (int i = 0; i < 4; ++i) op.v[i] = {q.v[i].position, op.color, {0, 0}};
    }
    submit(op);
}

namespace {

SDL_Rect outward(float minX, float minY, float maxX, float maxY) {
    // A pixel of margin: the renderers round float edges their own ways.
    const int x0 = static_cast<int>(std::floor(minX)) - 1, y0 = static_cast<int>(std::floor(minY)) - 1;
    const int x1 = static_cast<int>(std::ceil(maxX)) + 1, y1 = static_cast<int>(std::ceil(maxY)) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void SdlRenderer::submit(Op& op) {
    switch (op.kind) {
        case Op::Copy:
            op.bounds = op.dst;
            break;
        case Op::Stretch:
        case Op::Fill:
            if (!smooth_) {
                // The software renderer truncates a float rectangle to whole pixels (a fill to at least one):
                // done here, the draw is compared by the pixels it covers, and its bounds are exact.
                const int minimum = op.kind == Op::Fill ? 1 : 0;
                op.dst = {static_cast<int>(op.fdst.x), static_cast<int>(op.fdst.y),
                          std::max(static_cast<int>(op.fdst.w), minimum),
                          std::max(static_cast<int>(op.fdst.h), minimum)};
                op.fdst = {};
                op.whole = true;
                op.bounds = op.dst;
                break;
            }
            op.bounds = outward(op.fdst.x, op.fdst.y, op.fdst.x + op.fdst.w, op.fdst.y + op.fdst.h);
            break;
        case Op::Geometry:
        case Op::FillGeometry: {
            float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
            for (const SDL_Vertex& v : op.v) {
                minX = std::min(minX, v.position.x);
                maxX = std::max(maxX, v.position.x);
                minY = std::min(minY, v.position.y);
                maxY = std::max(maxY, v.position.y);
            }
            op.bounds = outward(minX, minY, maxX, maxY);
            break;
        }
    }
    if (!SDL_IntersectRect(&op.bounds, &clip_, &op.bounds)) return;
    if (damageLimited_) {
        ops_.push_back(op);
        return;
    }
    // Drawn at once: the frame's clear is owed unless this opaque copy or fill covers the whole frame.
    const bool covers = op.opaque && (op.kind == Op::Copy || (op.kind == Op::Fill && op.whole));
    clearUnless(covers ? &op.dst : nullptr);
    run(op);
}

void SdlRenderer::run(const Op& op) {
    switch (op.kind) {
        case Op::Copy:
        case Op::Stretch:
            SDL_SetTextureBlendMode(op.texture, op.blend);
            SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
            SDL_SetTextureAlphaMod(op.texture, op.color.a);
            if (op.kind == Op::Copy || op.whole) {
                SDL_RenderCopy(sdl_, op.texture, &op.src, &op.dst);
            } else {
                SDL_RenderCopyF(sdl_, op.texture, &op.src, &op.fdst);
            }
            break;
        case Op::Geometry:
            SDL_SetTextureBlendMode(op.texture, op.blend);
            SDL_SetTextureColorMod(op.texture, 255, 255, 255);  // the vertices carry tint and opacity
            SDL_SetTextureAlphaMod(op.texture, 255);
            SDL_RenderGeometry(sdl_, op.texture, op.v, 4, kQuadIndices, 6);
            break;
        case Op::Fill:
            SDL_SetRenderDrawBlendMode(sdl_, op.blend);
            SDL_SetRenderDrawColor(sdl_, op.color.r, op.color.g, op.color.b, op.color.a);
            if (op.whole) {
                SDL_RenderFillRect(sdl_, &op.dst);
            } else {
                SDL_RenderFillRectF(sdl_, &op.fdst);
            }
            break;
        case Op::FillGeometry:
            SDL_SetRenderDrawBlendMode(sdl_, op.blend);
            SDL_RenderGeometry(sdl_, nullptr, op.v, 4, kQuadIndices, 6);
            break;
    }
}

namespace {

bool sameOp(const SdlRenderer::Op& a, const SdlRenderer::Op& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool overlaps(const SDL_Rect& a, const SDL_Rect& b) { return SDL_HasIntersection(&a, &b) == SDL_TRUE; }

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// Unites overlapping boxes until none overlap.
void mergeOverlapping(std::vector<SDL_Rect>& boxes) {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < boxes.size() && !merged; ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                if (overlaps(boxes[i], boxes[j])) {
                    SDL_UnionRect(&boxes[i], &boxes[j], &boxes[i]);
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
    }
}

// How far ahead the walk over two frames' draw lists looks for a draw they share again.
constexpr size_t kLookAhead = 64;

}  // namespace

std::vector<SDL_Rect> SdlRenderer::damage() const {
    if (fullRedraw_) return {clip_};
    // The pixels of a draw that is in one frame's list and not matched in order in the other's have changed;
    // where every draw covering a pixel is matched, in the same order, the pixel is what it was.
    std::vector<SDL_Rect> boxes;
    size_t i = 0, j = 0;
    const size_t n = previous_.size(), m = ops_.size();
    while (i < n || j < m) {
        if (i < n && j < m && sameOp(previous_[i], ops_[j])) {
            ++i;
            ++j;
            continue;
        }
        // One side gained or lost a few draws: skip them if the other resumes within the look-ahead.
        size_t skipOld = 0, skipNew = 0;
        bool found = false;
        for (size_t k = 1; k <= kLookAhead && !found; ++k) {
            if (j < m && i + k < n && sameOp(previous_[i + k], ops_[j])) {
                skipOld = k;
                found = true;
            } else if (i < n && j + k < m && sameOp(previous_[i], ops_[j + k])) {
                skipNew = k;
                found = true;
            }
        }
        if (!found) {  // changed in place
            skipOld = i < n ? 1 : 0;
            skipNew = j < m ? 1 : 0;
        }
        for (size_t k = 0; k < skipOld; ++k) boxes.push_back(previous_[i + k].bounds);
        for (size_t k = 0; k < skipNew; ++k) boxes.push_back(ops_[j + k].bounds);
        i += skipOld;
        j += skipNew;
    }
    mergeOverlapping(boxes);
    // A stretched copy cut by a box would sample its picture other than drawn whole (the scaled blitter
    // rounds from the clipped edge): a box takes in every stretch it touches.
    for (bool grown = true; grown;) {
        grown = false;
        for (const Op& op : ops_) {
            if (op.kind != Op::Stretch) continue;
            for (SDL_Rect& box : boxes)
                if (overlaps(box, op.bounds) && !contains(box, op.bounds)) {
                    SDL_UnionRect(&box, &op.bounds, &box);
                    grown = true;
                }
        }
        if (grown) mergeOverlapping(boxes);
    }
    return boxes;
}

void SdlRenderer::finishFrame() {
    if (!frameOpen_) return;
    frameOpen_ = false;
    if (!damageLimited_) {
        clearUnless(nullptr);  // a frame with nothing drawn is black
        return;
    }
    clearPending_ = false;
    damage_ = damage();
    const bool whole = fullRedraw_;
    fullRedraw_ = false;
    if (whole) {
        SDL_RenderSetClipRect(sdl_, nullptr);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderClear(sdl_);  // the bars too, and so every box below
    }
    for (const SDL_Rect& box : damage_) {
        SDL_RenderSetClipRect(sdl_, &box);
        if (!whole) {
            // The draws of the box before may have left their own colour and blend set.
            SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
            SDL_RenderFillRect(sdl_, &box);
        }
        for (const Op& op : ops_)
            if (overlaps(op.bounds, box)) run(op);
    }
    SDL_RenderSetClipRect(sdl_, nullptr);
    previous_.swap(ops_);
    ops_.clear();
}

void SdlRenderer::endFrame() { finishFrame(); }

bool SdlRenderer::readPixels(image::Pixels& out) {
    finishFrame();
    out.width = width_;
    out.height = height_;
    out.rgba.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
    if (target_) SDL_SetRenderTarget(sdl_, target_);
    if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), width_ * 4) != 0) {
        log::error("Renderer", std::string("cannot read the frame: ") + SDL_GetError());
        return false;
    }
    return true;
}

// Asks for the output size on each call, so it follows a resized window. If SDL reports none, the
// zeros lead to an empty box.
Letterbox SdlRenderer::currentLetterbox() const {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(sdl_, &ow, &oh);
    return fitLetterbox(ow, oh, width_, height_);
}

void SdlRenderer::present() {
    const bool whole = frameOpen_ && fullRedraw_;
    finishFrame();
    if (window_) {
        if (whole || presentWhole_) {
            presentWhole_ = false;
            SDL_RenderPresent(sdl_);
        } else if (!damage_.empty()) {
            SDL_RenderFlush(sdl_);
            SDL_UpdateWindowSurfaceRects(window_, damage_.data(), static_cast<int>(damage_.size()));
        }
        return;
    }
    if (target_) {
        SDL_SetRenderTarget(sdl_, nullptr);
        const Letterbox box = currentLetterbox();
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(sdl_, &ow, &oh);
        if (box.x > 0 || box.y > 0 || box.w < ow || box.h < oh) {  // bars to paint
            SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
            SDL_RenderClear(sdl_);
        }
        const SDL_Rect dst{box.x, box.y, box.w, box.h};
        SDL_RenderCopy(sdl_, target_, nullptr, &dst);
    }
    SDL_RenderPresent(sdl_);
}

}  // namespace eng
