// The audio engine's reports and forwarding, the Ogg length reader, the silent backend on the game clock,
// and the SDL_mixer backend on SDL's dummy driver.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/services/audio.h"
#include "engine/services/files.h"
#include "engine/services/ogg_duration.h"
#include "support/pump.h"
#include "support/scratch.h"

using eng::AudioCall;
using eng::AudioEngine;
using svc_test::FramePump;
using svc_test::LogCapture;
using svc_test::ScratchDir;

namespace {

const std::string kFixtures = std::string(SERVICES_FIXTURE_DIR) + "/";
const std::string kHalfSecond = "tone_half_second_22050.ogg";
const std::string kStereo = "tone_1250ms_48000_stereo.ogg";

TEST(OggDuration, ExactFromHeadersAndNothingForOtherFiles) {
    // The length is the sample count over the rate: 11025 / 22050 is 0.5 s, and 60000 / 48000
    // below is 1.25 s.
    EXPECT_DOUBLE_EQ(*eng::ogg::vorbisDuration(kFixtures + kHalfSecond), 11025.0 / 22050.0);
    EXPECT_DOUBLE_EQ(*eng::ogg::vorbisDuration(kFixtures + kStereo), 60000.0 / 48000.0);

    ScratchDir dir;
    std::string notVorbis = svc_test::readWholeFile(kFixtures + kHalfSecond);
    // Changes one letter of the first "vorbis" marker and keeps the length, so the file is still
    // an Ogg container but no longer announces Vorbis.
    notVorbis.replace(notVorbis.find("vorbis"), 6, "vorbiz");
    const std::pair<const char*, std::string> bad[] = {
        {"empty", ""},
        {"text", "this is not an ogg file at all, not even close to one"},
        {"ogg magic only", "OggS"},
        {"not vorbis", notVorbis},
    };
    for (const auto& [name, bytes] : bad) {
        svc_test::writeFile(dir / name, bytes);
        EXPECT_FALSE(eng::ogg::vorbisDuration(dir / name)) << name;
    }
    EXPECT_FALSE(eng::ogg::vorbisDuration(dir / "missing.ogg"));
}

// Records what reaches the backend, to see the engine resolve paths and pass arguments on.
class RecordingBackend : public eng::AudioBackend {
public:
    // Keeps a reference to the caller's list, which therefore has to outlive the backend,
    // including the shutdown entry written at its end.
    explicit RecordingBackend(std::vector<std::string>& log) : log_(log) {}
    void preloadMusic(const std::string& p) override { log_.push_back("preloadMusic " + p); }
    void playMusic(const std::string& p, bool loop) override {
        log_.push_back("playMusic " + p + (loop ? " loop" : ""));
    }
    void stopMusic() override { log_.push_back("stopMusic"); }
    void pauseMusic() override { log_.push_back("pauseMusic"); }
    void resumeMusic() override { log_.push_back("resumeMusic"); }
    bool isMusicPlaying() override { return true; }
    // Volumes are stored and not logged, so they are missing from the recorded list and are
    // checked through the getter instead.
    void setMusicVolume(float v) override { music_ = v; }
    float musicVolume() const override { return music_; }
    void preloadEffect(const std::string& p) override { log_.push_back("preloadEffect " + p); }
    // The fixed id 7 lets the test see that the engine hands back the backend's own id. The
    // remaining arguments are not recorded.
    unsigned playEffect(const std::string& p, bool, float, float, float) override {
        log_.push_back("playEffect " + p);
        return 7;
    }
    void setEffectsVolume(float v) override { effects_ = v; }
    float effectsVolume() const override { return effects_; }
    void shutdown() override { log_.push_back("shutdown"); }

private:
    std::vector<std::string>& log_;
    float music_ = 0, effects_ = 0;
};

// Puts the shared engine back as the next test expects it, also when a failed ASSERT leaves the
// test early. The observer goes first: it may refer to a list declared after this object and so
// already destroyed, and changing the backend must not report into it.
struct EngineReset {
    ~EngineReset() {
        AudioEngine::getInstance()->setObserver(nullptr);
        AudioEngine::setBackend(eng::makeVirtualAudioBackend());
        eng::files::setAssetRoot("");
    }
};

TEST(AudioEngine, ReportsEveryCallWithTheGamesPathAndForwardsFullPaths) {
    std::vector<std::string> backend;  // outlives the reset, which shuts the recording backend down
    EngineReset reset;
    eng::files::setAssetRoot("/assets");
    // The engine takes ownership of the recorder, so the test watches it only through the list.
    AudioEngine::setBackend(std::make_unique<RecordingBackend>(backend));
    std::vector<AudioCall> calls;
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setObserver([&](const AudioCall& c) { calls.push_back(c); });

    audio->setBackgroundMusicVolume(0.7f);
    audio->preloadBackgroundMusic("sound/title.ogg");
    audio->playBackgroundMusic("sound/title.ogg", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());  // a query, not reported
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    audio->stopBackgroundMusic();
    audio->setEffectsVolume(1.0f);
    audio->preloadEffect("sound/button1.ogg");
    // 7 is the id the recording backend gives out.
    EXPECT_EQ(audio->playEffect("sound/button1.ogg"), 7u);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.7f);
    audio->end();
    // After the end the engine starts again at its next call, as sound turned back on needs.
    audio->playBackgroundMusic("sound/game.ogg", false);
    EXPECT_EQ(audio->playEffect("sound/button1.ogg"), 7u);

