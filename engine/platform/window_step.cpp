// A window's run on every platform: opening it, events (mouse clicks and fingers as touches, Esc as the back
// key, a new window size as a new frame),
// and the frame step: one director frame, then, only when the picture may have changed, drawing into the frame
// texture, captures and the letterboxed present.
#include "engine/platform/window_step.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/platform/application.h"
#include "engine/platform/renderer_choice.h"
#include "engine/platform/window_fit.h"
#include "engine/platform/window_loop.h"
#include "engine/render/capture_queue.h"
#include "engine/render/texture.h"
#include "engine/services/audio.h"
#include "engine/services/files.h"
#include "engine/services/http.h"

namespace eng {
namespace {

constexpr const char* kTag = "Window";

// Posted by other threads (HTTP completions) through the director, so a sleeping loop wakes for them.
uint32_t g_wakeEvent = static_cast<uint32_t>(-1);
void wakeLoop() {
    SDL_Event e{};
    e.type = g_wakeEvent;
    SDL_PushEvent(&e);
}

void setIcon(SDL_Window* window) {
    const std::string icon = files::fullPath("icon.png");
    if (!files::exists(icon)) return;
    if (SDL_Surface* s = IMG_Load(icon.c_str())) {
        SDL_SetWindowIcon(window, s);
        SDL_FreeSurface(s);
    }
}

void applySurfaceAttributes() {
    const SurfaceAttributes a = Application::surfaceAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
}

// Mouse events come in window coordinates, which differ from output pixels on high-density screens.
bool mouseToDesign(const Window& w, int mx, int my, bool clamp, Vec2& out) {
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(w.window, &winW, &winH);
    SDL_GetRendererOutputSize(w.sdl, &outW, &outH);
    if (winW <= 0 || winH <= 0) return false;
    float ox = static_cast<float>(mx) * static_cast<float>(outW) / static_cast<float>(winW);
    float oy = static_cast<float>(my) * static_cast<float>(outH) / static_cast<float>(winH);
    const Letterbox box = w.renderer->currentLetterbox();
    if (clamp) {
        ox = std::clamp(ox, static_cast<float>(box.x), static_cast<float>(box.x + box.w));
        oy = std::clamp(oy, static_cast<float>(box.y), static_cast<float>(box.y + box.h));
    }
    Director* d = Director::getInstance();
    return outputToDesign(box, d->getViewport(), d->getVisibleSize(), ox, oy, clamp, out);
}

// The engine's name of a key (see isKeyName); empty for a key the game does not use.
std::string keyName(const SDL_Keysym& key) {
    switch (key.sym) {
        case SDLK_LEFT:
            return "left";
        case SDLK_RIGHT:
            return "right";
        case SDLK_UP:
            return "up";
        case SDLK_DOWN:
            return "down";
        case SDLK_TAB:
            return (key.mod & KMOD_SHIFT) ? "backtab" : "tab";
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "enter";
        case SDLK_SPACE:
            return "space";
        case SDLK_ESCAPE:
            return "escape";
        default:
            break;
    }
    if (key.sym >= SDLK_a && key.sym <= SDLK_z && !(key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)))
        return std::string(1, static_cast<char>('a' + (key.sym - SDLK_a)));
    return {};
}

void touch(TouchDispatcher& dispatcher, const std::vector<Touch>& touches, int phase) {
    if (touches.empty()) return;
    if (phase == 0) dispatcher.touchesBegan(touches);
    if (phase == 1) dispatcher.touchesMoved(touches);
    if (phase == 2) dispatcher.touchesEnded(touches);
}

void touch(TouchDispatcher& dispatcher, Vec2 at, Vec2 start, int phase) {
    Touch t;
    t.id = 0;
    t.location = at;
    t.startLocation = start;
    touch(dispatcher, std::vector<Touch>{t}, phase);
}

// A finger's place (0 … 1 across the window) in design units, as a mouse event's would be.
bool fingerToDesign(const Window& w, const SDL_TouchFingerEvent& f, bool clamp, Vec2& out) {
    int winW = 0, winH = 0;
    SDL_GetWindowSize(w.window, &winW, &winH);
    return mouseToDesign(w, static_cast<int>(std::lround(f.x * static_cast<float>(winW))),
                         static_cast<int>(std::lround(f.y * static_cast<float>(winH))), clamp, out);
}

// The engine's touch id of a finger: the lowest one no finger down holds, kept until the finger lifts.
int fingerTouchId(Window& w, SDL_FingerID finger, bool down) {
    auto it = std::find(w.fingers.begin(), w.fingers.end(), finger);
    if (it != w.fingers.end()) return static_cast<int>(it - w.fingers.begin());
    if (!down) return -1;
    it = std::find(w.fingers.begin(), w.fingers.end(), kNoFinger);
    if (it == w.fingers.end()) it = w.fingers.insert(w.fingers.end(), kNoFinger);
    *it = finger;
    w.fingerStarts.resize(w.fingers.size());
    return static_cast<int>(it - w.fingers.begin());
}

// Fingers put down (or lifted) together are one touch event, as two fingers are on a phone, and such an event
// acts on one button at most. SDL hands on each finger as an event of its own (a browser may even send one
// touch event per finger): together here means queued by the time the frame step reads the first of them.
std::vector<SDL_TouchFingerEvent> fingersTogether(const SDL_Event& first) {
    std::vector<SDL_TouchFingerEvent> together{first.tfinger};
    SDL_Event next;
    while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, first.type, first.type) == 1 &&
           next.tfinger.touchId == first.tfinger.touchId &&
           SDL_PeepEvents(&next, 1, SDL_GETEVENT, first.type, first.type) == 1)
        together.push_back(next.tfinger);
    return together;
}

