// The game's own settings: their checks, and where a run's values are read.
#include "engine/platform/run_settings.h"

#include <utility>

namespace eng::run_settings {
namespace {

// A function-local static is built on first use, so a setting may be registered even while another
// file's globals are still being initialised.
std::map<std::string, Check>& checks() {
    static std::map<std::string, Check> registered;
    return registered;
}

Values& storedWindowValues() {
    static Values values;
    return values;
}

}  // namespace

// A name that is absent and one stored with an empty value both give an empty string; callers
// cannot tell them apart.
std::string detail::lookUp(const Values& values, const std::string& name) {
    const auto it = values.find(name);
    return it == values.end() ? std::string() : it->second;
}

const Values& detail::windowValues() { return storedWindowValues(); }

void add(const std::string& name, Check check) { checks()[name] = std::move(check); }

bool known(const std::string& name) { return checks().count(name) != 0; }

std::string check(const std::string& name, const std::string& value) {
    const auto it = checks().find(name);
    if (it == checks().end()) return "unknown setting " + name;
    // A setting registered with an empty Check accepts every value; calling the empty function
    // would throw.
    return it->second ? it->second(value) : std::string();
}

void setWindowValues(Values values) { storedWindowValues() = std::move(values); }

}  // namespace eng::run_settings
