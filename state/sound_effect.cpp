// Sound effects and music behind the player's sound-off setting.
#include "state/sound_effect.h"

#include "engine/services/audio.h"
#include "state/common_item.h"

namespace porcamo {
namespace {

// The engine when the player has sound on, null when off.
eng::AudioEngine* audible() {
    // The flag is read afresh on each call, so a changed setting counts from the next call on; any
    // nonzero value means off.
    return CommonItem::sharedCommonItem()->soundOff == 0 ? eng::AudioEngine::getInstance() : nullptr;
}

}  // namespace

void playSoundEffect(const std::string& path) {
    if (eng::AudioEngine* audio = audible()) audio->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

namespace music {

void start(const std::string& path, float volume) {
    eng::AudioEngine* audio = audible();
    if (!audio) return;
    // The volume is set before playback begins, so the track does not start at the level left by
    // an earlier one.
    audio->setBackgroundMusicVolume(volume);
    audio->preloadBackgroundMusic(path);
    audio->playBackgroundMusic(path, true);
}

void startUnlessPlaying(const std::string& path, float volume) {
    // The path is not compared: if another track is playing, it stays and `path` is ignored.
    if (eng::AudioEngine* audio = audible(); audio && !audio->isBackgroundMusicPlaying()) start(path, volume);
}

void play(const std::string& path, bool loop) {
    if (eng::AudioEngine* audio = audible()) audio->playBackgroundMusic(path, loop);
}

void stop(bool releaseData) {
    // To silence running music, call this before soundOff is set; afterwards audible() gives null
    // and the stop never reaches the engine.
    if (eng::AudioEngine* audio = audible()) audio->stopBackgroundMusic(releaseData);
}

void pause() {
    if (eng::AudioEngine* audio = audible()) audio->pauseBackgroundMusic();
}

void resume() {
    if (eng::AudioEngine* audio = audible()) audio->resumeBackgroundMusic();
}

void readyEffects(const std::string& preload) {
    eng::AudioEngine* audio = audible();
    if (!audio) return;
    audio->setEffectsVolume(1.0f);
    // With the default empty path, only the volume is set.
    if (!preload.empty()) audio->preloadEffect(preload);
}

}  // namespace music
}  // namespace porcamo
