// The launch options and the lifecycle forwarded to the application, on every platform.
#include "engine/platform/runner.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>

#include "engine/base/log.h"
#include "engine/base/quote.h"
#include "engine/platform/application.h"
#include "engine/platform/run_settings.h"

namespace eng {
namespace {

// The first 'x' splits the text, and each number must fill its side exactly: "540x960x2" fails
// because the second parse stops at the next 'x', and "x960" because the first finds no digits.
// The range test comes last, so a refused "8x960" has already written 8 and 960 to w and h.
bool parseSize(const std::string& text, int& w, int& h) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const char* b = text.data();
    auto [p1, e1] = std::from_chars(b, b + x, w);
    auto [p2, e2] = std::from_chars(b + x + 1, b + text.size(), h);
    return e1 == std::errc() && e2 == std::errc() && p1 == b + x && p2 == b + text.size() && w >= 16 && h >= 16 &&
           w <= 8192 && h <= 8192;
}

}  // namespace

// Options are stored in `out` as they are read, so after a false return it may hold part of the
// command line. Where an option is repeated, the last value wins.
bool parseRunOptions(const std::vector<std::string>& args, RunOptions& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--verbose") {
            // Taken before any line is logged, by chooseLogEcho.
        } else if (a == "--script" || a == "--assets" || a == "--datadir" || a == "--window" || a == "--state") {
            if (!hasValue) {
                std::cerr << "porcamo: " << a << " needs a value\n";
                return false;
            }
            // Stepping `i` here keeps the value from being read as the next argument. It is taken
            // as it stands, even when it starts with "--".
            const std::string& v = args[++i];
            if (a == "--script") {
                out.scriptPath = v;
                out.headless = true;
            } else if (a == "--assets") {
                out.assetRoot = v;
            } else if (a == "--datadir") {
                out.writableDir = v;
            } else if (a == "--state") {
                out.statePath = v;
            } else if (!parseSize(v, out.windowWidth, out.windowHeight)) {
                std::cerr << "porcamo: --window wants WIDTHxHEIGHT (16 to 8192 px), not " << quoted(v) << "\n";
                return false;
            } else {
                out.windowSizeGiven = true;
            }
        } else if (a.rfind("--", 0) == 0 && run_settings::known(a.substr(2))) {
            // The built-in names are matched first, so a game setting called "window", say, would
            // never reach this branch.
            if (!hasValue) {
                std::cerr << "porcamo: " << a << " needs a value\n";
                return false;
            }
            const std::string& v = args[++i];
            if (std::string why = run_settings::check(a.substr(2), v); !why.empty()) {
                std::cerr << "porcamo: " << a << " " << why << ", not " << quoted(v) << "\n";
                return false;
            }
            out.settings[a.substr(2)] = v;
        } else {
            std::cerr << "porcamo: unknown argument " << quoted(a) << "\n";
            return false;
        }
    }
    // Tested after the loop so that --headless and --script may come in either order. An empty
    // script path is refused here too.
    if (out.headless && out.scriptPath.empty()) {
        std::cerr << "porcamo: --headless needs --script FILE (or - for standard input)\n";
        return false;
    }
    return true;
}

// Looks through the raw arguments, so it does not depend on parseRunOptions having run. An empty
// PORCAMO_VERBOSE counts as unset, while "false" turns the echo on.
void chooseLogEcho(const std::vector<std::string>& args) {
    const char* env = std::getenv("PORCAMO_VERBOSE");
    const bool verbose =
        (env && *env && std::string(env) != "0") || std::find(args.begin(), args.end(), "--verbose") != args.end();
    log::setEchoThreshold(verbose ? log::Priority::Verbose : log::Priority::Warn);
}

// With no Application registered, the event is dropped, not kept for later.
void notifyEnterBackground() {
    if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
}

void notifyEnterForeground() {
    if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
}

}  // namespace eng