void handleFingers(Window& w, TouchDispatcher& dispatcher, const SDL_Event& e) {
    const int phase = e.type == SDL_FINGERDOWN ? 0 : e.type == SDL_FINGERMOTION ? 1 : 2;
    std::vector<Touch> touches;
    for (const SDL_TouchFingerEvent& f : phase == 1 ? std::vector{e.tfinger} : fingersTogether(e)) {
        const int id = fingerTouchId(w, f.fingerId, phase == 0);
        if (id < 0) continue;
        Touch t;
        t.id = id;
        // A finger put down on the bars around the picture is no touch; one that moves or lifts there
        // counts at the picture's edge.
        if (!fingerToDesign(w, f, phase != 0, t.location)) {
            w.fingers[static_cast<size_t>(id)] = kNoFinger;
            continue;
        }
        // Where it went down stays with the finger: a tap counts where it began.
        if (phase == 0) w.fingerStarts[static_cast<size_t>(id)] = t.location;
        t.startLocation = w.fingerStarts[static_cast<size_t>(id)];
        touches.push_back(t);
        if (phase == 2) w.fingers[static_cast<size_t>(id)] = kNoFinger;
    }
    touch(dispatcher, touches, phase);
}

// The window's output changed size: the frame follows it, so the picture stays sharp and as large as fits.
void refitFrame(Window& w) {
    int fw = 0, fh = 0;
    if (SDL_GetRendererOutputSize(w.sdl, &fw, &fh) != 0 || fw <= 0 || fh <= 0) return;
    if (fw == w.renderer->width() && fh == w.renderer->height()) return;
    if (!w.renderer->resizeFrame(fw, fh)) return;
    Director* d = Director::getInstance();
    const Size visible = d->getVisibleSize();
    d->resizeFrame({static_cast<float>(fw), static_cast<float>(fh)});
    log::write(log::Priority::Info, kTag, "frame " + std::to_string(fw) + " x " + std::to_string(fh));
    if (d->frameVisibleSize() != visible)
        if (Application* app = Application::getInstance()) app->applicationScreenChanged();
}

constexpr const char* kNoDisplay =
    "no display to open the window on (DISPLAY or WAYLAND_DISPLAY); --headless --script FILE plays without one";

bool setInEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Without a display named (a shell over ssh) SDL would try every video driver and settle on its invisible
// one. A driver asked for by name is the user's to choose.
bool displayNamed() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    return setInEnvironment("DISPLAY") || setInEnvironment("WAYLAND_DISPLAY") || setInEnvironment("SDL_VIDEODRIVER");
#else
    return true;
