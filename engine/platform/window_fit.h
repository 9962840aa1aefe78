// The default window's size and place on the display (engine-internal).
#pragma once

struct SDL_Window;

namespace eng {

// Shows a window made hidden at width × height, shrunk as needed (keeping its shape) so that it and its
// window manager's frame fit the display's usable area, and centred there.
void fitWindowToDisplay(SDL_Window* window, int width, int height);

}  // namespace eng
