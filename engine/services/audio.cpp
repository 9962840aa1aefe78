// The audio engine: reports every call to the observer, resolves asset paths and forwards to the backend.
#include "engine/services/audio.h"

#include "engine/services/files.h"

namespace eng {
namespace {

// Silent until the platform installs its backend, so early calls are harmless.
std::unique_ptr<AudioBackend>& backend() {
    static std::unique_ptr<AudioBackend> slot = makeVirtualAudioBackend();
    return slot;
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine instance;
    return &instance;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> next) {
    if (backend()) backend()->shutdown();
    backend() = std::move(next);
}

void AudioEngine::report(const std::string& op, const std::string& path, bool loop) {
    if (observer_) observer_(AudioCall{op, path, loop});
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
    report("preloadBackgroundMusic", path);
    if (backend()) backend()->preloadMusic(files::fullPath(path));
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    report("playBackgroundMusic", path, loop);
    if (backend()) backend()->playMusic(files::fullPath(path), loop);
}

void AudioEngine::stopBackgroundMusic(bool /*releaseData*/) {
    report("stopBackgroundMusic");
    if (backend()) backend()->stopMusic();
}

void AudioEngine::pauseBackgroundMusic() {
    report("pauseBackgroundMusic");
    if (backend()) backend()->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    report("resumeBackgroundMusic");
    if (backend()) backend()->resumeMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() { return backend() && backend()->isMusicPlaying(); }

void AudioEngine::setBackgroundMusicVolume(float volume) {
    report("setBackgroundMusicVolume");
    if (backend()) backend()->setMusicVolume(volume);
}

float AudioEngine::getBackgroundMusicVolume() const { return backend() ? backend()->musicVolume() : 0.0f; }

void AudioEngine::preloadEffect(const std::string& path) {
    report("preloadEffect", path);
    if (backend()) backend()->preloadEffect(files::fullPath(path));
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    report("playEffect", path, loop);
    return backend() ? backend()->playEffect(files::fullPath(path), loop, pitch, pan, gain) : 0;
}

void AudioEngine::setEffectsVolume(float volume) {
    report("setEffectsVolume");
    if (backend()) backend()->setEffectsVolume(volume);
}

void AudioEngine::filesArrived() {
    if (backend()) backend()->filesArrived();
}

void AudioEngine::end() {
    report("end");
    // The backend stops and releases all it holds (its device too) but stays installed: the next call opens it
    // again, so a game that shuts sound off and later on again gets its music back.
    if (backend()) backend()->shutdown();
}

}  // namespace eng
