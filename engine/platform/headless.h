// A headless session: offscreen SDL, software renderer, silent audio on the virtual clock, exact 1/60 s
// frames. The driver's script commands map onto it, and tests use it directly.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/types.h"
#include "engine/render/image.h"

namespace eng::headless {

struct Config {
    int screenWidth = 1080, screenHeight = 1920;  // device pixels
    std::string language;                         // empty: the environment's
    std::string dataDir;                          // writable directory; empty: a fresh temporary one
    std::string assetRoot;                        // empty: the build's asset tree
    std::map<std::string, std::string> settings;  // the game's own settings by name (run_settings.h)
    unsigned long long seed = 0;
    // Pictures uploaded at the screen's density, as a window draws them (benchmarks of the window's cost);
    // off, captures keep every pixel of a picture.
    bool shrinkToFrame = false;
    // Each frame drawn again only where its draws differ from the last frame's, as a software window does.
    bool damageLimited = false;
};

class Session {
public:
    explicit Session(Config config);
    ~Session();  // stops everything it started and frees the scene
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Stores an integer as a previous run would have (before launch).
    void setStored(const std::string& key, int value);
    // Calls the game's init hook (when given), then the launch steps and, when they succeed, the driver's
    // after-launch hooks; runs no frame yet.
    bool launch(void (*initHook)());

    void advanceFrames(int frames);
    void advance(double seconds);  // rounds to whole 1/60 s frames
    // A touch that begins at the design point in the next frame and ends there one frame later; runs
    // those two frames, so the game has seen the whole tap when it returns.
    void tap(Vec2 point);
    // Two touches (ids 0 and 1) that begin together and end in the same event; also two frames.
    void multitap(Vec2 a, Vec2 b);
    // The phone's back key, pressed between two frames; runs the next frame.
    void back();
    // A key by name (see isKeyName; "escape" is the back key), pressed between two frames; runs the next frame.
    void key(const std::string& name);
    // The application's lifecycle callbacks, through the same path as a window's minimise and restore.
    void background();
    void foreground();
    // Draws the current frame into the offscreen target and waits for the pixels (what capture does
    // before it saves; benchmarks time it). False when there is no renderer.
    bool drawFrame();
    // Draws the current frame and reads its pixels back; false on failure.
    bool readFrame(image::Pixels& out);
    // The next frame drawn or read is drawn whole, whatever the last one was.
    void redrawWhole();
    // Draws the current frame and writes it as PNG (the path as given); false on failure.
    bool capture(const std::string& path);
    // The dump of the current state (and what was recorded since the previous dump: audio, host, http and log
    // entries, and "assets", the asset paths read, sorted and each once).
    nlohmann::json dump();
    double time() const;
    const Config& config() const { return config_; }

private:
    Config config_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng::headless
