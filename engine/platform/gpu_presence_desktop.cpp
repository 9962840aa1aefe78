// A render node is how a GPU shows itself to Mesa; without one OpenGL can only rasterise in software, and
// asking it would load the rasteriser for nothing.
#include <filesystem>

#include "engine/platform/renderer_choice.h"

namespace eng {

bool platformHasGpu() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

}  // namespace eng
