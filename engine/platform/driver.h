// The headless driver: runs the game from a script of commands and prints each dump as one JSON line.
#pragma once
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/platform/headless.h"

namespace eng::driver {

// A section the game adds to every dump ("common", "game"); return a null json to leave it out.
void addDumpSection(const std::string& name, std::function<nlohmann::json()> section);

// A game-defined command accepted before launch (e.g. "level N"); the game's settings (run_settings.h) are
// accepted there too, as "NAME VALUE" lines. The handler returns an error text, or
// empty for success. The optional check looks at the arguments only, with no effect: the driver runs it
// when it checks the whole script, so a bad argument stops the script before any line has changed anything.
using CommandHandler = std::function<std::string(const std::vector<std::string>& args)>;
void addPreLaunchCommand(const std::string& name, CommandHandler handler, CommandHandler check = {});
// Called right after the launch steps succeeded, before the first frame (a pre-launch command can ask for
// it); every headless session's launch runs them, scripted or not. Kept for the life of the process.
void addAfterLaunchHook(std::function<void()> hook);

// The seed the script gave ("seed N"; 0 by default) for the game's random source.
unsigned long long seed();
// Whether a headless session runs (the driver or a test): the game's random source then starts from seed(),
// so a run repeats; otherwise it is seeded from the device.
bool sessionRunning();

// Builds the dump of the current frame (what "dump" prints).
nlohmann::json dump();

// Runs a script. Returns the exit status: 0, or non-zero after reporting a bad line with its number.
// The whole script is checked before anything runs, so a bad line changes nothing (2); a step that fails
// while running (launch, capture) stops the script with 1. `launch` calls `initHook` (when given; an
// Application made earlier is used otherwise); `base` gives the defaults the script's commands override.
int runScript(std::istream& in, std::ostream& out, std::ostream& err, void (*initHook)(), const headless::Config& base);
// The same with no init hook and the default configuration.
int runScript(std::istream& in, std::ostream& out, std::ostream& err);

// A script is a text of short lines; anything longer is a wrong file, not a script.
constexpr size_t kMaxScriptBytes = size_t{16} << 20;

// Runs the script at `path` ("-": standard input). Only a file or a pipe is read: a folder, a device, a socket
// or a script over kMaxScriptBytes fails with one line on `err` and status 2, having run nothing.
int runScriptFile(const std::string& path, std::ostream& out, std::ostream& err, void (*initHook)(),
                  const headless::Config& base);

}  // namespace eng::driver
