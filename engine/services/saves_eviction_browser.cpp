// The page's saves (web/saves.js) know the browser's answer to their request for persistent storage.
#include <emscripten.h>

#include "engine/services/saves_eviction.h"

namespace eng::saves_eviction {
namespace {

// clang-format off
EM_JS(int, savesMayBeCleared, (), {
    const saves = Module.porcamoSaves;
    return saves && saves.mayBeCleared() ? 1 : 0;
});
// clang-format on

}  // namespace

bool mayBeCleared() { return savesMayBeCleared() != 0; }

}  // namespace eng::saves_eviction
