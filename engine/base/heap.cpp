/*
 * Hands freed heap back through malloc_trim on glibc; with other C libraries both functions do
 * nothing.
 */
#include "engine/base/heap.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace eng::heap {

void giveBack() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void giveBackAfter(std::size_t bytes) {
    constexpr std::size_t kWorthIt = std::size_t{1} << 20;
    if (bytes >= kWorthIt) giveBack();
}

}  // namespace eng::heap