#endif
}

// A display that could not be reached (a DISPLAY of no server) also ends in SDL's offscreen or dummy driver:
// a window there is never seen and its loop would run until killed.
bool onADisplay() {
    if (setInEnvironment("SDL_VIDEODRIVER")) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

void setBackground(Window& w, bool background) {
    if (w.inBackground == background) return;  // minimise also hides the window: report once
    w.inBackground = background;
    reportLifecycleEvent(background);
}

}  // namespace

void handleEvent(Window& w, const SDL_Event& e) {
    TouchDispatcher& dispatcher = Director::getInstance()->touchDispatcher();
    Vec2 at;
    switch (e.type) {
        case SDL_QUIT:
            w.running = false;
            break;
        case SDL_WINDOWEVENT:
            // Only a window out of sight is in the background. One that merely lost the focus (to another
            // window, or a page's blur) is still on show: it keeps moving and playing, and its first click
            // counts. A window given the focus is on show, whatever came before.
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
                setBackground(w, true);
            if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                setBackground(w, false);
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESTORED)
                w.exposed = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) refitFrame(w);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // A mouse's own touches (SDL's, where it makes them) come as mouse events too.
            if (e.tfinger.touchId != SDL_MOUSE_TOUCHID) handleFingers(w, dispatcher, e);
            break;
        case SDL_KEYDOWN:
            // The phone's own back key arrives as AC_BACK; Esc is the desktop's (through the key's name).
            if (e.key.keysym.sym == SDLK_AC_BACK) {
                if (!e.key.repeat) dispatcher.backKeyPressed();
            } else if (const std::string name = keyName(e.key.keysym); !name.empty()) {
                // Held arrows step on; a held Enter, Space, Esc or letter acts once.
                const bool arrow = name == "left" || name == "right" || name == "up" || name == "down";
                if (!e.key.repeat || arrow) dispatcher.keyPressed(name);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Clicks on the bars around the picture are not touches. A touch screen's fingers come as finger
            // events, and again as a mouse for the first finger: that copy is left out.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (e.button.button == SDL_BUTTON_LEFT && !w.mouseDown &&
                mouseToDesign(w, e.button.x, e.button.y, false, at)) {
                w.mouseDown = true;
                w.mouseStart = at;
                touch(dispatcher, at, at, 0);
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            if (!w.mouseDown) dispatcher.pointerMoved();
            if (w.mouseDown && mouseToDesign(w, e.motion.x, e.motion.y, true, at))
                touch(dispatcher, at, w.mouseStart, 1);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (e.button.button == SDL_BUTTON_LEFT && w.mouseDown) {
                w.mouseDown = false;
                if (mouseToDesign(w, e.button.x, e.button.y, true, at)) touch(dispatcher, at, w.mouseStart, 2);
            }
            break;
        default:
            break;
    }
}

namespace {

void drawFrame(Window& w, WallClock& clock, double frameStart) {
    Director* d = Director::getInstance();
    const Viewport v = d->getViewport();
    w.renderer->beginFrame(v.pixelsPerUnit, Rect(v.x, v.y, v.width, v.height));
    d->drawFrame(*w.renderer);
    capture::completePending([&w](image::Pixels& px) { return w.renderer->readPixels(px); });
    // The frame's own work, without the wait for the display: what the statistics overlay shows next frame.
    SDL_RenderFlush(w.sdl);
    d->reportFrameWork(clock.now() - frameStart);
    w.renderer->present();
}

}  // namespace

void frameStep(Window& w, WallClock& clock) {
    Director* d = Director::getInstance();
    const double frameStart = clock.now();
    d->mainLoop();
    if (!w.exposed && !d->needsDraw() && !capture::hasPending()) return;
    w.exposed = false;
    drawFrame(w, clock, frameStart);
}

bool outputToDesign(const Letterbox& box, const Viewport& view, Size visible, float ox, float oy, bool clamp,
                    Vec2& out) {
    float fx = 0, fy = 0;
    return outputToFrame(box, ox, oy, fx, fy) && view.toDesign(fx, fy, visible.height, clamp, out);
}

