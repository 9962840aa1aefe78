// The game's initialisation hook: the host calls it once per process, before anything else of the game.
#pragma once

// Writes one debug log line tagged "main", registers the headless driver's view of the game and creates the
// application object, which the engine keeps as its running application.
void porcamoInitHook();