    // One row for each reported call, in order, with the path as the game gave it and empty where
    // the call has none. The two queries, whether music plays and how loud it is, are absent.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"setBackgroundMusicVolume", ""},
        {"preloadBackgroundMusic", "sound/title.ogg"},
        {"playBackgroundMusic", "sound/title.ogg"},
        {"pauseBackgroundMusic", ""},
        {"resumeBackgroundMusic", ""},
        {"stopBackgroundMusic", ""},
        {"setEffectsVolume", ""},
        {"preloadEffect", "sound/button1.ogg"},
        {"playEffect", "sound/button1.ogg"},
        {"end", ""},
        {"playBackgroundMusic", "sound/game.ogg"},
        {"playEffect", "sound/button1.ogg"},
    };
    // Stops here on a different count, because the loop and the fixed indices below would
    // otherwise read past the end of a list.
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].op, expected[i].first) << i;
        EXPECT_EQ(calls[i].path, expected[i].second) << i;
    }
    // Entry 2 is the looping title music, and entry 10 is the game music played once after the
    // end.
    EXPECT_TRUE(calls[2].loop);
    EXPECT_FALSE(calls[10].loop);
    // The backend sees the same calls with the asset root put in front of the path. The music
    // played after "shutdown" reaches the same backend, so ending the engine does not detach it.
    EXPECT_EQ(backend, (std::vector<std::string>{
                           "preloadMusic /assets/sound/title.ogg", "playMusic /assets/sound/title.ogg loop",
                           "pauseMusic", "resumeMusic", "stopMusic", "preloadEffect /assets/sound/button1.ogg",
                           "playEffect /assets/sound/button1.ogg", "shutdown", "playMusic /assets/sound/game.ogg",
                           "playEffect /assets/sound/button1.ogg"}));
}

