// The browser's frame loop around the frame step. The page's animation-frame callback calls the step while
// something moves; at rest no callback is asked for at all (no work at rest), only a timer for the next due
// timer, and any input, page event or reply (an SDL event, the director's wake-up) asks for a frame again.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>

#include <SDL.h>

#include "engine/core/director.h"
#include "engine/platform/browser_loop.h"
#include "engine/platform/driver.h"
#include "engine/platform/framebuffer_status_cache.h"
#include "engine/platform/run_settings.h"
#include "engine/platform/scene_name.h"
#include "engine/platform/window_step.h"
#include "engine/render/capture_queue.h"
#include "engine/services/http.h"

namespace eng {
namespace {

// The longest single rest when nothing at all is due (a safety net, not a cadence).
constexpr double kLongestRest = 10.0;

struct Page {
    std::unique_ptr<WindowRun> run;
    bool frameAsked = false;
    bool resting = false;
    long restTimer = 0;  // emscripten_set_timeout's id while resting with a due timer
    int rests = 0;
    std::string published;  // the scene last published, and whether a transition ran then
    bool publishedTransition = false;
};

// What the page is doing, for whoever drives it from outside (the browser test waits on it instead of
// guessing how long an animation takes): the scene on show, whether a transition runs, whether the loop
// rests, the seconds until its next due timer then, how many rests there have been, and how many HTTP requests
// are still out (a rest with none out comes after every reply has been handled).
// clang-format off
EM_JS(void, publishState, (const char* scene, int transition, int resting, double due, int rests, int requests), {
    window.porcamoState = {scene: UTF8ToString(scene), transition: !!transition, resting: !!resting, due: due,
                           rests: rests, requests: requests};
});
// clang-format on

Page& page() {
    static Page p;
    return p;
}

void publish(bool resting, double due) {
    Page& p = page();
    p.published = shownSceneName();
    p.publishedTransition = Director::getInstance()->isInTransition();
    publishState(p.published.c_str(), p.publishedTransition, resting, std::min(due, 1.0e6), p.rests,
                 static_cast<int>(HttpClient::getInstance()->pendingRequests()));
}

// While frames run, the scene's name is published as it changes (a scene may keep moving, never resting).
void publishSceneChange() {
    const Page& p = page();
    if (Director::getInstance()->isInTransition() != p.publishedTransition || shownSceneName() != p.published)
        publish(false, 0.0);
}

void step();

EM_BOOL onAnimationFrame(double, void*) {
    page().frameAsked = false;
    step();
    return EM_FALSE;
}

void askFrame() {
    Page& p = page();
    if (p.frameAsked) return;
    p.frameAsked = true;
    emscripten_request_animation_frame(onAnimationFrame, nullptr);
}

void wake() {
    Page& p = page();
    // Whoever waits on the page sees at once that it has work again, not the rest it had before this event
    // (a tap's end may come just after the frame that took its start had rested).
    if (p.resting) publish(false, 0.0);
    if (p.restTimer) {
        emscripten_clear_timeout(p.restTimer);
        p.restTimer = 0;
    }
    askFrame();
}

void onRestTimer(void*) {
    page().restTimer = 0;
    askFrame();
}

// Called by SDL for every event as it is queued (the page's input, visibility, the director's wake-up).
int onEvent(void*, SDL_Event* e) {
    // SDL_PollEvent queues a marker of its own each time it pumps; waking for it would make every frame ask
    // for the next one.
    if (e->type == SDL_POLLSENTINEL) return 0;
    wake();
    return 0;
}

void rest(double seconds) {
    Page& p = page();
    p.resting = true;
    ++p.rests;
    publish(true, seconds);
    p.restTimer = emscripten_set_timeout(onRestTimer, std::min(seconds, kLongestRest) * 1000.0, nullptr);
}

void step() {
    Page& p = page();
    Window& w = p.run->w;
    Director* d = Director::getInstance();
    if (p.resting) {
        // The time rested passes before the input lands, so what the input starts starts afresh.
        p.resting = false;
        publish(false, 0.0);
        if (d->isAnimating()) frameStep(w, p.run->clock);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(w, e);
    if (!d->isAnimating()) {  // the page is hidden: no frames until it shows again (an event)
        p.resting = true;
        return;
    }
    frameStep(w, p.run->clock);
    const double quiet = d->quietSpan();
    if (quiet > d->getAnimationInterval() && !w.exposed && !capture::hasPending()) {
        rest(quiet);
        return;
    }
    publishSceneChange();
    askFrame();
}

}  // namespace

bool runPage(const RunOptions& options, InitHook initHook) {
    Page& p = page();
    run_settings::setWindowValues(options.settings);
    p.run = openWindow(options, initHook);
    if (!p.run) return false;
    keepFramebufferStatus();
    SDL_AddEventWatch(onEvent, nullptr);
    askFrame();
    return true;
}

// A page runs no scripted session: the game seeds its random source from the device.
bool driver::sessionRunning() { return false; }
unsigned long long driver::seed() { return 0; }

}  // namespace eng
