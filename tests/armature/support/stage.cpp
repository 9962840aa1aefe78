// Test support for the armature tests: director stepping, log capture, scratch asset trees.
#include "support/stage.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "engine/core/director.h"
#include "engine/render/texture.h"
#include "engine/services/files.h"

namespace arm_test {

// Puts the process-wide engine singletons into a known state for one test and takes them out of it
// again. A Stage clears the caches, resets the director and drives it from its own virtual clock.
// LogCapture turns the log into a vector of lines, ScratchDir gives a test its own file tree, and
// the recording renderer keeps draw calls as data. Since the director, the caches and the log
// observer are shared, two Stages or two LogCaptures should not be alive at once.
LogCapture::LogCapture() {
    eng::log::setEchoToStderr(false);
    eng::log::setObserver([this](eng::log::Priority, const std::string& tag, const std::string& text) {
        lines.push_back(tag + ": " + text);
    });
}

// The observer holds this, so it has to go before lines is destroyed.
LogCapture::~LogCapture() {
    eng::log::setObserver(nullptr);
    eng::log::setEchoToStderr(true);
}

bool LogCapture::has(const std::string& tag, const std::vector<std::string>& parts) const {
    for (const std::string& line : lines) {
        // The match must begin at position 0: the tag "armature" needs a line starting "armature:
        // ", not one that mentions it later.
        if (line.rfind(tag + ": ", 0) != 0) continue;
        bool all = true;
        for (const std::string& p : parts) all = all && line.find(p) != std::string::npos;
        if (all) return true;
    }
    return false;
}

std::string LogCapture::all() const {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

Stage::Stage(const std::string& assetRoot) {
    eng::files::setAssetRoot(assetRoot);
    eng::ArmatureDataCache::getInstance()->clear();
    eng::TextureCache::getInstance()->removeAll();
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    d->setContentScaleFactor(1.0f);
    // The director gets a pointer to a member, which is why the destructor sets it back to null.
    d->setClock(&clock_);
    scene_ = eng::Scene::create();
    d->runWithScene(scene_);
    step();  // the scene enters
}

Stage::~Stage() {
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    d->setClock(nullptr);
    d->setContentScaleFactor(1.0f);
    eng::ArmatureDataCache::getInstance()->clear();
    eng::TextureCache::getInstance()->removeAll();
    eng::files::setAssetRoot("");
}

void Stage::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // Time moves before the loop runs, so each frame sees its full 1/60 s; step(12) covers 0.2
        // s.
        clock_.advance(1.0 / 60.0);
        eng::Director::getInstance()->mainLoop();
    }
}

std::string Stage::fixtureDir() { return ARMATURE_FIXTURE_DIR; }

ScratchDir::ScratchDir() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running in parallel, the counter the directories
    // within one program.
    path_ = (std::filesystem::temp_directory_path() /
             ("armature-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++)))
                .string();
    // An earlier process with the same id may have left its files here.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    // With an error code the removal reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void ScratchDir::write(const std::string& relative, const std::string& content) const {
    const std::filesystem::path p = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

void ScratchDir::copyFixture(const std::string& fixtureRelative, const std::string& relative) const {
    const std::filesystem::path to = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(std::filesystem::path(ARMATURE_FIXTURE_DIR) / fixtureRelative, to,
                               std::filesystem::copy_options::overwrite_existing);
}

void RecordingRenderer::drawTexture(eng::Texture& texture, const eng::Affine& toWorld, eng::Size size, eng::Rect,
                                    eng::Color3B, float opacity) {
    // Keeps the texture's path, not a reference, so tests compare by file name.
    calls.push_back({texture.path(), toWorld, size, opacity});
}

}  // namespace arm_test
