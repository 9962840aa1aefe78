// The SQLite store's hook for a writable folder that is not durable by itself: what was just written would be
// copied out to where it lasts. The desktop's folder is durable (persist_desktop does nothing); a page has a
// store of its own (store_browser), with no file behind it.
#pragma once

namespace eng::persist {

// Called after each write the store has made durable; cheap to call often (the browser coalesces copies).
void afterWrite();

// False while what the writable folder holds will not outlast the run (the browser refused its storage).
bool lasts();

}  // namespace eng::persist
