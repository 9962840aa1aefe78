// A browser shows no render node; WebGL is its GPU. Whether it is worth asking for is read on a throwaway
// canvas before the game's canvas is given any context: a canvas keeps the first kind of context it hands
// out, so a WebGL renderer made and dropped there would leave it no 2D context for the software renderer.
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "engine/platform/renderer_choice.h"

namespace eng {
namespace {

// The WebGL renderer's name as the game's GL would read it (empty: the browser gives no WebGL at all, as
// WebKit with WebGL turned off, where even the name WebGLRenderingContext is undefined).
// clang-format off
EM_JS(char*, probeWebGl, (), {
    let name = "";
    try {
        if (typeof WebGLRenderingContext !== "undefined") {
            const gl = document.createElement("canvas").getContext("webgl");
            if (gl) {
                name = String(gl.getParameter(gl.RENDERER) || "WebGL");
                const lose = gl.getExtension("WEBGL_lose_context");
                if (lose) lose.loseContext();
            }
        }
    } catch (e) {
        name = "";
    }
    const size = lengthBytesUTF8(name) + 1;
    const text = _malloc(size);
    stringToUTF8(name, text, size);
    return text;
});
// clang-format on

}  // namespace

bool platformHasGpu() {
    char* probed = probeWebGl();
    const std::string name = probed ? probed : "";
    std::free(probed);
    if (name.empty()) {
        log::write(log::Priority::Info, "Renderer", "the browser gives no WebGL");
        return false;
    }
    if (isSoftwareRasteriser(name)) {
        log::write(log::Priority::Info, "Renderer", "WebGL is " + name + ", a software rasteriser");
        return false;
    }
    return true;
}

}  // namespace eng
