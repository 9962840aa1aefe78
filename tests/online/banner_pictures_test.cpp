// Banner pictures a hostile promotion server sends, served on loopback to the running game: each ends with no
// banner or a banner inside its box, refused before a pixel of a picture over the limit is decoded, within a
// bounded peak of memory and of CPU; and only the box takes the banner's touches.
#include <gtest/gtest.h>

#include <time.h>

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "engine/render/image.h"
#include "engine/services/http.h"
#include "hostile_pictures.h"
#include "online/promotion_protocol.h"
#include "online_support.h"
#include "promo_server.h"
#include "scenes/play/play_tags.h"
#include "scenes/shared/banner_fetcher.h"
#include "support/boards.h"
#include "support/menu_session.h"

namespace porcamo::test {
namespace {

constexpr const char* kLink = "https://velkora.example/more";

promoserver::Config serving(const std::string& picture) {
    promoserver::Config config;
    config.bannerLink = kLink;
    config.bannerPicture = picture;
    return config;
}

PlayOptions onServer(const promoserver::Server& server) {
    PlayOptions options;
    options.serverBase = server.base();
    return options;
}

// The process's peak resident memory since the last reset (Linux's VmHWM), in bytes; -1 where unknown.
long long peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return -1;
}
// Starts the peak afresh at the memory in use now; false where the system cannot.
bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct PictureCase {
    const char* name;
    std::string (*bytes)();
    bool shown;
    const char* refusal;  // what the log line of the refusal says, when refused
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class BannerPictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(BannerPictures, EndWithNoBannerOrOneInItsBoxAtABoundedCost) {
    const PictureCase& c = GetParam();
    const std::string picture = c.bytes();
    ASSERT_LE(picture.size(), eng::image::kMaxEncodedBytes);

    // The picture's decode alone, as the prepare thread runs it: refused ones cost no decode at all.
    eng::HttpResponse alone;
    alone.succeeded = true;
    alone.body.assign(picture.begin(), picture.end());
    const double cpuBefore = threadCpuSeconds();
    online::decodePictureReply(alone);
    const double decodeCpu = threadCpuSeconds() - cpuBefore;
    EXPECT_EQ(online::decodedPicture(alone) != nullptr, c.shown);
    EXPECT_LT(decodeCpu, 1.0) << "seconds of CPU for one picture";
    RecordProperty("decode_cpu_us", static_cast<int>(decodeCpu * 1e6));

    // The same picture from a loopback server to the running game, held until the scene is up.
    promoserver::Server server(serving(picture));
    const auto released = std::make_shared<std::atomic<bool>>(false);
    promoserver::Reply held;
    held.body = picture;
    held.contentType = "image/png";
    held.heldUntil = released;
    server.script("/banner.png", held);
    ASSERT_TRUE(server.start());
    PlaySession play(onServer(server));
    runUntilQuiet(play, [&] { return server.requests("/banner.png") == 1; });
    ASSERT_EQ(server.requests("/banner.png"), 1);
    const bool peakKnown = resetPeak();
    const long long baseline = peakResidentBytes();
    *released = true;
    runUntilQuiet(play);
    const long long peak = peakResidentBytes();
    if (peakKnown && baseline > 0) {
        EXPECT_LT(peak - baseline, 100ll << 20) << "bytes over the baseline at the peak";
        RecordProperty("peak_over_baseline_kib", static_cast<int>((peak - baseline) >> 10));
    }

    GameScene& game = play.game();
    const eng::Node* banner = game.getChildByTag(porcamo::play::kBannerTag);
    ASSERT_EQ(banner != nullptr, c.shown);
    if (banner) {
        const eng::Size visible = game.visibleSize();
        const eng::Rect box = banner->getBoundingBox();
        EXPECT_NEAR((box.minX() + box.maxX()) / 2, visible.width / 2, 0.01);
        EXPECT_NEAR(box.maxY(), visible.height, 0.01);
        EXPECT_LE(box.size.width, visible.width + 0.01f);
        EXPECT_LE(box.size.height, BannerFetcher::kBoxHeight + 0.01f);
    } else {
        bool said = false;
        for (const auto& line : play.recorded("log"))
            said |= line.value("text", "").find(c.refusal) != std::string::npos;
        EXPECT_TRUE(said) << "no log line says \"" << c.refusal << "\"";
    }
    // The scene carries on: the board takes taps.
    EXPECT_FALSE(game.inputLocked());
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, BannerPictures,
    ::testing::Values(
        PictureCase{"hidden_frame", [] { return pictures::hiddenFrameJpeg(); }, false, "a picture of 30000 x 30000 px"},
        PictureCase{"scan_bomb_64_KiB", [] { return pictures::scanBombJpeg(64u << 10, 4096, 4096); }, false,
                    "a picture of 4096 x 4096 px"},
        PictureCase{"scan_bomb_8_MiB", [] { return pictures::scanBombJpeg(8u << 20, 4096, 4096); }, false,
                    "a picture of 4096 x 4096 px"},
        PictureCase{"scan_bomb_8_MiB_banner_sized", [] { return pictures::scanBombJpeg(8u << 20, 960, 240); }, false,
                    "more than 100 scans"},
        PictureCase{"png_4096_square", [] { return pictures::flatPng(4096, 4096); }, false, "exceeds user limit"},
        PictureCase{"png_one_pixel_too_tall", [] { return pictures::flatPng(960, 241); }, false,
                    "height exceeds user limit"},
        PictureCase{"honest_png", [] { return readBytes(PROMO_BANNER_PNG); }, true, ""},
        PictureCase{"honest_progressive_jpeg", [] { return pictures::gradientJpeg(960, 220, true); }, true, ""},
        PictureCase{"honest_grey_jpeg", [] { return pictures::gradientJpeg(480, 110, false, 1); }, true, ""},
        PictureCase{"honest_cmyk_jpeg", [] { return pictures::gradientJpeg(480, 110, false, 4); }, true, ""},
        PictureCase{"taller_than_the_box", [] { return pictures::flatPng(960, 240); }, true, ""},
        PictureCase{"narrow_and_tall", [] { return pictures::flatPng(120, 240); }, true, ""}),
    [](const ::testing::TestParamInfo<PictureCase>& param) { return std::string(param.param.name); });

// The libraries' own readers give honest pictures the very pixels SDL_image's loaders gave them.
TEST(PictureDecode, HonestPicturesComeOutAsSdlImageReadThem) {
    const std::pair<const char*, std::string> cases[] = {
        {"reference banner PNG", readBytes(PROMO_BANNER_PNG)},
        {"one-bit grey PNG", pictures::flatPng(37, 5)},
        {"progressive JPEG", pictures::gradientJpeg(300, 70, true)},
        {"baseline JPEG", pictures::gradientJpeg(33, 17, false)},
        {"grey JPEG", pictures::gradientJpeg(64, 9, false, 1)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        eng::image::Pixels ours;
        ASSERT_TRUE(eng::image::decodePixels({bytes.begin(), bytes.end()}, ours));
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        SDL_Surface* loaded = IMG_Load_RW(rw, 1);
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        SDL_Surface* theirs = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(theirs, nullptr);
        ASSERT_EQ(ours.width, theirs->w);
        ASSERT_EQ(ours.height, theirs->h);
        size_t differing = 0;
        for (int y = 0; y < theirs->h; ++y)
            differing += std::memcmp(ours.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(ours.width) * 4,
                                     static_cast<const unsigned char*>(theirs->pixels) +
                                         static_cast<ptrdiff_t>(y) * theirs->pitch,
                                     static_cast<size_t>(ours.width) * 4) != 0;
        SDL_FreeSurface(theirs);
        EXPECT_EQ(differing, 0u) << "rows unlike SDL_image's";
    }
}

// The honest banner keeps the design's size and place; a taller one is shrunk into the box, and on the title
// only the box takes the banner's touches: Start under a banner picture would have opened its link.
TEST(TitleBanner, FittedIntoItsBoxWhichAloneTakesItsTouches) {
    for (const bool honest : {true, false}) {
        SCOPED_TRACE(honest ? "honest" : "taller than the box");
        promoserver::Server server(serving(honest ? readBytes(PROMO_BANNER_PNG) : pictures::flatPng(960, 240)));
        ASSERT_TRUE(server.start());
        PlayOptions options = fromLaunch();
        options.serverBase = server.base();
        PlaySession play(options);
        ASSERT_TRUE(waitForTitle(play));
        runUntilQuiet(play, [] { return title().getChildByTag(title::kBannerTag) != nullptr; });
        TitleScene& t = title();
        const eng::Node* banner = t.getChildByTag(title::kBannerTag);
        ASSERT_NE(banner, nullptr);
        const eng::Rect box = banner->getBoundingBox();
        EXPECT_NEAR(box.maxY(), t.visibleSize.height, 0.01);
        EXPECT_NEAR(box.size.width, honest ? 480 : 440, 0.01);
        EXPECT_NEAR(box.size.height, BannerFetcher::kBoxHeight, 0.01);
        EXPECT_EQ(banner->getScale(), honest ? 1.0f : 110.0f / 120.0f);

        play.forget();
        play.tap({t.visibleSize.width / 2, t.visibleSize.height - BannerFetcher::kBoxHeight - 2});
        play.tap(centreOf(t.startItem));
        for (const std::string& call : hostCalls(play)) EXPECT_NE(call, "onOpenURL") << "outside the box";
        play.advance(1.0);  // Start's fade to the level selection
        EXPECT_EQ(play.dump()["scene"], "SelectLevelScene");
    }
}

// A banner shown after a clear stays the one whose link the strip and the pause button open: the replies of
// the level before's request, late, neither fetch a picture nor hide the shown one.
TEST(PlayBanner, RepliesOfAnEarlierFetchAreDroppedOnceANewerOneIsOut) {
    promoserver::Server server(serving(readBytes(PROMO_BANNER_PNG)));
    const auto released = std::make_shared<std::atomic<bool>>(false);
    promoserver::Reply late;
    late.heldUntil = released;
    ASSERT_TRUE(server.start());
    late.body = server.base() + "banner.png?late|https://late.example/";
    server.script("/getBannerURL.php", late);
    PlaySession play(onServer(server));
    GameScene& game = play.game();
    runUntilQuiet(play, [&] { return server.requests("/getBannerURL.php") == 1; });
    promoserver::Reply onTime;
    onTime.body = server.base() + "banner.png|" + kLink;
    server.script("/getBannerURL.php", onTime);

    // Level 1 cleared with no banner yet; next: level 2 fetches its own, which arrives.
    play.loadBoard(oneTapClear(0), 5);
    play.tapCell(1, 0);
    ASSERT_TRUE(play.settle());
    play.advance(5.3);
    eng::Menu* nextMenu = game.clearPanel().nodes().nextMenu;
    play.tap(nextMenu->convertToWorldSpace(game.clearPanel().nodes().nextItem->getPosition()));
    ASSERT_EQ(game.level(), 2);
    runUntilQuiet(play, [&] { return game.getChildByTag(porcamo::play::kBannerTag) != nullptr; });
    ASSERT_NE(game.getChildByTag(porcamo::play::kBannerTag), nullptr);

    // Level 2 cleared: its banner comes up. Then level 1's reply arrives.
    play.advance(1.0);
    play.loadBoard(oneTapClear(0), 5);
    play.tapCell(1, 0);
    ASSERT_TRUE(play.settle());
    play.advance(5.3);
    ASSERT_TRUE(game.bannerShown());
    *released = true;
    runUntilQuiet(play);
    EXPECT_EQ(server.requests("/banner.png"), 1) << "the late reply asked for its picture";
    const eng::Node* banner = game.getChildByTag(porcamo::play::kBannerTag);
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(game.bannerShown());
    EXPECT_EQ(game.bannerFetcher().linkUrl(), kLink);
}

}  // namespace
}  // namespace porcamo::test
