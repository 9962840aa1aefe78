// Glue between the headless session and the script driver (engine-internal).
#pragma once
#include <nlohmann/json_fwd.hpp>

namespace eng::headless {
class Session;
struct Config;
namespace detail {
// The session that is running, or null; the driver's dump() and seed() and the game's settings read it.
Session* current();
}  // namespace detail
}  // namespace eng::headless

namespace eng::driver::detail {
// The configuration a script is building before its launch, or null.
const headless::Config* pendingConfig();
// Adds the game's dump sections to a dump.
void appendSections(nlohmann::json& dump);
// Runs the after-launch hooks; the session calls it once its launch steps succeeded, so a script and a test
// driving a session directly start the same way.
void runAfterLaunchHooks();
}  // namespace eng::driver::detail
