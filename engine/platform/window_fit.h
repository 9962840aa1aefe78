// The default window's size and place on the display (engine-internal).
#pragma once

struct SDL_Window;

namespace eng {

// Shows a window made hidden at width × height, shrunk as needed (keeping its shape) so that it fits the
// display's usable area, and centred there. Returns at once: the window manager frames the window in its own
// time, and refitForFrame then makes room for the frame as well.
void fitWindowToDisplay(SDL_Window* window, int width, int height);

// Once the window manager has framed the window, fits and centres it again, frame included. True when that
// is done or there is nothing to fit; false while no frame is known. The frame loop asks between frames for
// half a second at most, since without a window manager no frame ever comes; waiting here instead would hold
// back the first picture by that half second.
bool refitForFrame(SDL_Window* window, int width, int height);

}  // namespace eng
