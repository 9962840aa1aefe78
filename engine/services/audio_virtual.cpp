// The silent backend for headless runs: what music plays, since when and whether a once-played piece has
// ended, all on the director's game time, with each file's length read from its Ogg Vorbis headers.
#include <algorithm>
#include <map>
#include <optional>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/services/audio.h"
#include "engine/services/ogg_duration.h"

namespace eng {
namespace {

class VirtualAudioBackend final : public AudioBackend {
public:
    void preloadMusic(const std::string& fullPath) override { lengthOf(fullPath); }

    // A file that cannot be played changes nothing, as with a real mixer that fails to load it.
    void playMusic(const std::string& fullPath, bool loop) override {
        const auto length = lengthOf(fullPath);
        if (!length) return;
        music_ = Music{fullPath, loop, *length, now()};
    }

    void stopMusic() override { music_.reset(); }

    void pauseMusic() override {
        if (!music_ || music_->paused || ended(*music_)) return;
        music_->paused = true;
        music_->pausedAt = now();
    }

    void resumeMusic() override {
        if (!music_ || !music_->paused) return;
        music_->pausedFor += now() - music_->pausedAt;
        music_->paused = false;
    }

    bool isMusicPlaying() override { return music_ && !music_->paused && !ended(*music_); }

    void setMusicVolume(float v) override { musicVolume_ = std::clamp(v, 0.0f, 1.0f); }
    float musicVolume() const override { return musicVolume_; }

    void preloadEffect(const std::string& fullPath) override { lengthOf(fullPath); }

    unsigned playEffect(const std::string& fullPath, bool, float, float, float) override {
        return lengthOf(fullPath) ? ++lastEffectId_ : 0;
    }

    void setEffectsVolume(float v) override { effectsVolume_ = std::clamp(v, 0.0f, 1.0f); }
    float effectsVolume() const override { return effectsVolume_; }

    void shutdown() override {
        music_.reset();
        lengths_.clear();
    }

private:
    struct Music {
        std::string path;
        bool loop = false;
        double length = 0;
        double startedAt = 0;
        bool paused = false;
        double pausedAt = 0;
        double pausedFor = 0;
    };

    static double now() { return Director::getInstance()->getTime(); }

    bool ended(const Music& m) const {
        if (m.loop) return false;
        const double until = m.paused ? m.pausedAt : now();
        return until - m.startedAt - m.pausedFor >= m.length;
    }

    // Cached per file; a file that cannot be read is reported once.
    std::optional<double> lengthOf(const std::string& fullPath) {
        auto it = lengths_.find(fullPath);
        if (it == lengths_.end()) {
            it = lengths_.emplace(fullPath, ogg::vorbisDuration(fullPath)).first;
            if (!it->second) log::error("audio", "cannot load sound " + fullPath);
        }
        return it->second;
    }

    std::optional<Music> music_;
    std::map<std::string, std::optional<double>> lengths_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    unsigned lastEffectId_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> makeVirtualAudioBackend() { return std::make_unique<VirtualAudioBackend>(); }

}  // namespace eng
