// Ready-made copies of small pictures drawn stretched or turned, for a software renderer: SDL stretches a
// picture per pixel on every frame and turns it through its triangle rasteriser, both several times slower than
// a plain copy. A copy made once at the drawn size (and angle) is then copied pixel for pixel.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include <SDL_render.h>

namespace eng {

class CopyCache {
public:
    // Turns are kept in this many steps of a whole turn: a 36-pixel piece's tip lands within a pixel.
    static constexpr int kTurnSteps = 64;

    struct Key {
        uint64_t upload;  // serial of the picture's upload
        SDL_Rect src;     // the part of it drawn, in uploaded texels
        int w, h;         // drawn size, whole pixels
        int turn;         // -1: upright; else steps of a whole turn, clockwise on screen
        bool operator==(const Key& o) const {
            return upload == o.upload && src.x == o.src.x && src.y == o.src.y && src.w == o.src.w && src.h == o.src.h &&
                   w == o.w && h == o.h && turn == o.turn;
        }
    };
    struct Copy {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;     // the texture's size (a turned copy's box around the turned picture)
        uint64_t serial = 0;  // never reused, so a copy made again at a freed one's address is another draw
        uint64_t lastFrame = 0;
    };

    explicit CopyCache(SDL_Renderer* sdl) : sdl_(sdl) {}
    ~CopyCache() { clear(); }
    CopyCache(const CopyCache&) = delete;
    CopyCache& operator=(const CopyCache&) = delete;

    // The copy of `source` for `key`, made now if missing; null when it cannot be made (the caller draws the
    // picture itself). Making one draws into a texture of its own: `restoreTarget` (null: the renderer's own
    // output) is the target set again after.
    const Copy* get(const Key& key, SDL_Texture* source, SDL_Texture* restoreTarget);
    // `maxSide`: the longest side of a picture worth a copy (a bigger one is a logo zooming in or a panel
    // sliding, seldom drawn twice at one size); `budget`: bytes of copies kept, past which the least recently
    // drawn go first, though never one drawn in the frame under way (a damage-limited frame draws its list at
    // its end).
    void setLimits(int maxSide, size_t budget) {
        maxSide_ = maxSide;
        budget_ = budget;
    }
    int maxSide() const { return maxSide_; }
    // The copies of an upload that is gone.
    void dropUpload(uint64_t upload);
    // Starts a frame; copies not drawn for a few seconds are freed (the confetti after its fall).
    void nextFrame();
    void clear();
    size_t bytes() const { return bytes_; }
    size_t size() const { return copies_.size(); }
    // Counts the copies made so far: a caller sees whether get() drew (and so changed the target's state).
    uint64_t made() const { return serial_; }

private:
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    bool make(const Key& key, SDL_Texture* source, Copy& out);
    void evictFor(size_t bytes);
    void drop(std::unordered_map<Key, Copy, KeyHash>::iterator it);

    SDL_Renderer* sdl_;
    int maxSide_ = 128;
    size_t budget_ = 2u << 20;
    size_t bytes_ = 0;
    uint64_t frame_ = 1;
    uint64_t serial_ = 0;
    std::unordered_map<Key, Copy, KeyHash> copies_;
};

// Whole-pixel size and turn step of a quad (frame pixels, corners bottom-left, bottom-right, top-right,
// top-left of the picture) that is a picture scaled along its own sides and turned, unmirrored; false for a
// skewed or mirrored one.
bool turnedRectangle(const SDL_FPoint corners[4], int& w, int& h, int& turn);

}  // namespace eng
