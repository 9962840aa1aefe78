// Stretched and turned pictures drawn from ready copies look as they do drawn directly: a stretch the same
// pixels (to two steps of rounding: SDL's scaled and plain blends round their own ways), a turn within a pixel; and the
// copies kept stay within their budget.
#include <cmath>
#include <cstdlib>
#include <memory>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/render/sdl_renderer.h"
#include "engine/render/texture.h"

namespace {

constexpr int kFrame = 160;

// A picture whose every pixel differs in colour and alpha, so a misplaced or missampled texel shows.
std::unique_ptr<eng::Texture> pattern(int w, int h, bool solid) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = px + y * s->pitch + x * 4;
            p[0] = solid ? 250 : static_cast<uint8_t>(x * 37);
            p[1] = solid ? 40 : static_cast<uint8_t>(y * 23);
            p[2] = solid ? 90 : static_cast<uint8_t>((x + y) * 11);
            p[3] = solid ? 255 : static_cast<uint8_t>(90 + (x * 7 + y * 5) % 166);
        }
    return std::make_unique<eng::Texture>(s, "pattern.png", false);
}

struct Target {
    Target() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kFrame, kFrame, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<eng::SdlRenderer>(sdl, kFrame, kFrame, false);
    }
    ~Target() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    eng::image::Pixels draw(eng::Texture& t, const eng::Affine& place, eng::Color3B tint, float opacity) {
        renderer->beginFrame(1.0f);
        // A grey ground, so blending shows.
        renderer->fillRect(eng::Affine::identity(), {0, 0, kFrame, kFrame}, {60, 120, 180, 255});
        const eng::Rect uv{0, 0, static_cast<float>(t.pixelWidth()), static_cast<float>(t.pixelHeight())};
        renderer->drawTexture(t, place, t.contentSize(), uv, tint, opacity);
        eng::image::Pixels px;
        EXPECT_TRUE(renderer->readPixels(px));
        return px;
    }
    SDL_Surface* surface;
    SDL_Renderer* sdl;
    std::unique_ptr<eng::SdlRenderer> renderer;
};

// Scale, then turn clockwise by `degrees`, then move to (x, y): the node transform of a sprite.
eng::Affine placed(float sx, float sy, float degrees, float x, float y) {
    const float r = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {c * sx, -s * sx, s * sy, c * sy, x, y};
}

bool ground(const eng::image::Pixels& p, int x, int y) {
    const uint8_t* q = &p.rgba[static_cast<size_t>(y * p.width + x) * 4];
    return q[0] == 60 && q[1] == 120 && q[2] == 180;
}

// Pixels covered in `a` with no covered pixel within one pixel of them in `b`.
int strays(const eng::image::Pixels& a, const eng::image::Pixels& b) {
    int n = 0;
    for (int y = 1; y + 1 < a.height; ++y)
        for (int x = 1; x + 1 < a.width; ++x) {
            if (ground(a, x, y)) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) near = !ground(b, x + dx, y + dy);
            n += !near;
        }
    return n;
}

struct Stretch {
    const char* name;
    float sx, sy;
    eng::Color3B tint;
    float opacity;
};

TEST(CopyCache, AStretchedPictureDrawnFromItsCopyHasTheDirectDrawsPixels) {
    const Stretch cases[] = {
        {"enlarged", 1.37f, 1.61f, eng::colors::kWhite, 1.0f},
        {"shrunk", 0.63f, 0.71f, eng::colors::kWhite, 1.0f},
        {"squashed, tinted and faded", 1.08f, 0.93f, {200, 150, 255}, 0.6f},
    };
    auto picture = pattern(40, 30, false);
    for (const Stretch& c : cases) {
        Target direct, copied;
        direct.renderer->setCopyCache(false);
        const eng::Affine place = placed(c.sx, c.sy, 0, 37.3f, 21.8f);
        const eng::image::Pixels want = direct.draw(*picture, place, c.tint, c.opacity);
        const eng::image::Pixels got = copied.draw(*picture, place, c.tint, c.opacity);
        ASSERT_EQ(copied.renderer->copyCache()->size(), 1u) << c.name;
        int worst = 0;
        for (size_t k = 0; k < want.rgba.size(); ++k) worst = std::max(worst, std::abs(want.rgba[k] - got.rgba[k]));
        EXPECT_LE(worst, 2) << c.name;  // a texel sampled wrong in this pattern is tens of steps off
        // Drawn again at the same size: the same copy.
        copied.draw(*picture, placed(c.sx, c.sy, 0, 50.1f, 40.6f), c.tint, c.opacity);
        EXPECT_EQ(copied.renderer->copyCache()->size(), 1u) << c.name;
    }
}

