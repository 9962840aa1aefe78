// Start of the desktop's process as on the phone: the init hook, the launch steps, then the frame loop (a
// window, or headless under a script).
#include <iostream>

#include "engine/base/log.h"
#include "engine/base/quote.h"
#include "engine/platform/driver.h"
#include "engine/platform/run_settings.h"
#include "engine/platform/runner.h"
#include "engine/platform/window_loop.h"
#include "engine/services/files.h"

namespace eng {

int runApplication(const RunOptions& options, InitHook initHook) {
    if (!options.writableDir.empty()) {
        if (std::string why = files::unusableDirReason(options.writableDir); !why.empty()) {
            const std::string line = "--datadir " + quoted(options.writableDir) + " " + why;
            // A script's run must not pass for saved; a player can still play, without saving.
            if (options.headless) {
                std::cerr << "porcamo: " << line << "\n";
                return 2;
            }
            log::error("porcamo", line + ": playing without saving");
        }
    }
    if (!options.assetRoot.empty()) files::setAssetRoot(options.assetRoot);
    if (!options.writableDir.empty()) files::setWritableDir(options.writableDir);
    if (!options.headless) {
        run_settings::setWindowValues(options.settings);
        return runWindow(options, initHook);
    }

    headless::Config base;
    base.settings = options.settings;
    base.assetRoot = options.assetRoot;
    base.dataDir = options.writableDir;
    return driver::runScriptFile(options.scriptPath, std::cout, std::cerr, initHook, base);
}

}  // namespace eng
