// The renderer on SDL: every quad through SDL_RenderGeometry into a frame of the screen's pixel size.
#pragma once
#include <memory>
#include <unordered_set>
#include <vector>

#include <SDL_events.h>
#include <SDL_render.h>

#include "engine/core/renderer.h"
#include "engine/render/copy_cache.h"
#include "engine/render/image.h"

namespace eng {

// Where the frame lands in a window of another size: scaled to fit, centred, black bars around.
struct Letterbox {
    int x = 0, y = 0, w = 0, h = 0;
    float scale = 1.0f;  // output pixels per frame pixel
};
Letterbox fitLetterbox(int outputW, int outputH, int frameW, int frameH);
// An output pixel into frame pixels; false when it falls on the bars.
bool outputToFrame(const Letterbox& box, float ox, float oy, float& fx, float& fy);

class SdlRenderer : public Renderer {
public:
    // Draws with `sdl` (not owned; it must outlive this) into a frame of width × height pixels. With a
    // target texture the frame is kept apart from the window and shown letterboxed by present(); without
    // one the renderer's own output is the frame (a software renderer on a surface, headless). A software
    // renderer on a window asked for a target texture draws straight into the window's surface instead,
    // only where the frame changed, and shows only that (the frame follows the window's size).
    SdlRenderer(SDL_Renderer* sdl, int width, int height, bool useTargetTexture);
    ~SdlRenderer() override;  // frees every texture it uploaded
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    bool ok() const { return ok_; }
    // A window's new size: a new frame texture of width × height pixels (false, with the error logged, when
    // it cannot be made). Pictures shrunk for the old frame's density are uploaded again when next drawn.
    bool resizeFrame(int width, int height);
    // Off: a picture of the asset tree drops its decoded pixels once uploaded (the renderer keeps its own
    // copy) and decodes them again only if it has to be uploaded again. On by default.
    void setKeepDecodedPixels(bool keep) { keepDecoded_ = keep; }
    // On: a picture with more pixels than the frame shows of it is uploaded at the frame's density (pictures
    // made for a phone's screen hold three times the pixels of a 540 × 960 window), and one with
    // fewer is enlarged to it once (a backdrop or panel on a big screen) instead of stretched on every frame. Off by
    // default, so captures keep every pixel of the picture.
    void setShrinkToFrame(bool shrink) { shrinkToFrame_ = shrink; }
    // On: each frame is kept as a list of draws, and only where it differs from the last frame's list is
    // cleared and drawn again (a software renderer, whose cost is the pixels it fills). On by default for a
    // software renderer with a frame texture (a window); off, every frame is drawn whole.
    void setDamageLimited(bool on) {
        damageLimited_ = on;
        fullRedraw_ = true;
    }
    // On: small pictures drawn stretched or turned are drawn from copies made once at the drawn size and
    // turn (a turn to the nearest of CopyCache::kTurnSteps, the copy at whole pixels). On by default for a
    // software renderer; a GPU draws them for nothing.
    void setCopyCache(bool on);
    const CopyCache* copyCache() const { return copies_.get(); }
    // The next frame is drawn whole.
    void invalidate() { fullRedraw_ = true; }
    // Where the last frame finished was drawn again (frame pixels); the whole picture when drawn whole.
    const std::vector<SDL_Rect>& lastDamage() const { return damage_; }
    int width() const { return width_; }
    int height() const { return height_; }
    SDL_Renderer* sdl() const { return sdl_; }

    // Starts a frame: clears it to black; `pixelsPerUnit` maps design units to frame pixels. Drawing lands
    // in `picture` (frame pixels from the top-left; empty: the whole frame) and is clipped to it.
    void beginFrame(float pixelsPerUnit, Rect picture = {});
    void drawTexture(Texture& texture, const Affine& toWorld, Size size, Rect uv, Color3B tint, float opacity) override;
    void fillRect(const Affine& toWorld, Rect rect, Color4B color) override;
    float pixelsPerUnit() const override { return ppu_; }

    // Draws what the frame still owes (the damage, or the clear of an empty frame); readPixels and present
    // do it too.
    void endFrame();
    // The frame just drawn, top row first.
    bool readPixels(image::Pixels& out);
    // Window: shows the frame letterboxed on the renderer's output and presents it.
    void present();
    Letterbox currentLetterbox() const;

    // Draw calls issued since beginFrame (quads that fell outside the frame are not counted).

    // One draw of a frame as the SDL renderer receives it; compared byte for byte between frames.
    struct Op {
        enum Kind : uint8_t { Copy, Stretch, Geometry, Fill, FillGeometry };
        Kind kind;
        bool opaque;
        bool whole;  // dst, not fdst, is drawn: a float rectangle truncated as the software renderer does
        SDL_BlendMode blend;
        SDL_Texture* texture;
        uint64_t serial;  // of the upload: a texture made again at a freed one's address is another picture
        SDL_Color color;
        SDL_Rect src, dst;
        SDL_FRect fdst;
        SDL_Vertex v[4];
        SDL_Rect bounds;  // every pixel it may touch, within the picture
    };

private:
    struct Upload;
    void submit(Op& op);
    void run(const Op& op);
    std::vector<SDL_Rect> damage() const;
    void finishFrame();
    static void releaseUpload(void* handle);
    static int watchWindow(void* self, SDL_Event* e);
    void dropUploads();
    bool makeTarget();
    Upload* handleFor(Texture& texture);
    SDL_Texture* upload(SDL_Surface* picture);
    // The frame's clear, if still owed, unless `opaqueCover` (an opaque rectangle about to be drawn, or null)
    // covers the whole frame within the clip.
    void clearUnless(const SDL_Rect* opaqueCover);
    // Turns a stretched or turned draw into a copy of a ready-made picture, when there is one to be had.
    void useCopy(Op& op, Upload& upload, int w, int h, int turn);
    void sizeCopies();

    SDL_Renderer* sdl_;
    SDL_Texture* target_ = nullptr;
    SDL_Window* window_ = nullptr;  // drawn into straight (software)
    bool presentWhole_ = true;
    int width_, height_;
    float ppu_ = 1.0f;
    Rect picture_;     // where design (0, 0) … visible size lands, in frame pixels
    SDL_Rect clip_{};  // picture_ in whole pixels, as the renderer clips to it
    bool clipWhole_ = true;
    bool clearPending_ = false;
    bool frameOpen_ = false;
    bool damageLimited_ = false;
    bool fullRedraw_ = true;
    uint64_t uploadSerial_ = 0;
    std::vector<Op> ops_, previous_;  // this frame's draws and the last finished frame's
    std::vector<SDL_Rect> damage_;
    bool ok_ = true;
    bool smooth_ = false;
    bool keepDecoded_ = true;
    bool shrinkToFrame_ = false;
    size_t drawCalls_ = 0;
    std::unordered_set<Upload*> uploads_;
    std::unique_ptr<CopyCache> copies_;
};

}  // namespace eng
