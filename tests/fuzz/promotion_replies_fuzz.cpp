// Random promotion-server replies, fed to every reply reader and to the completions of a running play
// scene. The first byte picks the target and whether the transfer succeeded; the rest is the body. No
// request leaves the process: the HTTP client lets nothing through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/base/log.h"
#include "engine/platform/headless.h"
#include "engine/services/http.h"
#include "online/address_rule.h"
#include "online/promotion_protocol.h"
#include "scenes/play/game_scene.h"
#include "scenes/title/title_scene.h"
#include "shell/driver_view.h"
#include "shell/init_hook.h"
#include "state/game_settings.h"
#include "state/progress.h"

namespace {

namespace online = porcamo::online;

void check(bool holds) {
    if (!holds) std::abort();
}

// The play scene of level 1, headless, kept for the whole run. The session is never freed: libFuzzer ends
// the process with exit(), after the engine's own statics may be gone.
GameScene* playScene() {
    static eng::headless::Session* session = nullptr;
    if (!session) {
        eng::log::setEchoToStderr(false);
        eng::HttpClient::getInstance()->setGate([](const std::string&) { return false; });
        eng::headless::Config config;
        config.settings[porcamo::settings::kPromotionServerSetting] = "http://127.0.0.1:9/";
        session = new eng::headless::Session(config);
        porcamo::app::startInLevel(1);
        if (!session->launch(porcamoInitHook)) std::abort();
        session->advanceFrames(1);
    }
    // Refused requests complete between frames, and the session keeps what it records (log lines of the
    // refused requests) until a dump takes it: both every so often, as frames are slow next to a reply.
    static unsigned calls = 0;
    if (++calls % 64 == 0) session->advanceFrames(1);
    if (calls % 4096 == 0) session->dump();
    GameScene* game = GameScene::running();
    check(game != nullptr);
    return game;
}

// A title layer built beside the running play scene.
TitleScene* titleScene() {
    static std::shared_ptr<TitleScene>* title = nullptr;  // kept past exit(), like the session
    playScene();
    if (!title) title = new std::shared_ptr<TitleScene>(TitleScene::create());
    check(*title != nullptr);
    return title->get();
}

// Runs fn on the title. The scene check is the requests' own, before a reply reaches the readers fed here,
// so a title beside the running play scene takes every reply.
template <class Fn>
void asTitle(Fn fn) {
    fn(titleScene());
}

void fuzzSplit(const std::string& text) {
    const auto fields = online::split(text, '|');
    std::string joined;
    for (size_t i = 0; i < fields.size(); ++i) {
        check(fields[i].find('|') == std::string::npos);
        joined += (i ? "|" : "") + fields[i];
    }
    // Joining the fields gives the text back, less one trailing separator.
    const std::string expected = !text.empty() && text.back() == '|' ? text.substr(0, text.size() - 1) : text;
    check(joined == expected);
}

void fuzzReaders(const std::string& body) {
    std::string image, link;
    if (online::bannerAddresses(body, image, link))
        check(online::isPictureAddress(image) && online::isOpenableAddress(link));
    const std::string links = online::storeLinks(body);
    check(links.empty() || links[0] == '\n');
    // Nothing the rule lets out can carry a line break, a space or a stray byte into a share text or a host.
    if (online::isOpenableAddress(body) || online::isPictureAddress(body)) check(online::isCleanField(body));
    const int32_t count = online::readAppCount(body);
    if (body.find_first_of("0123456789") == std::string::npos) check(count == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t selector = data[0];
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    eng::HttpResponse response;
    response.succeeded = (selector & 0x80) == 0;
    response.statusCode = response.succeeded ? 200 : 500;
    response.body.assign(body.begin(), body.end());
    std::string text;
    switch (selector & 0x7F) {
        case 0:
            fuzzSplit(body);
            break;
        case 1:
            fuzzReaders(body);
            break;
        case 2: {
            // The reply is the body less one closing line end (CR LF, LF or CR).
            std::string reply = body;
            if (reply.size() >= 2 && reply.compare(reply.size() - 2, 2, "\r\n") == 0)
                reply.resize(reply.size() - 2);
            else if (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r'))
                reply.pop_back();
            const bool read = online::replyText(&response, text);
            check(read == (response.succeeded && !reply.empty() && reply != "error"));
            if (read) check(text == reply);
            break;
        }
        case 3: {
            GameScene* game = playScene();
            game->bannerFetcherForTesting().onAddressReply(response);
            check(game->bannerFetcher().imageUrl().empty() == game->bannerFetcher().linkUrl().empty());
            break;
        }
        case 4:
            online::decodePictureReply(response);  // the prepare thread's step
            playScene()->bannerFetcherForTesting().onPictureReply(response);
            break;
        case 5:
            asTitle([&](TitleScene* t) { t->onHttpRequestCompletedGetNewRelease(response); });
            check(online::isPlausibleAppCount(Progress::appCount()));  // no reply keeps a count no maker has
            break;
        case 6:
            asTitle([&](TitleScene* t) {
                t->bannerFetcher.onAddressReply(response);
                check(t->bannerFetcher.imageUrl().empty() == t->bannerFetcher.linkUrl().empty());
            });
            break;
        case 7:
            online::decodePictureReply(response);
            asTitle([&](TitleScene* t) { t->bannerFetcher.onPictureReply(response); });
            break;
        default:
            fuzzSplit(body);
            fuzzReaders(body);
    }
    return 0;
}
