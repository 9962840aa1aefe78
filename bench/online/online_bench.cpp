// The play scene's frames, paced at 60 a second in wall time, while promotion replies are in flight: two
// 20 MiB text bodies, a 20 MiB picture and two slow replies (16 bytes every 250 ms), each handed to the
// scene's own completions. Reports the longest and the median frame, beside the same frames with nothing
// in flight, so the cost of the replies reads as a ratio of one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/headless.h"
#include "engine/render/image.h"
#include "engine/services/files.h"
#include "engine/services/http.h"
#include "hostile_pictures.h"
#include "level_session.h"
#include "online/promotion_protocol.h"
#include "promo_server.h"
#include "scenes/play/game_scene.h"
#include "state/game_settings.h"

namespace {

using Clock = std::chrono::steady_clock;

using porcamo::bench::LevelSession;

// Level 1 asking the promotion server at `serverBase` (none when empty).
eng::headless::Config onServer(const std::string& serverBase) {
    eng::headless::Config config;
    if (!serverBase.empty()) config.settings[porcamo::settings::kPromotionServerSetting] = serverBase;
    return config;
}

struct Frames {
    double longestMs = 0, medianMs = 0;
    int count = 0;
};

// Frames at 60 a second of wall time for `seconds`, or until nothing is in flight any more (when `untilQuiet`).
Frames runFrames(eng::headless::Session& session, double seconds, bool untilQuiet) {
    std::vector<double> ms;
    const auto start = Clock::now();
    auto next = start;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        const auto t0 = Clock::now();
        session.advanceFrames(1);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (untilQuiet && eng::HttpClient::getInstance()->pendingRequests() == 0) break;
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    Frames f;
    f.count = static_cast<int>(ms.size());
    if (ms.empty()) return f;
    f.longestMs = *std::max_element(ms.begin(), ms.end());
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
    f.medianMs = ms[ms.size() / 2];
    return f;
}

void report(benchmark::State& state, const Frames& f) {
    state.counters["longest_frame_ms"] = f.longestMs;
    state.counters["median_frame_ms"] = f.medianMs;
    state.counters["frames"] = f.count;
}

void BM_FramesWithNothingInFlight(benchmark::State& state) {
    LevelSession session(1, onServer(""));
    Frames f;
    for (auto _ : state) f = runFrames(*session, 3.0, false);
    report(state, f);
    state.SetLabel("no server");
}
BENCHMARK(BM_FramesWithNothingInFlight)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_FramesWithHugeAndSlowRepliesInFlight(benchmark::State& state) {
    promoserver::Config config;
    promoserver::Server server(config);
    promoserver::Reply huge;
    huge.body.assign(20u << 20, '7');
    server.script("/getBannerURL.php", huge);
    promoserver::Reply hugePicture = huge;
    hugePicture.body[0] = '\x89';
    server.script("/banner.png", hugePicture);
    promoserver::Reply slow;
    slow.body = "https://i.example/app|https://p.example/app?id=net.velkora.tamblin";
    slow.secondsPerChunk = 0.25;
    server.script("/getTweetURL.php", slow);
    server.script("/getNewRelease.php", slow);
    if (!server.start()) {
        state.SkipWithError("cannot start the loopback server");
        return;
    }
    LevelSession session(1, onServer(server.base()));
    GameScene* game = GameScene::running();
    if (!game) {
        state.SkipWithError("no play scene");
        return;
    }
    Frames f;
    for (auto _ : state) {
        auto owner = game->weak_from_this();
        auto onBanner = [game](const eng::HttpResponse& r) { game->bannerFetcherForTesting().onAddressReply(r); };
        auto onPicture = [game](const eng::HttpResponse& r) { game->bannerFetcherForTesting().onPictureReply(r); };
        for (int i = 0; i < 2; ++i)
            porcamo::online::sendRequest(server.base() + "getBannerURL.php?aid=25", owner, true, onBanner);
        porcamo::online::sendRequest(server.base() + "banner.png", owner, true, onPicture, 8u << 20);
        porcamo::online::sendRequest(server.base() + "getTweetURL.php?aid=25", owner, true, onBanner);
        porcamo::online::sendRequest(server.base() + "getNewRelease.php?aid=25", owner, true, onBanner);
        f = runFrames(*session, 10.0, true);
    }
    report(state, f);
    state.SetLabel("2 x 20 MiB text, 20 MiB picture, 2 slow replies");
}
BENCHMARK(BM_FramesWithHugeAndSlowRepliesInFlight)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The largest banner picture taken (960 x 240, noise, so that it compresses badly) arriving whole: it is
// decoded off the frame thread, so the frame that makes it a texture and shows it stays short.
void BM_FramesWhileTheLargestBannerArrives(benchmark::State& state) {
    eng::image::Pixels picture;
    picture.width = porcamo::online::kBannerMaxWidth;
    picture.height = porcamo::online::kBannerMaxHeight;
    picture.rgba.resize(size_t{960} * 240 * 4);
    unsigned seed = 1;
    for (size_t i = 0; i < picture.rgba.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        picture.rgba[i] = static_cast<unsigned char>((i / 4 % 960) / 4 + ((seed >> 16) & 15));
    }
    const std::string path = (std::filesystem::temp_directory_path() / "porcamo-bench-banner.png").string();
    std::vector<unsigned char> bytes;
    if (!eng::image::savePngWithoutAlpha(picture, path) || !eng::files::readFile(path, bytes)) {
        state.SkipWithError("cannot make the picture");
        return;
    }
    std::remove(path.c_str());
    promoserver::Config config;
    config.bannerPicture.assign(bytes.begin(), bytes.end());
    config.bannerLink = "https://velkora.example/";
    promoserver::Server server(config);
    if (!server.start()) {
        state.SkipWithError("cannot start the loopback server");
        return;
    }
    LevelSession session(1, onServer(server.base()));
    GameScene* game = GameScene::running();
    Frames f;
    for (auto _ : state) {
        f = runFrames(*session, 10.0, true);
    }
    report(state, f);
    state.counters["picture_bytes"] = static_cast<double>(bytes.size());
    state.counters["banner_shown"] = game && game->getChildByTag(9999) ? 1 : 0;
    state.SetLabel("960 x 240 banner picture");
}
BENCHMARK(BM_FramesWhileTheLargestBannerArrives)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// One banner picture's decode, as the prepare thread runs it, for hostile pictures and an honest one: those
// over the limits are refused from their header, the scan bomb within them after its 100th scan.
void BM_DecodeBannerPicture(benchmark::State& state) {
    namespace pictures = porcamo::test::pictures;
    std::string bytes;
    const char* label = "";
    switch (state.range(0)) {
        case 0:
            bytes = pictures::hiddenFrameJpeg(), label = "hidden 30000 px frame";
            break;
        case 1:
            bytes = pictures::scanBombJpeg(8u << 20, 4096, 4096), label = "8 MiB scan bomb, 4096 px square";
            break;
        case 2:
            bytes = pictures::scanBombJpeg(8u << 20, 960, 240), label = "8 MiB scan bomb, 960 x 240";
            break;
        case 3:
            bytes = pictures::flatPng(4096, 4096), label = "PNG, 4096 px square";
            break;
        default:
            bytes = pictures::gradientJpeg(960, 220, true), label = "honest progressive JPEG, 960 x 220";
    }
    bool decoded = false;
    for (auto _ : state) {
        eng::HttpResponse response;
        response.succeeded = true;
        response.body.assign(bytes.begin(), bytes.end());
        porcamo::online::decodePictureReply(response);
        decoded = porcamo::online::decodedPicture(response) != nullptr;
    }
    state.counters["decoded"] = decoded ? 1 : 0;
    state.counters["picture_bytes"] = static_cast<double>(bytes.size());
    state.SetLabel(label);
}
BENCHMARK(BM_DecodeBannerPicture)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
