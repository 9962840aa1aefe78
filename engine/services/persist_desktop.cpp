// The desktop's files are durable once SQLite has synced them: nothing more to do.
#include "engine/services/persist.h"

namespace eng::persist {

void afterWrite() {}

bool lasts() { return true; }

}  // namespace eng::persist
