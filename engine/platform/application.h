// The game's application object: the engine tells the game through it that the process started, that
// launching finished, and that the application goes to the background or comes back.
#pragma once
#include <memory>
#include <string>

#include "engine/base/types.h"
#include "engine/core/director.h"

namespace eng {

struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    // Before the render view is created.
    virtual void initSurfaceAttributes() {}
    // Launching has finished: set up and run the first scene. False aborts the run.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // The screen took a shape that asks for another visible size (a window resized, a phone turned): the
    // scene on show keeps its own until the game lays out scenes anew (Director::fitVisibleToFrame).
    virtual void applicationScreenChanged() {}

    static void setSurfaceAttributes(const SurfaceAttributes& attrs);
    static SurfaceAttributes surfaceAttributes();
    // The device language as an ISO 639-1 code ("ja", "zh", "en", …).
    static std::string currentLanguageCode();
};

// The render view: the window (or offscreen surface) and the design resolution mapping onto it.
class RenderView {
public:
    static std::shared_ptr<RenderView> create(const std::string& name);
    explicit RenderView(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    // Sets the director's design resolution; the visible size follows from the frame size.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);

private:
    std::string name_;
};

}  // namespace eng
