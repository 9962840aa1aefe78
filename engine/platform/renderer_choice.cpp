// The window's renderer. On Mesa's llvmpipe our scenes cost about three times the CPU of SDL's software
// renderer (its threads rasterise every frame) and the rasteriser adds some 90 MiB of memory, so without a
// GPU the software renderer draws; with one, the GPU does.
#include "engine/platform/renderer_choice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <SDL.h>

#include "engine/base/log.h"

namespace eng {
namespace {

constexpr const char* kTag = "Renderer";
constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

// The OpenGL renderer string of an OpenGL renderer (its context is current after creation); empty otherwise.
std::string glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name).rfind("opengl", 0) != 0) return {};
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : std::string();
}

SDL_Renderer* software(SDL_Window* window, const std::string& why) {
    // Otherwise SDL would show the software renderer's frames through an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (r) {
        log::write(log::Priority::Info, kTag, "drawing in software: " + why);
    } else {
        log::error(kTag, std::string("cannot make the software renderer: ") + SDL_GetError());
    }
    return r;
}

}  // namespace

bool isSoftwareRasteriser(const std::string& glRenderer) {
    std::string lower = glRenderer;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

SDL_Renderer* createWindowRenderer(SDL_Window* window) {
    const char* forced = std::getenv("PORCAMO_RENDERER");
    const std::string force = forced ? forced : "";
    if (force == "software") return software(window, "PORCAMO_RENDERER=software");
    if (force != "gpu" && !platformHasGpu()) return software(window, "no GPU, OpenGL would rasterise on the CPU");
    SDL_Renderer* r = SDL_CreateRenderer(
        window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    if (!r) return software(window, std::string("no accelerated renderer (") + SDL_GetError() + ")");
    const std::string gl = glRendererName(r);
    if (force != "gpu" && isSoftwareRasteriser(gl)) {
        SDL_DestroyRenderer(r);
        return software(window, "OpenGL is " + gl + ", a software rasteriser");
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    log::write(log::Priority::Info, kTag,
               std::string("drawing with ") + info.name + (gl.empty() ? std::string() : " on " + gl));
    return r;
}

}  // namespace eng
