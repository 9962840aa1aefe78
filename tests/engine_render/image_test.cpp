// Image decode from bytes within its bounds, and PNG save without alpha.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "stage.h"

namespace {

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

std::vector<unsigned char> png(const rtest::Scratch& s, int w, int h) {
    return fileBytes(s.dir() + s.picture("p.png", w, h, {10, 20, 30, 255}));
}

// A JPEG start whose frame header claims the given size (enough for the size check).
std::vector<unsigned char> jpegClaiming(int w, int h) {
    return {0xFF,
            0xD8,
            0xFF,
            0xE0,
            0x00,
            0x04,
            0x00,
            0x00,
            0xFF,
            0xC0,
            0x00,
            0x11,
            0x08,
            static_cast<unsigned char>(h >> 8),
            static_cast<unsigned char>(h & 0xFF),
            static_cast<unsigned char>(w >> 8),
            static_cast<unsigned char>(w & 0xFF),
            0x03};
}

TEST(ImageDecode, AcceptsPicturesWithinBoundsAndRefusesTheRest) {
    rtest::Scratch s;
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        bool accepted;
    };
    std::vector<unsigned char> huge = png(s, 2, 2);
    std::vector<unsigned char> cut = png(s, 8, 8);
    cut.resize(40);
    // A chunk that claims more bytes than follow: read past the end, libpng used to loop for ever.
    std::vector<unsigned char> overlong = png(s, 3, 2);
    overlong.resize(33);
    const unsigned char bKGD[] = {0x00, 0x00, 0x2B, 0x06, 'b', 'K', 'G', 'D', 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF};
    overlong.insert(overlong.end(), std::begin(bKGD), std::end(bKGD));
    std::vector<unsigned char> noEnd = png(s, 3, 2);
    noEnd.resize(noEnd.size() - 12);
    huge.resize(eng::image::kMaxEncodedBytes + 1, 0);
    // An SVG behind a JPEG start (no zero byte before it, so a reader that searches the text for "<svg" finds
    // it): the decoder must read it as the JPEG it claims to be, not go looking for a reader that takes it.
    std::vector<unsigned char> svgInJpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0x01, 0x11, 0x08, 0x01, 0x01, 0x01, 0x01, 0x03};
    const std::string svg =
        " <svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
        "<rect width='10' height='10' fill='red'/></svg>" +
        std::string(300, ' ');
    svgInJpeg.insert(svgInJpeg.end(), svg.begin(), svg.end());
    const Case cases[] = {
        {"small PNG", png(s, 3, 2), true},
        {"4096 px wide", png(s, 4096, 1), true},
        {"4097 px wide", png(s, 4097, 1), false},
        {"4097 px tall", png(s, 1, 4097), false},
        {"JPEG claiming 5000 px", jpegClaiming(5000, 10), false},
        {"over 8 MiB", huge, false},
        {"not a picture", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, false},
        {"empty", {}, false},
        {"PNG cut short", cut, false},
        {"PNG chunk longer than the bytes", overlong, false},
        {"PNG without its end chunk", noEnd, false},
        {"SVG behind a JPEG start", svgInJpeg, false},
    };
    for (const Case& c : cases) {
        SDL_Surface* surface = eng::image::decode(c.bytes);
        EXPECT_EQ(surface != nullptr, c.accepted) << c.what;
        if (surface) {
            EXPECT_EQ(surface->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32)) << c.what;
            SDL_FreeSurface(surface);
        }
    }
    EXPECT_NE(eng::TextureCache::getInstance()->addImageBytes("banner", png(s, 6, 4)), nullptr);
    EXPECT_EQ(eng::TextureCache::getInstance()->addImageBytes("bad", huge), nullptr);
    eng::TextureCache::getInstance()->removeAll();
}

TEST(ImageSave, WritesAnRgbPngWithoutAlpha) {
    rtest::Scratch s;
    eng::image::Pixels px;
    px.width = 2;
    px.height = 1;
    px.rgba = {255, 0, 0, 0, 0, 255, 0, 128};  // alpha is dropped, colours stay
    const std::string path = s.dir() + "out.png";
    ASSERT_TRUE(eng::image::savePngWithoutAlpha(px, path));
    const std::vector<unsigned char> bytes = fileBytes(path);
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[25], 2);  // IHDR colour type 2: truecolour, no alpha
    const rtest::Picture back = rtest::readPng(path);
    EXPECT_EQ(back.at(0, 0).r, 255);
    EXPECT_EQ(back.at(1, 0).g, 255);

    EXPECT_FALSE(eng::image::savePngWithoutAlpha(px, s.dir() + "missing/dir/out.png"));
    px.rgba.pop_back();
    EXPECT_FALSE(eng::image::savePngWithoutAlpha(px, path));
}

}  // namespace
