// Pictures in memory: a PNG is sized from its header and decoded only when first drawn, a picture still on its way
// by the size its source gives, a scene change lets go of the pictures only the old scene showed, and a renderer
// that keeps no decoded pixels still draws a picture again after another renderer took it.
#include <fstream>
#include <memory>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/transitions.h"
#include "engine/render/image.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/services/asset_groups.h"
#include "engine/services/files.h"
#include "stage.h"

namespace {

class TextureMemory : public ::testing::Test {
protected:
    void SetUp() override {
        assets.picture("red.png", 8, 8, {255, 0, 0, 255});
        assets.picture("green.png", 8, 8, {0, 255, 0, 255});
    }
    void TearDown() override { rtest::setBuild(nullptr); }
    rtest::Scratch assets;
};

int logLinesAbout(const nlohmann::json& dump, const std::string& what) {
    int n = 0;
    for (const auto& l : dump["log"]) n += l["text"].get<std::string>().find(what) != std::string::npos ? 1 : 0;
    return n;
}

// A software renderer on a small surface, red where it drew.
struct Target {
    explicit Target(bool keepDecoded) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<eng::SdlRenderer>(sdl, 16, 16, false);
        renderer->setKeepDecodedPixels(keepDecoded);
    }
    ~Target() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    // Draws `uv` of the picture over the whole frame; returns the pixels.
    eng::image::Pixels draw(eng::Texture& t, eng::Rect uv) {
        renderer->beginFrame(1.0f);
        renderer->drawTexture(t, eng::Affine::identity(), {16, 16}, uv, eng::colors::kWhite, 1.0f);
        eng::image::Pixels px;
        EXPECT_TRUE(renderer->readPixels(px));
        return px;
    }
    int redAtCentre(eng::Texture& t) { return draw(t, {0, 0, 8, 8}).rgba[(8 * 16 + 8) * 4]; }
    SDL_Surface* surface;
    SDL_Renderer* sdl;
    std::unique_ptr<eng::SdlRenderer> renderer;
};

TEST_F(TextureMemory, ASceneChangeLetsGoOfPicturesOnlyTheOldSceneShowed) {
    rtest::setBuild([](eng::Scene&, rtest::StageLayer& layer) {
        layer.addChild(eng::Sprite::create("red.png"));
        layer.addChild(eng::Sprite::create("green.png"));
        layer.addChild(eng::Sprite::create("none.png"));
    });
    eng::headless::Session session(rtest::config(assets, 270, 480));
    ASSERT_TRUE(session.launch(rtest::initHook));
    session.advanceFrames(1);
    std::weak_ptr<eng::Texture> red = eng::TextureCache::getInstance()->get("red.png");
    std::weak_ptr<eng::Texture> green = eng::TextureCache::getInstance()->get("green.png");
    EXPECT_EQ(logLinesAbout(session.dump(), "none.png"), 1);

    auto next = eng::Scene::create();
    next->addChild(eng::Sprite::create("green.png"));
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.2, next));
    session.advanceFrames(6);
    EXPECT_FALSE(red.expired()) << "the old scene still shows during the transition";
    session.advanceFrames(12);
    ASSERT_FALSE(eng::Director::getInstance()->isInTransition());
    EXPECT_TRUE(red.expired()) << "shown only by the old scene";
    EXPECT_FALSE(green.expired()) << "the new scene shows it too";
    // A missing picture asked for again is not reported again.
    next->addChild(eng::Sprite::create("none.png"));
    EXPECT_EQ(logLinesAbout(session.dump(), "none.png"), 0);
    EXPECT_TRUE(session.drawFrame());
}

