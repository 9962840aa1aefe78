// The default window's size and place on the display (engine-internal).
#pragma once

struct SDL_Window;

namespace eng {

struct WindowSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The default window's size where roomWidth × roomHeight pixels are free for its inside: the largest whole
// multiple of width × height that fits (twice 540 × 960 on a 3840 × 2160 screen), so the picture keeps the
// design's proportions at a size the art was drawn for; when even one time does not fit, shrunk to fit,
// keeping its shape. Never below 16 × 16.
WindowSize fittedWindowSize(int width, int height, int roomWidth, int roomHeight);

// Shows a window made hidden at width × height, sized by fittedWindowSize for the display's usable area, and
// centred there. Returns at once: the window manager frames the window in its own
// time, and refitForFrame then makes room for the frame as well.
void fitWindowToDisplay(SDL_Window* window, int width, int height);

// Once the window manager has framed the window, fits and centres it again, frame included. True when that
// is done or there is nothing to fit; false while no frame is known. The frame loop asks between frames for
// half a second at most, since without a window manager no frame ever comes; waiting here instead would hold
// back the first picture by that half second.
bool refitForFrame(SDL_Window* window, int width, int height);

}  // namespace eng
