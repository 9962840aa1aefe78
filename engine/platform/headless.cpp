// The headless session: offscreen SDL, a software renderer on a surface of the screen's size, the virtual
// clock stepped by exactly 1/60 s a frame, frames drawn only when their pixels are wanted.
#include "engine/platform/headless.h"

#include <stdlib.h>

#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#include <SDL.h>

#include "engine/base/log.h"
#include "engine/core/clock.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/transitions.h"
#include "engine/platform/application.h"
#include "engine/platform/internal.h"
#include "engine/platform/runner.h"
#include "engine/platform/scene_name.h"
#include "engine/render/capture_queue.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/texture.h"
#include "engine/services/audio.h"
#include "engine/services/device.h"
#include "engine/services/files.h"
#include "engine/services/host_calls.h"
#include "engine/services/http.h"
#include "engine/services/store.h"

namespace eng::headless {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kTag = "Headless";
// Not owned: the constructor sets it and the destructor clears it last, so settings read during
// setup or teardown still come from that session's config.
Session* g_current = nullptr;

using nlohmann::json;

// Dumps are compared between runs and read by people: three decimals hide float noise like 239.99998.
double r3(double v) {
    const double r = std::round(v * 1000.0) / 1000.0;
    // Negative zero equals 0.0, so -0.0004, which rounds to -0.0, is dumped as plain 0.0.
    return r == 0.0 ? 0.0 : r;
}
double r3(float v) { return r3(static_cast<double>(v)); }

json nodeEntry(const Node& n) {
    const Affine toWorld = n.nodeToWorldTransform();
    const Size s = n.getContentSize();
    // The anchor is a fraction of the content size: (0.5, 0.5) on a 100 by 40 node is the local
    // point (50, 20), which is then taken to world space.
    const Vec2 anchor = toWorld.apply({n.getAnchorPoint().x * s.width, n.getAnchorPoint().y * s.height});
    const Rect box = transformRect(Rect(0, 0, s.width, s.height), toWorld);
    json e;
    e["type"] = n.dumpType();
    e["tag"] = n.getTag();
    e["z"] = n.getLocalZOrder();
    e["x"] = r3(anchor.x);
    e["y"] = r3(anchor.y);
    e["box"] = {r3(box.minX()), r3(box.minY()), r3(box.size.width), r3(box.size.height)};
    e["visible"] = n.isEffectivelyVisible();
    e["opacity"] = n.getOpacity();
    n.dumpFields(e);
    return e;
}

// The order the renderer draws in: children below zero, the node, then the rest.
void walk(const Node& n, json& out) {
    const auto& kids = n.getChildren();
    size_t i = 0;
    // Relies on the children being sorted by z order, since it stops at the first one not below
    // zero: with -2, -1, 0 and 3, two children come before the node and two after.
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) walk(*kids[i], out);
    out.push_back(nodeEntry(n));
    for (; i < kids.size(); ++i) walk(*kids[i], out);
}

// Returns the new directory's path with a trailing slash, or an empty string on failure. mkdtemp
// writes the chosen name over the X characters, so it needs a writable, null-terminated copy of
// the pattern.
std::string makeTempDir() {
    std::error_code ec;
    const std::string pattern = (std::filesystem::temp_directory_path(ec) / "porcamo-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return {};
    return std::string(buf.data()) + "/";
}

}  // namespace

namespace detail {
Session* current() { return g_current; }
}  // namespace detail

struct Session::Impl {
    VirtualClock clock;
    uint64_t frame = 0;
    std::atomic<double> gameTime{0.0};  // for lines logged by worker threads
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    // Set only when the video subsystem started, so that the destructor's quit matches a
    // successful init.
    bool video = false;
    // Stays empty when the caller gave a data directory: only a directory made here is removed at
    // the end.
    std::string tempDir;
    std::string previousAssetRoot;
    bool launched = false;

    // Touches to hand over when the frame counter reaches exactly this number; they go to the
    // dispatcher in one call, so a multitap's two touches arrive as one event.
    struct Pending {
        uint64_t frame;
        bool began;
        std::vector<Touch> touches;
    };
    std::vector<Pending> touches;

    // Guards the lists below and the asset set, which worker threads may add to while dump()
    // empties them.
    std::mutex recordMutex;
    json audio = json::array(), host = json::array(), http = json::array(), log = json::array();
    std::set<std::string> assets;  // asset paths resolved since the last dump

