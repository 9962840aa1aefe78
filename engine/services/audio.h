// Background music and sound effects. Every call is reported to an observer (the headless dump).
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace eng {

struct AudioCall {
    std::string op;    // "playBackgroundMusic", "stopBackgroundMusic", "pauseBackgroundMusic", "playEffect", …
    std::string path;  // empty where the call has none
    bool loop = false;
};

// The backend: real (SDL_mixer) in a window, or a silent one that keeps what plays on the director's clock.
class AudioBackend;

class AudioEngine {
public:
    static AudioEngine* getInstance();
    // Installs the backend (done by the platform at start; a silent one is used until then).
    static void setBackend(std::unique_ptr<AudioBackend> backend);

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // False while paused, after a once-played piece has ended, and when nothing was started.
    bool isBackgroundMusicPlaying();
    void setBackgroundMusicVolume(float volume);  // 0 … 1
    float getBackgroundMusicVolume() const;

    void preloadEffect(const std::string& path);
    // Returns an id for the playing effect (0 when it could not play).
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void setEffectsVolume(float volume);

    // Shuts down: stops music and effects and releases them and the device. A later call starts it afresh.
    void end();

    // Files may have arrived since the game asked for them (a page fetching its assets after the start): the
    // backend forgets which ones it could not load, and the music last asked for starts if its file was
    // missing then and nothing stopped it since.
    void filesArrived();

    using Observer = std::function<void(const AudioCall&)>;
    void setObserver(Observer observer) { observer_ = std::move(observer); }

private:
    void report(const std::string& op, const std::string& path = {}, bool loop = false);
    Observer observer_;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void preloadMusic(const std::string& fullPath) = 0;
    virtual void playMusic(const std::string& fullPath, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool isMusicPlaying() = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual float musicVolume() const = 0;
    virtual void preloadEffect(const std::string& fullPath) = 0;
    virtual unsigned playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) = 0;
    virtual void setEffectsVolume(float v) = 0;
    virtual float effectsVolume() const = 0;
    virtual void shutdown() = 0;
    // A backend that keeps no verdict on missing files has nothing to do.
    virtual void filesArrived() {}
};

// SDL_mixer backend for a window; "dummy" audio driver friendly.
std::unique_ptr<AudioBackend> makeMixerAudioBackend();
// Silent backend for headless runs: keeps what plays, since when, and whether a once-played music has
// ended, on the director's game time, with durations read from the OGG files.
std::unique_ptr<AudioBackend> makeVirtualAudioBackend();

}  // namespace eng
