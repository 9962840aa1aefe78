// The picture's change count: everything that can change what a frame shows bumps it, so a frame loop can
// tell that the next frame would draw the very picture it showed last, and skip drawing it.
#pragma once
#include <cstdint>

namespace eng::redraw {

// Main thread only, like the scene graph that bumps it.
inline uint64_t g_changes = 1;

inline void changed() { ++g_changes; }
inline uint64_t changes() { return g_changes; }

}  // namespace eng::redraw