TEST(CopyCache, ATurnedPictureDrawnFromItsCopyLandsWithinAPixelOfTheDirectDraw) {
    const float turns[] = {3.0f, 30.0f, 100.0f, 187.5f, 301.0f};
    auto picture = pattern(36, 22, true);
    for (const float degrees : turns) {
        for (const float squash : {1.0f, 0.3f}) {
            Target direct, copied;
            direct.renderer->setCopyCache(false);
            const eng::Affine place =
                eng::Affine{1, 0, 0, 1, -18, -11}.concat(placed(squash, 0.9f, degrees, 80.4f, 79.7f));
            const eng::image::Pixels want = direct.draw(*picture, place, eng::colors::kWhite, 1.0f);
            const eng::image::Pixels got = copied.draw(*picture, place, eng::colors::kWhite, 1.0f);
            ASSERT_EQ(copied.renderer->copyCache()->size(), 1u) << degrees;
            EXPECT_EQ(strays(want, got), 0) << degrees << " degrees, squash " << squash;
            EXPECT_EQ(strays(got, want), 0) << degrees << " degrees, squash " << squash;
        }
    }
}

TEST(CopyCache, AStampMagnifiedPastTheCopiesSizeIsTurnedAtItsOwnSizeAndCoversWhatTheDirectDrawCovers) {
    auto picture = pattern(20, 12, true);
    Target direct, copied;
    direct.renderer->setCopyCache(false);
    const eng::Affine place = eng::Affine{1, 0, 0, 1, -10, -6}.concat(placed(14, 14, 40, 80, 80));  // 280 x 168 px
    const eng::image::Pixels want = direct.draw(*picture, place, eng::colors::kWhite, 1.0f);
    const eng::image::Pixels got = copied.draw(*picture, place, eng::colors::kWhite, 1.0f);
    ASSERT_EQ(copied.renderer->copyCache()->size(), 1u);
    EXPECT_LT(copied.renderer->copyCache()->bytes(), size_t{40 * 40 * 4});
    int covered = 0, differ = 0;
    for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < kFrame; ++x) {
            covered += !ground(want, x, y);
            differ += ground(want, x, y) != ground(got, x, y);
        }
    // The turn to the nearest of its steps moves the far corners by a few pixels, no more.
    EXPECT_GT(covered, 10000);
    EXPECT_LT(differ, covered / 20);
}

TEST(CopyCache, CopiesOfManySizesStayWithinTheBudgetAndStillDraw) {
    // A 160-pixel frame keeps one frame's bytes of copies (100 KiB): these would take 300.
    auto picture = pattern(40, 40, false);
    Target target;
    size_t most = 0;
    for (int k = 0; k < 60; ++k) {
        const float scale = 0.75f + static_cast<float>(k) * 0.014f;
        const eng::image::Pixels px = target.draw(*picture, placed(scale, scale, 0, 0, 0), eng::colors::kWhite, 1.0f);
        EXPECT_FALSE(ground(px, 2, kFrame - 3)) << "nothing drawn at scale " << scale;
        most = std::max(most, target.renderer->copyCache()->bytes());
    }
    EXPECT_LE(most, size_t{kFrame * kFrame * 4});
    EXPECT_GT(target.renderer->copyCache()->size(), 1u);
}

}  // namespace
