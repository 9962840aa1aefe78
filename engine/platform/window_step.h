// What a window's run is made of on every platform (engine-internal): the window, its renderer and wall clock,
// the event handling and the one frame step an outer loop calls. The desktop's loop (window_loop.cpp) sleeps
// between steps; the browser's (browser_loop.cpp) is the page's animation-frame callback.
#pragma once
#include <memory>
#include <vector>

#include <SDL.h>

#include "engine/core/clock.h"
#include "engine/platform/runner.h"
#include "engine/render/sdl_renderer.h"

namespace eng {

// The only wall clock of the engine: it feeds the director in a window.
class WallClock : public Clock {
public:
    WallClock() : start_(SDL_GetPerformanceCounter()), freq_(static_cast<double>(SDL_GetPerformanceFrequency())) {}
    double now() override { return static_cast<double>(SDL_GetPerformanceCounter() - start_) / freq_; }

private:
    uint64_t start_;
    double freq_;
};

constexpr SDL_FingerID kNoFinger = -1;

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    bool mouseDown = false;
    std::vector<SDL_FingerID> fingers;  // the fingers down, at their touch ids (kNoFinger: a free id)
    std::vector<Vec2> fingerStarts;     // where each of them went down, at the same ids
    Vec2 mouseStart;                    // where the held mouse button went down
    bool inBackground = false;
    bool running = true;
    bool exposed = true;      // the window's pixels need drawing again whatever the scene did
    bool fitPending = false;  // the default window waits for its frame to be fitted once more
    double fitUntil = 0.0;
    int fitWidth = 0, fitHeight = 0;

    ~Window();
};

// A launched run: the window and its clock, on the heap, so that a loop the platform drives can reach them.
struct WindowRun {
    Window w;
    WallClock clock;
};

// Starts SDL's video, calls the init hook, opens the window and launches the application. Null (with the
// error logged and SDL stopped) when any step fails.
std::unique_ptr<WindowRun> openWindow(const RunOptions& options, InitHook initHook);
// Ends the run's scenes, transfers and sounds, closes the window and stops SDL.
void closeWindow(std::unique_ptr<WindowRun> run);

void handleEvent(Window& w, const SDL_Event& e);
// One frame: the director's frame, then drawing only when the picture may differ from the one on show.
void frameStep(Window& w, WallClock& clock);

}  // namespace eng
