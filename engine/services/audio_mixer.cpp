// The SDL_mixer backend for a window (and the "dummy" driver): OGG music and effects, opened on first use.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "engine/base/log.h"
#include "engine/services/audio.h"

namespace eng {
namespace {

// Sounds open the device on demand through ensureOpen(), then fetch their file through music() or
// chunk(), which keep the loaded handle until shutdown(). A file that fails goes into failed_ and
// is not tried again until filesArrived() or shutdown() clears the set. Music that failed to load
// also waits in awaited_, from where filesArrived() passes it back to playMusic(). After
// shutdown() the next sound reopens the device, with the volumes kept.
constexpr const char* kTag = "audio";

// Maps 0 … 1 onto SDL_mixer's integer scale, whose top is 128: 0.5 gives 64, and 1.7 is clamped to
// 128.
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

class MixerAudioBackend final : public AudioBackend {
public:
    ~MixerAudioBackend() override { shutdown(); }

    void preloadMusic(const std::string& fullPath) override {
        if (ensureOpen()) music(fullPath);
    }

    void playMusic(const std::string& fullPath, bool loop) override {
        if (!ensureOpen()) return;
        // Cleared before the lookup, so a piece missing earlier cannot start later over the one
        // asked for now.
        awaited_.reset();
        Mix_Music* m = music(fullPath);
        if (!m) {
            awaited_ = Awaited{fullPath, loop};
            return;
        }
        // For music, -1 repeats for ever and 1 plays once; playEffect passes a count of extra
        // repeats, so there 0 plays once.
        if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) {
            log::error(kTag, "cannot play " + fullPath + ": " + Mix_GetError());
            return;
        }
        // A volume set while the device was closed is held only in musicVolume_, so it is applied
        // here.
        Mix_VolumeMusic(mixVolume(musicVolume_));
    }

    // A stopped or paused piece that never started is not started by its file's arrival either.
    void stopMusic() override {
        awaited_.reset();
        if (open_) Mix_HaltMusic();
    }
    void pauseMusic() override {
        awaited_.reset();
        if (open_) Mix_PauseMusic();
    }
    void resumeMusic() override {
        if (open_) Mix_ResumeMusic();
    }
    // Paused music counts as not playing, the same as in the silent backend.
    bool isMusicPlaying() override { return open_ && Mix_PlayingMusic() && !Mix_PausedMusic(); }

    void setMusicVolume(float v) override {
        musicVolume_ = std::clamp(v, 0.0f, 1.0f);
        if (open_) Mix_VolumeMusic(mixVolume(musicVolume_));
    }
    float musicVolume() const override { return musicVolume_; }

    void preloadEffect(const std::string& fullPath) override {
        if (ensureOpen()) chunk(fullPath);
    }

    // SDL_mixer has no pitch control: pitch is accepted and ignored. Pan is -1 (left) … 1 (right).
    unsigned playEffect(const std::string& fullPath, bool loop, float, float pan, float gain) override {
        if (!ensureOpen()) return 0;
        Mix_Chunk* c = chunk(fullPath);
        if (!c) return 0;
        const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
        if (channel < 0) return 0;  // every channel busy
        // Set on every play, because a channel keeps the volume of its last effect. Effects volume
        // 0.5 with gain 0.5 gives 0.25, or 32 of 128.
        Mix_Volume(channel, mixVolume(effectsVolume_ * std::clamp(gain, 0.0f, 1.0f)));
        pan = std::clamp(pan, -1.0f, 1.0f);
        // Only the side away from the pan gets quieter: pan 0.5 gives left 128 and right 255, and
        // pan 0 leaves both at 255.
        const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - pan)));
        const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + pan)));
        Mix_SetPanning(channel, left, right);
        // Channel 0 is valid, so ids start at 1 and 0 stays free to mean failure.
        return static_cast<unsigned>(channel) + 1;
    }

    void setEffectsVolume(float v) override { effectsVolume_ = std::clamp(v, 0.0f, 1.0f); }
    float effectsVolume() const override { return effectsVolume_; }

    void shutdown() override {
        if (open_) {
            // The order matters: handles are freed after playback has stopped and before the mixer
            // closes.
            Mix_HaltChannel(-1);
            Mix_HaltMusic();
            for (auto& [path, m] : musics_) Mix_FreeMusic(m);
            for (auto& [path, c] : chunks_) Mix_FreeChunk(c);
            Mix_CloseAudio();
            Mix_Quit();
        }
        musics_.clear();
        chunks_.clear();
        failed_.clear();
        awaited_.reset();
        // Undone only if ensureOpen() started it, so audio set up elsewhere keeps running.
        if (startedSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        startedSdlAudio_ = false;
        open_ = false;
        openFailed_ = false;
    }

    void filesArrived() override {
        // Must come first: music() returns null at once for a path still in failed_.
        failed_.clear();
        if (!awaited_) return;
        // A copy, because playMusic() resets awaited_ and goes on using the path it was given.
        const Awaited awaited = *awaited_;
        playMusic(awaited.fullPath, awaited.loop);
    }

private:
    // The music asked for last, while its file could not be loaded.
    struct Awaited {
        std::string fullPath;
        bool loop = false;
    };

    // The device opens at the first sound, so a game that never plays one never opens it.
    bool ensureOpen() {
        if (open_) return true;
        // After a failed opening, further sounds stop here without a new attempt or log line,
        // until shutdown() clears the flag.
        if (openFailed_) return false;
        if (!SDL_WasInit(SDL_INIT_AUDIO)) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return failOpen(SDL_GetError());
            startedSdlAudio_ = true;
        }
        if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
            log::warn(kTag, std::string("no OGG support: ") + Mix_GetError());
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return failOpen(Mix_GetError());
        Mix_AllocateChannels(16);
        open_ = true;
        return true;
    }

    bool failOpen(const std::string& why) {
        log::error(kTag, "cannot open the audio device: " + why + "; sound is off for this run");
        openFailed_ = true;
        if (startedSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        startedSdlAudio_ = false;
        return false;
    }

    Mix_Music* music(const std::string& fullPath) {
        if (auto it = musics_.find(fullPath); it != musics_.end()) return it->second;
        if (failed_.count(fullPath)) return nullptr;
        Mix_Music* m = Mix_LoadMUS(fullPath.c_str());
        if (!m) return loadFailed(fullPath), nullptr;
        return musics_[fullPath] = m;
    }

    Mix_Chunk* chunk(const std::string& fullPath) {
        if (auto it = chunks_.find(fullPath); it != chunks_.end()) return it->second;
        if (failed_.count(fullPath)) return nullptr;
        Mix_Chunk* c = Mix_LoadWAV(fullPath.c_str());
        if (!c) return loadFailed(fullPath), nullptr;
        return chunks_[fullPath] = c;
    }

    // One line per file, however often the game asks for it.
    void loadFailed(const std::string& fullPath) {
        failed_.insert(fullPath);
        log::error(kTag, "cannot load sound " + fullPath + ": " + Mix_GetError());
    }

    bool open_ = false;
    bool openFailed_ = false;
    bool startedSdlAudio_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    std::map<std::string, Mix_Music*> musics_;
    std::map<std::string, Mix_Chunk*> chunks_;
    // Shared by music() and chunk(): a path that failed as one is not tried as the other.
    std::set<std::string> failed_;
    std::optional<Awaited> awaited_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeMixerAudioBackend() { return std::make_unique<MixerAudioBackend>(); }

}  // namespace eng
