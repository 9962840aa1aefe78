// The one way every scene's `soundPlay` plays a sound effect, so that the sound-off setting holds everywhere.
#pragma once
#include <string>

namespace porcamo {

// Plays `path` once (no loop, pitch 1, pan 0, gain 1) unless the player has switched sound off.
void playSoundEffect(const std::string& path);

}  // namespace porcamo