    // Stamps the entry with the time stored at the end of the last step, so what is recorded
    // during a frame's main loop carries the time of the frame before. It takes recordMutex
    // itself, so the caller must not hold it.
    void record(json& list, json entry) {
        std::lock_guard<std::mutex> lock(recordMutex);
        entry["t"] = r3(gameTime.load());
        list.push_back(std::move(entry));
    }

    void deliverTouches();
    void step();
    bool renderFrame();
};

Session::Session(Config config) : config_(std::move(config)), impl_(std::make_unique<Impl>()) {
    assert(!g_current && "one headless Session at a time: end the previous one first");
    g_current = this;
    Impl& m = *impl_;

    // Kept before the override below, so that the destructor can put it back for whatever runs
    // next in the process.
    m.previousAssetRoot = files::assetRoot();
    if (!config_.assetRoot.empty()) files::setAssetRoot(config_.assetRoot);
    if (config_.dataDir.empty()) {
        m.tempDir = makeTempDir();
        if (m.tempDir.empty()) log::error(kTag, "cannot make a temporary data directory");
        // Written back into the config, so config() names the directory really in use. If none
        // could be made it stays empty, and the writable directory is left as it was.
        config_.dataDir = m.tempDir;
    }
    if (!config_.dataDir.empty()) files::setWritableDir(config_.dataDir);
    device::setLanguageOverride(config_.language);

    // SDL reads the driver hint when video starts, so it must be set before SDL_InitSubSystem.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    m.video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!m.video) log::error(kTag, std::string("cannot start offscreen video: ") + SDL_GetError());
    m.surface =
        SDL_CreateRGBSurfaceWithFormat(0, config_.screenWidth, config_.screenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    // Draws straight into the surface's memory and needs no window. If either cannot be made the
    // session goes on without a renderer: frames still step, and drawing or capturing returns
    // false.
    m.sdl = m.surface ? SDL_CreateSoftwareRenderer(m.surface) : nullptr;
    if (m.sdl) {
        m.renderer = std::make_unique<SdlRenderer>(m.sdl, config_.screenWidth, config_.screenHeight, false);
        m.renderer->setShrinkToFrame(config_.shrinkToFrame);
        m.renderer->setDamageLimited(config_.damageLimited);
    } else {
        log::error(kTag, std::string("cannot make the software renderer: ") + SDL_GetError());
    }

    Director* d = Director::getInstance();
    // Clears what an earlier session left in the director before the new clock and sizes are set.
    d->reset();
    d->startAnimation();
    // The clock lives in Impl, so the destructor takes it away from the director before Impl is
    // freed.
    d->setClock(&m.clock);
    d->setFrameSize({static_cast<float>(config_.screenWidth), static_cast<float>(config_.screenHeight)});
    d->setContentScaleFactor(1.0f);
    d->setDisplayStats(false);  // each session starts as a fresh process would
    d->setDesignResolution({480, 960}, ResolutionPolicy::FixedWidth);
    TextureCache::getInstance()->removeAll();
    capture::dropPending();

    AudioEngine::setBackend(makeVirtualAudioBackend());
    // This observer and the ones below hold a reference to Impl, so each must be unset before the
    // session is gone.
    AudioEngine::getInstance()->setObserver([&m](const AudioCall& c) {
        m.record(m.audio, {{"op", c.op}, {"path", c.path}, {"loop", c.loop}});
    });
    host_calls::setHostCallObserver([&m](const std::string& method, const std::vector<std::string>& args) {
        m.record(m.host, {{"method", method}, {"args", args}});
    });
    HttpClient::getInstance()->setObserver([&m](const std::string& url) { m.record(m.http, {{"url", url}}); });
    // Paths go into a set: an asset read many times is dumped once, without a time.
    files::setAssetObserver([&m](const std::string& path) {
        std::lock_guard<std::mutex> lock(m.recordMutex);
        m.assets.insert(path);
    });
    log::setObserver([&m](log::Priority, const std::string& tag, const std::string& text) {
        m.record(m.log, {{"tag", tag}, {"text", text}});
    });
    // After the log is watched: what the store finds wrong at launch belongs in the first dump.
    Store::getInstance()->open("");
}

// The scene goes first, while the renderer and the observers still exist. Cached textures are
// dropped before the SDL renderer, because destroying that frees the textures made from it, and
// the surface goes after the renderer that draws into it.
Session::~Session() {
    Impl& m = *impl_;
    Director* d = Director::getInstance();
    d->reset();
    d->setClock(nullptr);
    capture::dropPending();
    delete Application::getInstance();  // the engine keeps the game's application for the run
    AudioEngine::getInstance()->end();
    // A request still in flight would otherwise deliver into the next session.
    HttpClient::getInstance()->shutdown();
    AudioEngine::getInstance()->setObserver(nullptr);
    host_calls::setHostCallObserver(nullptr);
    HttpClient::getInstance()->setObserver(nullptr);
    files::setAssetObserver(nullptr);
    log::setObserver(nullptr);
    TextureCache::getInstance()->removeAll();
    m.renderer.reset();
    if (m.sdl) SDL_DestroyRenderer(m.sdl);
    if (m.surface) SDL_FreeSurface(m.surface);
    if (m.video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Store::getInstance()->close();
    if (!m.tempDir.empty()) {
        std::error_code ec;
        // The error code overload reports a failed removal without throwing, which would end the
        // program in a destructor.
        std::filesystem::remove_all(m.tempDir, ec);
    }
    device::setLanguageOverride("");
    files::setAssetRoot(m.previousAssetRoot);
    g_current = nullptr;
}

void Session::setStored(const std::string& key, int value) { Store::getInstance()->setIntegerForKey(key, value); }

bool Session::launch(void (*initHook)()) {
    if (impl_->launched) {
        log::error(kTag, "launch called twice");
        return false;
    }
    // Set before the hook runs, so a launch that fails cannot be tried again in the same session.
    impl_->launched = true;
    if (initHook) initHook();
    // The hook, or the game before it, must have created the Application; the session's destructor
    // deletes it.
    Application* app = Application::getInstance();
    if (!app) {
        log::error(kTag, "the init hook made no Application");
        return false;
    }
    app->initSurfaceAttributes();
    Director* d = Director::getInstance();
    if (!d->getRenderView()) d->setRenderView(RenderView::create("headless"));
    if (!app->applicationDidFinishLaunching()) return false;
    driver::detail::runAfterLaunchHooks();
    return true;
}

// Moves the due entries out of the queue before dispatching any, so a handler that queues more
// touches does not disturb the loop. The frame must match exactly, so an entry has to be queued
// for a frame that is still to come.
void Session::Impl::deliverTouches() {
    TouchDispatcher& dispatcher = Director::getInstance()->touchDispatcher();
    std::vector<Pending> due;
    for (auto it = touches.begin(); it != touches.end();) {
        if (it->frame == frame) {
            due.push_back(std::move(*it));
            it = touches.erase(it);
        } else {
            ++it;
        }
    }
    for (const Pending& p : due) {
        if (p.began) {
            dispatcher.touchesBegan(p.touches);
        } else {
            dispatcher.touchesEnded(p.touches);
        }
    }
}

// One frame: the clock moves first, then touches are delivered, so the main loop that follows
// already sees both the new time and the input. The time for recorded entries is stored after that
// loop, before any capture is drawn.
void Session::Impl::step() {
    ++frame;
    // Set from the frame count, so the clock reads k/60 exactly rather than a running sum.
    clock.advance(static_cast<double>(frame) * kFrame - clock.now());
    deliverTouches();
    Director::getInstance()->mainLoop();
    gameTime.store(Director::getInstance()->getTime());
    // Only a capture asked for during the frame makes it draw.
    if (capture::hasPending()) {
        const bool drawn = renderFrame();
        // Pending captures are completed even when nothing could be drawn; they are then told
        // false instead of waiting for a later frame.
        capture::completePending([this, drawn](image::Pixels& px) { return drawn && renderer->readPixels(px); });
    }
}

// Draws the scene as it stands without moving time on, so it can be called repeatedly between
// steps. The only failure it reports is a missing renderer.
bool Session::Impl::renderFrame() {
    if (!renderer) return false;
    Director* d = Director::getInstance();
    const Viewport v = d->getViewport();
    renderer->beginFrame(v.pixelsPerUnit, Rect(v.x, v.y, v.width, v.height));
    d->drawFrame(*renderer);
    renderer->endFrame();
    return true;
}

void Session::advanceFrames(int frames) {
    for (int i = 0; i < frames; ++i) impl_->step();
}

void Session::advance(double seconds) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // times.
    if (!(seconds > 0.0)) return;
    // Rounds to the nearest frame: 0.5 s runs 30 frames, 0.01 s (0.6 of a frame) runs one and
    // 0.008 s (0.48) runs none.
    advanceFrames(static_cast<int>(std::llround(seconds * 60.0)));
}

void Session::tap(Vec2 point) {
    Touch t;
    t.id = 0;
    t.location = point;
    t.startLocation = point;
    // Called after frame 10, this begins the touch in frame 11 and ends it in frame 12, the two
    // frames run below.
    impl_->touches.push_back({impl_->frame + 1, true, {t}});
    impl_->touches.push_back({impl_->frame + 2, false, {t}});
    advanceFrames(2);
}

void Session::multitap(Vec2 a, Vec2 b) {
    Touch ta, tb;
    ta.id = 0;
    ta.location = ta.startLocation = a;
    tb.id = 1;
    tb.location = tb.startLocation = b;
    impl_->touches.push_back({impl_->frame + 1, true, {ta, tb}});
    impl_->touches.push_back({impl_->frame + 2, false, {ta, tb}});
    advanceFrames(2);
}

void Session::back() {
    // Handled at once, before the clock moves; the frame that follows lets the game act on it.
    Director::getInstance()->touchDispatcher().backKeyPressed();
    advanceFrames(1);
}

void Session::key(const std::string& name) {
    Director::getInstance()->touchDispatcher().keyPressed(name);
    advanceFrames(1);
}

void Session::background() { reportLifecycleEvent(true); }

void Session::foreground() { reportLifecycleEvent(false); }

bool Session::drawFrame() {
    if (!impl_->renderFrame()) return false;
    SDL_RenderFlush(impl_->sdl);  // drawing is queued: make the pixels land now
    return true;
}

void Session::redrawWhole() {
    if (impl_->renderer) impl_->renderer->invalidate();
}

// The pixels are read only after a successful draw, which also guarantees that the renderer
// exists.
bool Session::readFrame(image::Pixels& out) { return impl_->renderFrame() && impl_->renderer->readPixels(out); }

// Without a renderer it returns before the pending captures are touched, so they stay queued.
// Otherwise they get a copy of the pixels just read, and their result depends on that read alone,
// not on whether this PNG could be written.
bool Session::capture(const std::string& path) {
    Impl& m = *impl_;
    if (!m.renderFrame()) return false;
    image::Pixels pixels;
    const bool read = m.renderer->readPixels(pixels);
    const bool ok = read && image::savePngWithoutAlpha(pixels, path);
    // The game's own captures asked for meanwhile take the same frame.
    capture::completePending([&pixels, read](image::Pixels& out) {
        out = pixels;
        return read;
    });
    return ok;
}

json Session::dump() {
    Impl& m = *impl_;
    Director* d = Director::getInstance();
    json out;
    out["t"] = r3(d->getTime());
    Scene* shown = d->getRunningScene();
    // While a transition runs, the running scene is only its wrapper; the nodes dumped are those
    // of the scene coming in.
    if (auto* tr = dynamic_cast<TransitionScene*>(shown)) shown = tr->incoming().get();
    json nodes = json::array();
    if (shown) walk(*shown, nodes);
    const std::string scene = shownSceneName();
    out["scene"] = scene.empty() ? json(nullptr) : json(scene);
    out["transition"] = d->isInTransition();
    out["visible"] = {r3(d->getVisibleSize().width), r3(d->getVisibleSize().height)};
    out["nodes"] = std::move(nodes);
    {
        // Taking and emptying the lists under one lock puts each entry in exactly one dump, even
        // when a worker thread records meanwhile.
        std::lock_guard<std::mutex> lock(m.recordMutex);
        out["audio"] = std::exchange(m.audio, json::array());
        out["host"] = std::exchange(m.host, json::array());
        out["http"] = std::exchange(m.http, json::array());
        out["log"] = std::exchange(m.log, json::array());
        out["assets"] = std::exchange(m.assets, {});
    }
    json store = json::object();
    for (const auto& [key, value] : Store::getInstance()->allEntries()) store[key] = value;
    out["store"] = std::move(store);
    // Added last, so the game's sections are given a dump that already holds everything above.
    driver::detail::appendSections(out);
    return out;
}

double Session::time() const { return Director::getInstance()->getTime(); }

}  // namespace eng::headless
