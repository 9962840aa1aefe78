// The application singleton and the render view.
#include "engine/platform/application.h"

#include <cassert>

#include "engine/services/device.h"

namespace eng {
namespace {
// Not owned: the constructor sets it and the destructor clears it, so getInstance() returns null
// before the first application and after its end.
Application* g_app = nullptr;
SurfaceAttributes g_surface;
}  // namespace

Application::Application() {
    assert(!g_app && "one Application per run: the engine deletes the previous one when its run ends");
    g_app = this;
}

Application::~Application() {
    // Only the registered instance clears the pointer; another one's end leaves it alone.
    if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() { return g_app; }

// Kept outside the object, so the values can be set without an Application and outlast one.
void Application::setSurfaceAttributes(const SurfaceAttributes& attrs) { g_surface = attrs; }

SurfaceAttributes Application::surfaceAttributes() { return g_surface; }

std::string Application::currentLanguageCode() { return device::languageCode(); }

std::shared_ptr<RenderView> RenderView::create(const std::string& name) { return std::make_shared<RenderView>(name); }

void RenderView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // The director holds the resolution, not this view: the last call through any view counts.
    Director::getInstance()->setDesignResolution({width, height}, policy);
}

}  // namespace eng
