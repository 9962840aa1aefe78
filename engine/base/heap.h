// Freed heap given back to the system: glibc keeps what a large decode or a scene's build freed for the
// process, and the allocator's peak would stay for good. A page's heap never shrinks: there it does nothing.
#pragma once

#include <cstddef>

namespace eng::heap {

// Gives back what is free now.
void giveBack();
// Gives back after work on this many bytes, when they were enough (a megabyte) to matter; below that the next
// such work reuses the memory anyway.
void giveBackAfter(std::size_t bytes);

}  // namespace eng::heap