// 0.5 s of music is 30 frames of game time; checks stay a frame away from the boundary.
TEST(VirtualAudio, OncePlayedMusicEndsAfterItsLengthOnTheGameClock) {
    EngineReset reset;
    eng::files::setAssetRoot(kFixtures);
    AudioEngine::setBackend(eng::makeVirtualAudioBackend());
    AudioEngine* audio = AudioEngine::getInstance();
    FramePump pump;

    audio->playBackgroundMusic(kHalfSecond, false);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // 29 frames leave the music one short of its 30; the two after them bring it to 31, past the
    // end.
    pump.frames(29);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    pump.frames(2);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();  // nothing to pause or resume once it has ended
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    // Paused time does not count: paused after 15 frames for 60, it still has 15 to go.
    audio->playBackgroundMusic(kHalfSecond, false);
    pump.frames(15);
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    pump.frames(60);
    audio->resumeBackgroundMusic();
    // 15 + 14 = 29 frames have counted, so it still plays; two more make 31. Had the 60 paused
    // frames counted, it would have ended long before.
    pump.frames(14);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    pump.frames(2);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    audio->playBackgroundMusic(kStereo, true);
    // The piece lasts 1.25 s, or 75 frames, so 600 frames are eight times its length.
    pump.frames(600);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << "looping music never ends";
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST(VirtualAudio, MissingFileLogsOnceAndChangesNothing) {
    EngineReset reset;
    eng::files::setAssetRoot(kFixtures);
    AudioEngine::setBackend(eng::makeVirtualAudioBackend());
    AudioEngine* audio = AudioEngine::getInstance();
    FramePump pump;
    LogCapture log;

    audio->playBackgroundMusic(kStereo, true);
    // Asked for twice as music and once more below as an effect, the missing name may be logged
    // only once.
    audio->playBackgroundMusic("sound/none.ogg", false);
    audio->playBackgroundMusic("sound/none.ogg", false);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << "the music that played goes on";
    // 0 stands for an effect that did not start; one that did gets another id.
    EXPECT_EQ(audio->playEffect("sound/none.ogg"), 0u);
    EXPECT_NE(audio->playEffect(kHalfSecond), 0u);
    EXPECT_EQ(log.count("audio", eng::log::Priority::Error), 1u);
}

TEST(MixerAudio, PlaysOnTheDummyDriverAndLogsAMissingFileOnce) {
    svc_test::ScopedEnv env;
    // SDL reads this variable when it opens its audio, so it is set before the backend is made.
    // The dummy driver needs no sound hardware.
    env.set("SDL_AUDIODRIVER", "dummy");
    LogCapture log;
    auto backend = eng::makeMixerAudioBackend();
    // Set before anything plays, and checked again after the shutdown to see that the value is
    // kept.
    backend->setMusicVolume(0.5f);
    backend->playMusic(kFixtures + kStereo, true);
    EXPECT_TRUE(backend->isMusicPlaying());
    backend->pauseMusic();
    EXPECT_FALSE(backend->isMusicPlaying());
    backend->resumeMusic();
    EXPECT_TRUE(backend->isMusicPlaying());
    EXPECT_NE(backend->playEffect(kFixtures + kHalfSecond, false, 1.0f, -0.5f, 1.0f), 0u);

    // A failed request leaves the current music playing, as the check further down confirms. The
    // two music requests and the effect share one name and so one error line.
    backend->playMusic(kFixtures + "none.ogg", false);
    backend->playMusic(kFixtures + "none.ogg", false);
    EXPECT_EQ(backend->playEffect(kFixtures + "none.ogg", false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_EQ(log.count("audio", eng::log::Priority::Error), 1u);
    EXPECT_TRUE(backend->isMusicPlaying());

    backend->shutdown();
    // The shutdown stops the music but keeps the settings.
    EXPECT_FALSE(backend->isMusicPlaying());
    EXPECT_FLOAT_EQ(backend->musicVolume(), 0.5f);
    // Shut down is not gone: the next play opens the device again.
    backend->playMusic(kFixtures + kStereo, true);
    EXPECT_TRUE(backend->isMusicPlaying());
    backend->shutdown();
}

}  // namespace

// A page fetches its music after the start: the piece asked for before its file arrived plays once the page
// says files have arrived, unless the game stopped it meanwhile; a missing effect plays once its file is there.
TEST(MixerAudio, MusicAskedForBeforeItsFileArrivedPlaysOnceItArrives) {
    svc_test::ScopedEnv env;
    env.set("SDL_AUDIODRIVER", "dummy");
    LogCapture log;
    ScratchDir dir;
    const std::string music = dir / "title.ogg", effect = dir / "button.ogg";
    // Stands in for a finished download by copying a fixture to the path the backend was already
    // asked for.
    auto arrive = [](const std::string& from, const std::string& to) {
        svc_test::writeFile(to, svc_test::readWholeFile(kFixtures + from));
    };
    auto backend = eng::makeMixerAudioBackend();
    backend->preloadMusic(music);
    // The file is not there yet, so nothing starts, but the backend has to remember the request
    // together with its path.
    backend->playMusic(music, true);
    EXPECT_EQ(backend->playEffect(effect, false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_FALSE(backend->isMusicPlaying());
    backend->filesArrived();  // nothing has come yet
    EXPECT_FALSE(backend->isMusicPlaying());
    arrive(kStereo, music);
    arrive(kHalfSecond, effect);
    // The music starts from the remembered request, without another playMusic().
    backend->filesArrived();
    EXPECT_TRUE(backend->isMusicPlaying());
    // An effect is not remembered like music: the game has to ask again, and the earlier failure
    // must not keep the file from loading now.
    EXPECT_NE(backend->playEffect(effect, false, 1.0f, 0.0f, 1.0f), 0u);

    // Stopped before the file came: the arrival starts nothing.
    const std::string late = dir / "game.ogg";
    backend->playMusic(late, true);
    // Withdraws the waiting request as well as any music that plays, so nothing is left for the
    // arrival to start.
    backend->stopMusic();
    arrive(kStereo, late);
    backend->filesArrived();
    EXPECT_FALSE(backend->isMusicPlaying());
    backend->shutdown();
}
