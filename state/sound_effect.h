// The one way every scene plays a sound effect or switches its music, so that the sound-off setting holds
// everywhere.
#pragma once
#include <string>

namespace porcamo {

// Plays `path` once (no loop, pitch 1, pan 0, gain 1) unless the player has switched sound off.
void playSoundEffect(const std::string& path);

// The background music. Each call does nothing while the player has switched sound off.
namespace music {

// Sets the music's volume, preloads `path` and plays it looping.
void start(const std::string& path, float volume);
// As start, unless music already plays: that goes on unchanged (back from a scene that started it).
void startUnlessPlaying(const std::string& path, float volume);
// Plays `path`, once or looping, at the volume already set.
void play(const std::string& path, bool loop);
void stop(bool releaseData = false);
void pause();
void resume();
// Effects at full volume, with `preload` (when given) loaded ahead of its first use.
void readyEffects(const std::string& preload = {});

}  // namespace music
}  // namespace porcamo
