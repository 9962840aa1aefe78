// Where the writable folder is not durable by itself (a browser's IndexedDB-backed folder), what was just
// written is copied out to where it lasts; elsewhere this does nothing.
#pragma once

namespace eng::persist {

// Called after each write the store has made durable; cheap to call often (the browser coalesces copies).
void afterWrite();

}  // namespace eng::persist
