// The initialisation hook the host activity calls once the native library is loaded.
#include "app/init_hook.h"

#include "app/driver_view.h"
#include "app/game_application.h"
#include "engine/base/log.h"

void porcamoInitHook() {
    eng::log::debug("main", "porcamoInitHook: creating the application");
    porcamo::app::registerDriverView();
    // The engine keeps the application as its running application for the life of the process.
    new GameApplication();
}
