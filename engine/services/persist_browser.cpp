// The page's writable folder lives in memory and is copied to IndexedDB by the page's syncSaves (one copy at a
// time; writes during a copy get one more copy after it). The page says when the browser refused IndexedDB, and
// when its copies fail or work again.
#include <emscripten.h>

#include "engine/core/director.h"
#include "engine/services/persist.h"
#include "engine/services/store.h"

namespace eng::persist {

void afterWrite() {
    // clang-format off
    EM_ASM({ if (Module.syncSaves) Module.syncSaves(); });
    // clang-format on
}

bool lasts() {
    // clang-format off
    return EM_ASM_INT({ return Module.savesRefused || Module.savesFailing ? 0 : 1; }) != 0;
    // clang-format on
}

}  // namespace eng::persist

// The page calls this when its copies to IndexedDB start failing or work again. As a task, so that the loop at
// rest wakes to show the change.
extern "C" EMSCRIPTEN_KEEPALIVE void porcamoSavesChanged() {
    eng::Director::getInstance()->runOnMainThread([] { eng::Store::getInstance()->checkSaving(); });
}
