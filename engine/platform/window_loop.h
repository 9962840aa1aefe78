// The window backend: an SDL window, the GPU's renderer (SDL's software one without a GPU), wall time,
// mouse clicks as single touches (engine-internal).
#pragma once
#include "engine/base/types.h"
#include "engine/core/director.h"
#include "engine/platform/runner.h"
#include "engine/render/sdl_renderer.h"

namespace eng {

int runWindow(const RunOptions& options, InitHook initHook);

// A point of the window's output (pixels, y down) to design units of the visible area (y up), through the
// window's letterbox and the picture's place in the frame; false on either's bars (with `clamp`, only
// outside the window's letterbox).
bool outputToDesign(const Letterbox& box, const Viewport& view, Size visible, float ox, float oy, bool clamp,
                    Vec2& out);

}  // namespace eng
