// The desktop's frame loop around the frame step: paced to the animation interval while something moves,
// asleep until input or the next due timer while nothing does.
#include <algorithm>
#include <cmath>

#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/base/heap.h"
#include "engine/core/director.h"
#include "engine/platform/state_report.h"
#include "engine/platform/window_fit.h"
#include "engine/platform/window_loop.h"
#include "engine/platform/window_step.h"
#include "engine/render/capture_queue.h"

namespace eng {
namespace {

// The longest single sleep when nothing at all is due (a safety net, not a cadence).
constexpr double kLongestSleep = 10.0;

// Set when a scene has come on stage: its build and its first frame (the pictures decoded, shrunk and
// uploaded) leave freed memory that glibc keeps for the process; the frame after gives it back.
bool g_heapToTrim = true;

void trimHeapIfDue() {
    if (!g_heapToTrim) return;
    g_heapToTrim = false;
    heap::giveBack();
}

int loop(Window& w, WallClock& clock) {
    Director* d = Director::getInstance();
    double next = clock.now();
    while (w.running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handleEvent(w, e);
        if (!w.running) break;
        if (w.fitPending && (refitForFrame(w.window, w.fitWidth, w.fitHeight) || clock.now() > w.fitUntil))
            w.fitPending = false;
        if (!d->isAnimating()) {  // in the background: no frames; wait for the window to come back
            if (SDL_WaitEventTimeout(&e, 100)) handleEvent(w, e);
            next = clock.now();
            continue;
        }
        frameStep(w, clock);
        trimHeapIfDue();
        const double interval = d->getAnimationInterval();
        const double quiet = d->quietSpan();
        state_report::afterFrame(clock.now(), quiet > interval);
        if (quiet > interval && !w.exposed && !w.fitPending && !capture::hasPending()) {
            // Nothing moves: sleep until input, a task from another thread or the next due timer.
            const double wait = std::min(quiet, kLongestSleep);
            const bool woken = SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(wait * 1000.0))) != 0;
            if (woken) {
                // The time slept passes before the input lands, so what the input starts starts afresh.
                frameStep(w, clock);
                handleEvent(w, e);
            }
            next = clock.now();
            continue;
        }
        next += interval;
        const double now = clock.now();
        if (next > now) {
            SDL_Delay(static_cast<uint32_t>((next - now) * 1000.0));
        } else if (now - next > 0.25) {
            next = now;  // far behind (a debugger, a slow machine): do not rush to catch up
        }
    }
    return 0;
}

}  // namespace

int runWindow(const RunOptions& options, InitHook initHook) {
    state_report::setPath(options.statePath);
#if defined(__GLIBC__)
    // Pictures are decoded into blocks of megabytes that live for a moment: mapped apart and unmapped when
    // freed, they do not raise the heap for good (glibc would otherwise lift the threshold after the first).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    std::unique_ptr<WindowRun> run = openWindow(options, initHook);
    if (!run) return 1;
    Director::getInstance()->addSceneChangeHook([] { g_heapToTrim = true; });
    const int status = loop(run->w, run->clock);
    closeWindow(std::move(run));
    return status;
}

}  // namespace eng
