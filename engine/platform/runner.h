// Runs the frame loop on the calling thread: in a real window or headless under a script.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {

struct RunOptions {
    bool headless = false;
    std::string scriptPath;                     // headless: a file, or "-" for standard input
    int windowWidth = 540, windowHeight = 960;  // window mode, pixels
    bool windowSizeGiven = false;               // --window: the size stands; otherwise it fits the display
    std::string windowTitle = "Porcamo";
    // The window's class (X11's WM_CLASS): what a desktop matches with the menu entry's
    // StartupWMClass, the installed command's name.
    std::string windowClass = "porcamo";
    std::string assetRoot;                        // empty: next to the executable / the build's asset tree
    std::string writableDir;                      // empty: per-user data directory
    std::map<std::string, std::string> settings;  // the game's own settings; a script's lines override them
    std::string statePath;                        // window mode: where the game's state is written (state_report.h)
};

// What a launcher's run writes to stderr, chosen before anything is logged: warnings and errors only, or
// every line when `args` hold "--verbose" or the environment sets PORCAMO_VERBOSE (to anything but 0).
void chooseLogEcho(const std::vector<std::string>& args);

// Parses "--headless", "--verbose" (see chooseLogEcho), "--script FILE", "--assets DIR", "--datadir DIR", "--window
// WxH", "--state FILE", and
// "--NAME VALUE" for each setting the game has registered (run_settings.h).
// False (with a message on stderr) for a bad argument.
bool parseRunOptions(const std::vector<std::string>& args, RunOptions& out);

// The game's initialisation hook: creates its Application object (which registers itself).
using InitHook = void (*)();

// Calls the hook, creates the render view and launches the application, then runs the frame loop until the
// game quits or the window closes (window) or the script ends (headless). Returns the exit status.
int runApplication(const RunOptions& options, InitHook initHook);

// Lifecycle from the host (window minimised or hidden, and back): forwarded to the application.
void notifyEnterBackground();
void notifyEnterForeground();

// The host may route lifecycle events through itself (the Java activity, as on the phone). The window
// backend reports its minimise/hide and restore/show events with reportLifecycleEvent, which goes through the
// router when one is set and straight to notifyEnterBackground/Foreground otherwise.
void setLifecycleRouter(std::function<void(bool toBackground)> router);
void reportLifecycleEvent(bool toBackground);

}  // namespace eng
