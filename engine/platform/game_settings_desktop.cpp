// Where a desktop run's setting values are read: a headless session's script first, then the command line.
#include "engine/platform/game_settings.h"
#include "engine/platform/headless.h"
#include "engine/platform/internal.h"

namespace eng::game_settings {

std::string value(const std::string& name) {
    if (const headless::Session* s = headless::detail::current()) return detail::lookUp(s->config().settings, name);
    if (const headless::Config* pending = driver::detail::pendingConfig())
        return detail::lookUp(pending->settings, name);
    return detail::lookUp(detail::windowValues(), name);
}

}  // namespace eng::game_settings