TEST_F(TextureMemory, APictureIsSizedAtOnceAndDecodedOnlyWhenFirstDrawn) {
    // A header that promises 8 × 8 pixels and data that do not decode.
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(eng::files::readFile(assets.dir() + "red.png", bytes));
    bytes.resize(33);
    bytes.insert(bytes.end(), 40, 'x');
    std::ofstream(assets.dir() + "broken.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    eng::headless::Session session(rtest::config(assets, 270, 480));
    std::shared_ptr<eng::Texture> good = eng::TextureCache::getInstance()->get("red.png");
    std::shared_ptr<eng::Texture> broken = eng::TextureCache::getInstance()->get("broken.png");
    for (const auto& t : {good, broken}) {
        EXPECT_EQ(t->surface(), nullptr) << t->path() << " is not decoded before it is drawn";
        EXPECT_EQ(t->pixelWidth(), 8);
        EXPECT_EQ(t->pixelHeight(), 8);
    }
    session.dump();  // drops the lines so far
    Target window(false);
    EXPECT_EQ(window.redAtCentre(*good), 255);
    EXPECT_FALSE(good->isPlaceholder());
    window.redAtCentre(*broken);
    EXPECT_TRUE(broken->isPlaceholder()) << "drawn as the magenta checks";
    window.redAtCentre(*broken);
    EXPECT_EQ(logLinesAbout(session.dump(), "broken.png"), 1);
}

// A page fetching its later groups while the game runs: a picture not yet in place is laid out by the size the
// page's load order gives and drawn from its file once that has come; one with no size is the placeholder until
// its file comes, and is read again then.
TEST_F(TextureMemory, APictureStillOnItsWayIsSizedByItsSourceAndReadOnceItArrives) {
    eng::asset_groups::Source source;
    source.pictureSize = [](const std::string& path, int& w, int& h) {
        if (path != "coming.png") return false;
        w = 8;
        h = 8;
        return true;
    };
    eng::asset_groups::setSource(std::move(source));
    struct Reset {
        ~Reset() { eng::asset_groups::setSource({}); }
    } reset;
    eng::headless::Session session(rtest::config(assets, 270, 480));
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    std::shared_ptr<eng::Texture> coming = cache->get("coming.png");
    std::shared_ptr<eng::Texture> unsized = cache->get("unsized.png");
    EXPECT_FALSE(coming->isPlaceholder());
    EXPECT_EQ(coming->pixelWidth(), 8);
    EXPECT_EQ(coming->pixelHeight(), 8);
    EXPECT_TRUE(unsized->isPlaceholder());

    assets.picture("coming.png", 8, 8, {255, 0, 0, 255});
    assets.picture("unsized.png", 8, 8, {255, 0, 0, 255});
    Target window(false);
    EXPECT_EQ(window.redAtCentre(*coming), 255) << "drawn from the file that came";
    EXPECT_EQ(cache->get("unsized.png"), unsized) << "kept until the page says files came";
    cache->filesArrived();
    std::shared_ptr<eng::Texture> again = cache->get("unsized.png");
    EXPECT_FALSE(again->isPlaceholder());
    EXPECT_EQ(window.redAtCentre(*again), 255);
}

TEST_F(TextureMemory, ARendererThatKeepsNoDecodedPixelsDropsThemAndTheyLoadAgainWhenNeeded) {
    eng::headless::Session session(rtest::config(assets, 270, 480));
    std::shared_ptr<eng::Texture> red = eng::TextureCache::getInstance()->get("red.png");
    {
        Target window(false);
        EXPECT_EQ(window.redAtCentre(*red), 255);
        EXPECT_EQ(red->surface(), nullptr) << "the renderer has its own copy";
        Target other(true);
        EXPECT_EQ(other.redAtCentre(*red), 255) << "decoded again for another renderer";
        EXPECT_NE(red->surface(), nullptr);
    }
    // Pictures made from bytes cannot be decoded again: they keep their pixels.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    eng::Texture made(s, "made", false);
    Target window(false);
    EXPECT_EQ(window.redAtCentre(made), 255);
    EXPECT_NE(made.surface(), nullptr);
}

TEST_F(TextureMemory, APictureDenserThanTheFrameIsUploadedAtTheFramesDensityAndDrawsTheSame) {
    eng::headless::Session session(rtest::config(assets, 270, 480));
    // 32 × 32 pixels at content scale 2 drawn 16 units wide at one pixel a unit: half its pixels are shown.
    eng::Director::getInstance()->setContentScaleFactor(2.0f);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect left{0, 0, 16, 32}, right{16, 0, 16, 32};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    eng::Texture halves(s, "halves", false);
    Target window(false);
    window.renderer->setShrinkToFrame(true);
    const eng::image::Pixels whole = window.draw(halves, {0, 0, 32, 32});
    auto at = [](const eng::image::Pixels& px, int x, int y) {
        const uint8_t* p = &px.rgba[static_cast<size_t>((y * 16 + x) * 4)];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(whole, 2, 8), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(whole, 13, 8), (std::vector<int>{0, 0, 255}));
    // A part of the picture, given in the picture's own pixels, is still that part.
    const eng::image::Pixels part = window.draw(halves, {16, 0, 16, 32});
    EXPECT_EQ(at(part, 2, 8), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(at(part, 13, 8), (std::vector<int>{0, 0, 255}));
    eng::Director::getInstance()->setContentScaleFactor(1.0f);
}

TEST_F(TextureMemory, AnOpaquePictureShrunkAsItDecodesShowsItsPartsWhereTheyBelongAndABrokenOneTheChecks) {
    eng::headless::Session session(rtest::config(assets, 270, 480));
    // An opaque PNG of 32 × 32 pixels, red left and blue right, with a white row across its middle; at content
    // scale 2 drawn 16 units wide at one pixel a unit, so uploaded at half its size.
    eng::image::Pixels halves{32, 32, std::vector<uint8_t>(32 * 32 * 4, 255)};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &halves.rgba[static_cast<size_t>((y * 32 + x) * 4)];
            if (y == 16) continue;
            p[0] = x < 16 ? 255 : 0;
            p[1] = 0;
            p[2] = x < 16 ? 0 : 255;
        }
    ASSERT_TRUE(eng::image::savePngWithoutAlpha(halves, assets.dir() + "halves.png"));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(eng::files::readFile(assets.dir() + "halves.png", bytes));
    bytes.resize(bytes.size() / 2);  // its rows stop half way
    std::ofstream(assets.dir() + "cut.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    session.dump();

    eng::Director::getInstance()->setContentScaleFactor(2.0f);
    std::shared_ptr<eng::Texture> picture = eng::TextureCache::getInstance()->get("halves.png");
    std::shared_ptr<eng::Texture> cut = eng::TextureCache::getInstance()->get("cut.png");
    Target window(false);
    window.renderer->setShrinkToFrame(true);
    const eng::image::Pixels px = window.draw(*picture, {0, 0, 32, 32});
    auto at = [&px](int x, int y) {
        const uint8_t* p = &px.rgba[static_cast<size_t>((y * 16 + x) * 4)];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(2, 3), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(13, 12), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(at(7, 3), (std::vector<int>{255, 0, 0})) << "the halves meet between pixels 7 and 8";
    EXPECT_EQ(at(8, 3), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(at(2, 8)[1], 128) << "the white row is half of the eighth row, none of its neighbours'";
    EXPECT_EQ(at(2, 7)[1], 0);
    EXPECT_EQ(at(2, 9)[1], 0);
    EXPECT_TRUE(picture->isOpaque());
    EXPECT_EQ(picture->surface(), nullptr);

    window.draw(*cut, {0, 0, 32, 32});
    EXPECT_TRUE(cut->isPlaceholder()) << "a picture cut short is the magenta checks, shrunk or not";
    EXPECT_EQ(logLinesAbout(session.dump(), "cut.png"), 1);
    eng::Director::getInstance()->setContentScaleFactor(1.0f);
}

}  // namespace
