// A browser shows no render node; WebGL is its GPU, and where the page cannot have a WebGL context SDL's
// accelerated renderer is not offered, so the software one draws.
#include "engine/platform/renderer_choice.h"

namespace eng {

bool platformHasGpu() { return true; }

}  // namespace eng
