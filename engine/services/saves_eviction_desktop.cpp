// The desktop's store is a file in the user's data folder, which nothing clears behind the player's back.
#include "engine/services/saves_eviction.h"

namespace eng::saves_eviction {

bool mayBeCleared() { return false; }

}  // namespace eng::saves_eviction
