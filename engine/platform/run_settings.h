// A run's settings: the game defines them, the engine knows only their names. Each is given as `--NAME VALUE` on
// the command line and as a `NAME VALUE` line before `launch` in a driver script, the script's line winning
// in a headless run. The game registers them before the command line is read (from its init hook).
#pragma once
#include <functional>
#include <map>
#include <string>

namespace eng::run_settings {

// The values of a run's settings, by name.
using Values = std::map<std::string, std::string>;

// Returns an error text for a value the setting refuses, empty when it is fine.
using Check = std::function<std::string(const std::string& value)>;

// Registers (or replaces) the setting `name`; kept for the life of the process.
void add(const std::string& name, Check check);
bool known(const std::string& name);
// The setting's check of `value`; an error text too for a name that is not a setting.
std::string check(const std::string& name, const std::string& value);

// The value this run was given: the running (or launching) headless session's, otherwise the window run's
// command line; empty when none was given.
std::string value(const std::string& name);

// The window run's values, from its command line (the runner sets them before launch).
void setWindowValues(Values values);

namespace detail {
std::string lookUp(const Values& values, const std::string& name);
const Values& windowValues();
}  // namespace detail

}  // namespace eng::run_settings
