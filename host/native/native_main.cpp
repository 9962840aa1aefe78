// The native launcher: the same start as the Java host without a JVM, with the desktop host answering the
// game's requests in a window. The launcher a desktop installs as `porcamo`; also the one for sanitizer runs
// and debugging under gdb.
#include <iostream>
#include <string>
#include <vector>

#include "engine/platform/runner.h"
#include "host/desktop/desktop_host.h"
#include "shell/init_hook.h"

namespace {

constexpr const char* kUsage =
    "Usage: porcamo [OPTION]...\n"
    "A tile-matching puzzle: feed the cats their sushi and free every one of them.\n"
    "\n"
    "  --window WxH           open the window at this size in pixels (else it fits the display)\n"
    "  --datadir DIR          keep the progress in DIR (else $XDG_DATA_HOME/porcamo)\n"
    "  --assets DIR           read the pictures and sounds from DIR\n"
    "  --server URL           ask this promotion server (http or https)\n"
    "  --state FILE           keep the game's state in FILE as it changes (for test drivers)\n"
    "  --headless --script FILE\n"
    "                         run the scripted driver without a window (FILE - for standard input)\n"
    "  --verbose              write every log line to standard error (also PORCAMO_VERBOSE=1);\n"
    "                         else only warnings and errors\n"
    "  --help                 show this and exit\n"
    "  --version              show the version and exit\n"
    "\n"
    "Keys: a click is a tap. In play the arrow keys move a cursor over the board and Enter or Space\n"
    "taps the piece under it; H shows a hint. Tab, Shift+Tab and the arrows move a focus over the\n"
    "buttons, Enter or Space presses it (on a result panel: next or retry even with no focus).\n"
    "Esc is the back key: pause and resume, close the how-to-play pages, leave a panel.\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args) {
        if (a == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--version") {
            std::cout << "porcamo " << PORCAMO_VERSION << "\n";
            return 0;
        }
    }
    // Quiet unless asked, from the first line on: the hook already logs.
    eng::chooseLogEcho(args);
    // The game's hook first: it registers the game's own options, such as --server, that the parse takes.
    porcamoInitHook();
    eng::RunOptions options;
    if (!eng::parseRunOptions(args, options)) {
        std::cerr << "Try 'porcamo --help' for the options.\n";
        return 2;
    }
    // Headless, the driver's report of each request is all there is: nothing is opened.
    if (options.headless) return eng::runApplication(options, nullptr);
    porcamo::desktop::DesktopHost host;
    HostBridge::setHost(&host);
    const int status = eng::runApplication(options, nullptr);
    HostBridge::setHost(nullptr);
    return status;
}
