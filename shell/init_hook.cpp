// The initialisation hook the host activity calls once the native library is loaded.
#include "shell/init_hook.h"

#include "engine/base/log.h"
#include "shell/driver_view.h"
#include "shell/game_application.h"

void porcamoInitHook() {
    eng::log::debug("main", "porcamoInitHook: creating the application");
    porcamo::app::registerDriverView();
    // The engine keeps the application as its running application for the life of the process.
    new GameApplication();
}
