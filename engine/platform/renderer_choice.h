// Which renderer a window draws with: the GPU's where there is one, SDL's own software renderer where
// OpenGL would only be a software rasteriser (engine-internal).
#pragma once
#include <string>

struct SDL_Renderer;
struct SDL_Window;

namespace eng {

// Makes the window's renderer (null when none can be made) and logs the choice once.
// PORCAMO_RENDERER=software or =gpu in the environment forces one, so that the two can be measured.
SDL_Renderer* createWindowRenderer(SDL_Window* window);

// Whether the platform has a GPU worth asking for (gpu_presence_*.cpp): on the desktop a render node, in a
// browser a WebGL that is not a software rasteriser, read before the window's canvas has any context.
bool platformHasGpu();

// True when an OpenGL renderer string names one of Mesa's software rasterisers.
bool isSoftwareRasteriser(const std::string& glRenderer);

}  // namespace eng
