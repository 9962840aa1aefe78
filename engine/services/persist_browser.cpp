// The page's writable folder lives in memory and is copied to IndexedDB by the page's syncSaves (one copy at a
// time; writes during a copy get one more copy after it). The page says when the browser refused IndexedDB.
#include <emscripten.h>

#include "engine/services/persist.h"

namespace eng::persist {

void afterWrite() {
    // clang-format off
    EM_ASM({ if (Module.syncSaves) Module.syncSaves(); });
    // clang-format on
}

bool lasts() {
    // clang-format off
    return EM_ASM_INT({ return Module.savesRefused ? 0 : 1; }) != 0;
    // clang-format on
}

}  // namespace eng::persist
