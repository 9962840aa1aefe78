// Where a desktop run's setting values are read: a headless session's script first, then the command line.
#include "engine/platform/headless.h"
#include "engine/platform/internal.h"
#include "engine/platform/run_settings.h"

namespace eng::run_settings {

std::string value(const std::string& name) {
    if (const headless::Session* s = headless::detail::current()) return detail::lookUp(s->config().settings, name);
    if (const headless::Config* pending = driver::detail::pendingConfig())
        return detail::lookUp(pending->settings, name);
    return detail::lookUp(detail::windowValues(), name);
}

}  // namespace eng::run_settings