Window::~Window() {
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (window) SDL_DestroyWindow(window);
}

std::unique_ptr<WindowRun> openWindow(const RunOptions& options, InitHook initHook) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // inside a JVM, its handlers must stay
    // A click on a window without the focus is the player's first tap, not only the way to bring it forward.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Under the JVM the window class would read "java" in a task bar; SDL takes it only from the
    // environment, and a class the user has set is kept.
    setenv("SDL_VIDEO_X11_WMCLASS", options.windowClass.c_str(), 0);
    if (!displayNamed()) {
        log::error(kTag, kNoDisplay);
        return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log::error(kTag, std::string("cannot start video (no display? try --headless): ") + SDL_GetError());
        return nullptr;
    }
    if (!onADisplay()) {
        log::error(kTag, kNoDisplay);
        SDL_Quit();
        return nullptr;
    }
    if (initHook) initHook();
    Application* app = Application::getInstance();
    if (!app) {
        log::error(kTag, "the init hook made no Application");
        SDL_Quit();
        return nullptr;
    }
    app->initSurfaceAttributes();
    applySurfaceAttributes();

    auto run = std::make_unique<WindowRun>();
    Window& w = run->w;
    WallClock& clock = run->clock;
    // A size given on the command line stands; the default one is fitted to the display first.
    const bool fit = !options.windowSizeGiven;
    w.window = SDL_CreateWindow(options.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options.windowWidth, options.windowHeight,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (fit ? SDL_WINDOW_HIDDEN : 0));
    if (w.window && fit) {
        fitWindowToDisplay(w.window, options.windowWidth, options.windowHeight);
        w.fitPending = true;
        w.fitUntil = clock.now() + 0.5;
        w.fitWidth = options.windowWidth;
        w.fitHeight = options.windowHeight;
    }
    w.sdl = w.window ? createWindowRenderer(w.window) : nullptr;
    if (!w.sdl) {
        log::error(kTag, std::string("cannot open the window: ") + SDL_GetError());
        run.reset();
        delete Application::getInstance();
        SDL_Quit();
        return nullptr;
    }
    setIcon(w.window);
    int fw = 0, fh = 0;
    SDL_GetRendererOutputSize(w.sdl, &fw, &fh);  // followed when the window's size changes (refitFrame)
    log::write(log::Priority::Info, kTag, "frame " + std::to_string(fw) + " x " + std::to_string(fh));
    w.renderer = std::make_unique<SdlRenderer>(w.sdl, fw, fh, true);
    w.renderer->setKeepDecodedPixels(false);
    w.renderer->setShrinkToFrame(true);
    Director* d = Director::getInstance();
    d->setClock(&clock);
    d->setFrameSize({static_cast<float>(fw), static_cast<float>(fh)});
    d->startAnimation();
    if (!d->getRenderView()) d->setRenderView(RenderView::create(options.windowTitle));
    AudioEngine::setBackend(makeMixerAudioBackend());
    g_wakeEvent = SDL_RegisterEvents(1);
    if (g_wakeEvent != static_cast<uint32_t>(-1)) d->setWakeHandler(&wakeLoop);
    bool launched = false;
    if (!w.renderer->ok()) {
        log::error(kTag, "cannot make the frame texture");
    } else if (!app->applicationDidFinishLaunching()) {
        log::error(kTag, "the application did not finish launching");
    } else {
        launched = true;
    }
    if (!launched) {
        closeWindow(std::move(run));
        return nullptr;
    }
    return run;
}

void closeWindow(std::unique_ptr<WindowRun> run) {
    if (run) {
        Director* d = Director::getInstance();
        d->reset();
        d->setClock(nullptr);
        capture::dropPending();
        AudioEngine::getInstance()->end();
        HttpClient::getInstance()->shutdown();  // no completion may outlive the run's scenes
        d->setWakeHandler(nullptr);
        TextureCache::getInstance()->removeAll();
        run.reset();
    }
    delete Application::getInstance();
    SDL_Quit();
}

}  // namespace eng
