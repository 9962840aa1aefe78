// A page's setting values: what its launcher read from the page's address.
#include "engine/platform/run_settings.h"

namespace eng::run_settings {

std::string value(const std::string& name) { return detail::lookUp(detail::windowValues(), name); }

}  // namespace eng::run_settings
