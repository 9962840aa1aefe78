// Fitting the default window to the display: a 540 x 960 window on a 1366 x 768 laptop screen would lose its
// title bar and its bottom rows, and on a 3840 x 2160 one would fill not half its height.
#include "engine/platform/window_fit.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

namespace eng {
namespace {

struct Frame {
    int top = 0, left = 0, bottom = 0, right = 0;
};

void place(SDL_Window* window, const SDL_Rect& usable, const Frame& f, int width, int height) {
    const auto [w, h] = fittedWindowSize(width, height, usable.w - f.left - f.right, usable.h - f.top - f.bottom);
    SDL_SetWindowSize(window, w, h);
    // SDL places the inside of the window; its frame goes around it.
    SDL_SetWindowPosition(window, usable.x + f.left + std::max(0, (usable.w - f.left - f.right - w) / 2),
                          usable.y + f.top + std::max(0, (usable.h - f.top - f.bottom - h) / 2));
    // The window manager answers in its own time; the frame's pixel size is read right after this.
    for (int i = 0; i < 50; ++i) {
        SDL_PumpEvents();
        int nowW = 0, nowH = 0;
        SDL_GetWindowSize(window, &nowW, &nowH);
        if (nowW == w && nowH == h) break;
        SDL_Delay(10);
    }
}

bool usableBounds(SDL_Window* window, SDL_Rect& usable) {
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    return SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0;
}

}  // namespace

WindowSize fittedWindowSize(int width, int height, int roomWidth, int roomHeight) {
    if (width <= 0 || height <= 0) return {16, 16};
    const int times = std::min(std::max(roomWidth, 0) / width, std::max(roomHeight, 0) / height);
    if (times >= 1) return {width * times, height * times};
    const double scale =
        std::max(0.0, std::min(static_cast<double>(roomWidth) / width, static_cast<double>(roomHeight) / height));
    return {std::max(16, static_cast<int>(std::floor(width * scale))),
            std::max(16, static_cast<int>(std::floor(height * scale)))};
}

void fitWindowToDisplay(SDL_Window* window, int width, int height) {
    SDL_Rect usable{};
    // The frame is known only once the window manager has framed the window: fit without it and show.
    if (usableBounds(window, usable)) place(window, usable, {}, width, height);
    SDL_ShowWindow(window);
}

bool refitForFrame(SDL_Window* window, int width, int height) {
    SDL_Rect usable{};
    if (!usableBounds(window, usable)) return true;
    Frame f;
    if (SDL_GetWindowBordersSize(window, &f.top, &f.left, &f.bottom, &f.right) != 0 ||
        !(f.top || f.left || f.bottom || f.right))
        return false;
    place(window, usable, f, width, height);
    return true;
}

}  // namespace eng
