// armpreview: plays an armature's movement in a window, or writes its frames as PNG files headless.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/sdl_renderer.h"
#include "preview.h"

namespace {

// Headless: a software renderer on a surface; frame 0 is the pose right after play().
int writePngs(armpreview::Preview& preview, const armpreview::Options& o) {
    // Design units times the scale, cut to whole pixels: 480 x 854 at 1.5 gives 720 x 1281.
    const int pw = static_cast<int>(static_cast<float>(o.width) * o.pixelScale);
    const int ph = static_cast<int>(static_cast<float>(o.height) * o.pixelScale);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_RGBA32);
    // A failed surface skips this call, so the one check below covers both failures.
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!sdl) {
        std::fprintf(stderr, "armpreview: no software renderer: %s\n", SDL_GetError());
        return 1;
    }
    std::error_code ec;
    // With an error_code this does not throw; a directory that could not be made shows up as a
    // failed write of the first picture.
    std::filesystem::create_directories(o.pngDir, ec);
    int status = 0;
    {
        // The inner block ends this wrapper's life before the SDL renderer it draws with is
        // destroyed.
        eng::SdlRenderer renderer(sdl, pw, ph, false);
        // One more than a pass, since frame 0 is the starting pose: a movement of 30 frames gives
        // frames 0 to 30.
        const int frames = o.frames > 0 ? o.frames : preview.framesPerPass() + 1;
        int written = 0;
        for (int f = 0; f < frames && status == 0; ++f) {
            // Skipped frames are still stepped, only not drawn, so the motion keeps its speed.
            // With every = 3 and 10 frames, 0, 3, 6 and 9 are written; every must not be 0.
            if (f % o.every == 0) {
                renderer.beginFrame(o.pixelScale);
                preview.draw(renderer);
                eng::image::Pixels pixels;
                char name[32];
                // The number is the director frame, not a running count, so names have gaps when
                // every is above 1.
                std::snprintf(name, sizeof name, "frame_%04d.png", f);
                const std::string path = (std::filesystem::path(o.pngDir) / name).string();
                if (!renderer.readPixels(pixels) || !eng::image::savePngWithoutAlpha(pixels, path)) {
                    std::fprintf(stderr, "armpreview: cannot write %s\n", path.c_str());
                    status = 1;
                }
                ++written;
            }
            preview.step();
        }
        std::printf("%d frames written to %s\n", written, o.pngDir.c_str());
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    return status;
}

// Returns false only for the keys that quit; unknown keys are ignored and keep the window open.
bool handleKey(armpreview::Preview& preview, SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_q:
            return false;
        case SDLK_SPACE:
            preview.cycleMovement(0);
            break;
        case SDLK_RIGHT:
            preview.cycleMovement(1);
            break;
        case SDLK_LEFT:
            preview.cycleMovement(-1);
            break;
        case SDLK_p:
            preview.togglePause();
            break;
        case SDLK_b:
            preview.toggleBounds();
            break;
        default:
            break;
    }
    return true;
}

// A window stepped in whole 1/60 s frames as wall time passes (this tool is its own backend).
int runWindow(armpreview::Preview& preview, const armpreview::Options& o) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "armpreview: no video: %s\n", SDL_GetError());
        return 1;
    }
    const int pw = static_cast<int>(static_cast<float>(o.width) * o.pixelScale);
    const int ph = static_cast<int>(static_cast<float>(o.height) * o.pixelScale);
    SDL_Window* window = SDL_CreateWindow(preview.title().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pw,
                                          ph, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    // Falls back to software drawing where no accelerated renderer can be made.
    if (window && !sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) {
        // The error text is read before the clean-up calls, which could replace it.
        std::fprintf(stderr, "armpreview: no window: %s\n", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    {
        eng::SdlRenderer renderer(sdl, pw, ph, true);
        const Uint64 frequency = SDL_GetPerformanceFrequency();
        const Uint64 start = SDL_GetPerformanceCounter();
        long long stepped = 0;
        bool running = true;
        while (running) {
            SDL_Event e;
            // Empties the whole queue on each pass. A quit only clears the flag, so the current
            // pass still steps and draws once before the loop ends.
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT) running = false;
                if (e.type == SDL_KEYDOWN && !handleKey(preview, e.key.keysym.sym)) running = false;
            }
            // Measured from the fixed start and not summed from pass to pass, so rounding errors
            // do not build up.
            const double seconds =
                static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(frequency);
            const auto due = static_cast<long long>(seconds * 60.0);
            // Steps up to the frames due by now, at most 10 a pass, so slow stepping cannot keep
            // the window from handling events.
            for (int guard = 0; stepped < due && guard < 10; ++guard, ++stepped) preview.step();
            // With 60 stepped and 200 due, the loop reaches 70 and this jumps to 199: 129 frames
            // are dropped and one is left for the next pass. When the loop has caught up, this
            // changes nothing.
            stepped = std::max(stepped, due - 1);  // after a stall, do not race to catch up
            // Set on each pass so that a title changed by a key shows at once.
            SDL_SetWindowTitle(window, preview.title().c_str());
            renderer.beginFrame(o.pixelScale);
            preview.draw(renderer);
            renderer.present();
            // Gives the processor a short rest, as the loop redraws even when no step is due.
            SDL_Delay(2);
        }
    }
    // Released in reverse order of creation: renderer, window, then SDL itself.
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    armpreview::Options options;
    // Exit code 2 means an unusable command line; 1 means the file could not be loaded, no
    // renderer could be made or a picture could not be written.
    if (!armpreview::parseOptions(std::vector<std::string>(argv + 1, argv + argc), options)) return 2;
    armpreview::Preview preview(options);
    if (!preview.load()) return 1;
    // The list needs the loaded file but no SDL, so it is printed before either output is set up.
    if (options.list) {
        preview.printList();
        return 0;
    }
    // A PNG directory selects the headless path, which never starts SDL's video and so needs no
    // display.
    return options.pngDir.empty() ? runWindow(preview, options) : writePngs(preview, options);
}
