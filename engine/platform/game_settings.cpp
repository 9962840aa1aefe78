// The game's own settings: their checks, and where a run's values are read.
#include "engine/platform/game_settings.h"

#include <utility>

#include "engine/platform/headless.h"
#include "engine/platform/internal.h"

namespace eng::game_settings {
namespace {

// Built on first call, so add() also works from another file's static initialiser, whatever the
// order.
std::map<std::string, Check>& checks() {
    static std::map<std::string, Check> registered;
    return registered;
}

Values& windowValues() {
    static Values values;
    return values;
}

// A name that was not set reads as an empty string, the same as one set to nothing.
std::string lookUp(const Values& values, const std::string& name) {
    const auto it = values.find(name);
    return it == values.end() ? std::string() : it->second;
}

}  // namespace

void add(const std::string& name, Check check) { checks()[name] = std::move(check); }

bool known(const std::string& name) { return checks().count(name) != 0; }

// An empty answer means the value is accepted; a setting added with a null check accepts any
// value.
std::string check(const std::string& name, const std::string& value) {
    const auto it = checks().find(name);
    if (it == checks().end()) return "unknown setting " + name;
    return it->second ? it->second(value) : std::string();
}

// The first source that exists answers alone: a name missing from a running session's settings
// reads as empty.
std::string value(const std::string& name) {
    if (const headless::Session* s = headless::detail::current()) return lookUp(s->config().settings, name);
    if (const headless::Config* pending = driver::detail::pendingConfig()) return lookUp(pending->settings, name);
    return lookUp(windowValues(), name);
}

void setWindowValues(Values values) { windowValues() = std::move(values); }

}  // namespace eng::game_settings
