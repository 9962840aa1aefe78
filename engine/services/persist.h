// Where the writable folder is not durable by itself (a browser's IndexedDB-backed folder), what was just
// written is copied out to where it lasts; elsewhere this does nothing. A browser may refuse that place (a
// private window): the folder then lasts only as long as the page.
#pragma once

namespace eng::persist {

// Called after each write the store has made durable; cheap to call often (the browser coalesces copies).
void afterWrite();

// False while what the writable folder holds will not outlast the run (the browser refused its storage).
bool lasts();

}  // namespace eng::persist
