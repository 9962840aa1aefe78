// The preview's options and stage: loads the file, centres the armature and reports its movement events.
#include "preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/director.h"
#include "engine/services/files.h"

namespace armpreview {
namespace {

const char* kUsage =
    "usage: armpreview FILE.ExportJson [--armature NAME] [--movement NAME] [--loop 0|1] [--scale S]\n"
    "                  [--view W H] [--pixel-scale S] [--content-scale S] [--assets DIR] [--bounds] [--list]\n"
    "                  [--png DIR [--frames N] [--every N]]\n"
    "FILE is an asset path under the asset tree (or --assets DIR), or a file on disk.\n"
    "Window keys: space replays, left/right switch movement, p pauses, b toggles the bounds, esc quits.\n";

// Accepts a value only if the whole string is a number: "12x" stops at the x and is refused. The
// empty string needs its own test, because there the end pointer also sits on the terminator. The
// range keeps the cast to int exact, and strtol's clamped result for an overflow falls outside it
// as well.
bool toInt(const std::string& s, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < -1000000 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

// Writes out even when it returns false, so the caller must drop the options on failure. The
// finite check refuses "inf" and "nan", which strtof would accept.
bool toFloat(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && *end == '\0' && std::isfinite(out);
}

// Returns false so that the parser can report and stop in one statement.
bool usageError(const std::string& why) {
    std::fprintf(stderr, "armpreview: %s\n%s", why.c_str(), kUsage);
    return false;
}

}  // namespace

// False means that the program should not go on, which includes a request for help. Until then out
// is filled as arguments are read, so it may be half set, and a repeated option overwrites the
// earlier value.
bool parseOptions(const std::vector<std::string>& args, Options& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value, so the loop's own increment then passes it. The next argument is
        // taken even if it begins with a dash: "--scale -1" reaches the range check instead of
        // being read as an option.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v, v2;
        if (a == "--armature") {
            if (!value(out.armature)) return usageError("--armature needs a name");
        } else if (a == "--movement") {
            if (!value(out.movement)) return usageError("--movement needs a name");
        } else if (a == "--loop") {
            if (!value(v) || !toInt(v, out.loop)) return usageError("--loop needs 0 or 1");
        } else if (a == "--scale") {
            if (!value(v) || !toFloat(v, out.scale) || out.scale <= 0) return usageError("--scale needs a number > 0");
        } else if (a == "--view") {
            // The conditions run left to right: both values must be fetched, in this order, before
            // either is converted, and converted before the limits are tested.
            if (!value(v) || !value(v2) || !toInt(v, out.width) || !toInt(v2, out.height) || out.width < 16 ||
                out.height < 16 || out.width > 4096 || out.height > 4096) {
                return usageError("--view needs a width and a height (16 … 4096)");
            }
        } else if (a == "--pixel-scale") {
            if (!value(v) || !toFloat(v, out.pixelScale) || out.pixelScale <= 0 || out.pixelScale > 4) {
                return usageError("--pixel-scale needs a number in (0, 4]");
            }
        } else if (a == "--content-scale") {
            if (!value(v) || !toFloat(v, out.contentScale) || out.contentScale <= 0 || out.contentScale > 8) {
                return usageError("--content-scale needs a number in (0, 8]");
            }
        } else if (a == "--assets") {
            if (!value(out.assetRoot)) return usageError("--assets needs a folder");
        } else if (a == "--png") {
            if (!value(out.pngDir)) return usageError("--png needs a folder");
        } else if (a == "--frames") {
            if (!value(v) || !toInt(v, out.frames) || out.frames < 1) return usageError("--frames needs a count");
        } else if (a == "--every") {
            if (!value(v) || !toInt(v, out.every) || out.every < 1) return usageError("--every needs a count");
        } else if (a == "--bounds") {
            out.showBounds = true;
        } else if (a == "--list") {
            out.list = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return false;
        } else if (!a.empty() && a[0] == '-') {
            return usageError("unknown option " + a);
        } else if (out.file.empty()) {
            // The first argument without a leading dash is the file, wherever it stands among the
            // options.
            out.file = a;
        } else {
            return usageError("one file only");
        }
    }
    if (out.file.empty()) return usageError("no file given");
    return true;
}

Preview::Preview(const Options& options) : options_(options) {}

// The director is shared and holds a pointer to clock_, a member of this object. It must let go of
// the scene and then the clock before the members are destroyed.
Preview::~Preview() {
    eng::Director::getInstance()->reset();
    eng::Director::getInstance()->setClock(nullptr);
}

bool Preview::load() {
    if (!options_.assetRoot.empty()) eng::files::setAssetRoot(options_.assetRoot);
    std::string path = options_.file;
    // The asset tree wins: a path on disk is tried only when no asset has that name, and is then
    // made absolute.
    if (!eng::files::exists(eng::files::fullPath(path)) && std::filesystem::exists(path)) {
        path = std::filesystem::absolute(path).lexically_normal().string();
    }
    eng::ArmatureDataCache* cache = eng::ArmatureDataCache::getInstance();
    // Kept in the form given to the cache, since printList asks for the names by the same path.
    path_ = path;
    cache->addFile(path);  // faults are logged; a file with some good armatures still shows them
    const std::vector<std::string> names = cache->namesInFile(path);
    if (names.empty()) {
        std::fprintf(stderr, "armpreview: no armature to show in %s\n", path.c_str());
        return false;
    }
    // Without a name the first armature of the file is taken, which the check below then finds at
    // once.
    if (options_.armature.empty()) options_.armature = names.front();
    if (std::find(names.begin(), names.end(), options_.armature) == names.end()) {
        std::fprintf(stderr, "armpreview: %s has no armature \"%s\"\n", path.c_str(), options_.armature.c_str());
        return false;
    }
    const eng::ArmatureData* data = cache->find(options_.armature);
    // The order of the file is kept; movementIndex_ points into this list.
    for (const eng::MovementData& m : data->movements) movements_.push_back(m.name);
    // The list needs only the parsed data, so no scene or armature is built for it.
    if (options_.list) return true;

    eng::Director* d = eng::Director::getInstance();
    d->reset();
    // The scale factor and the clock are set before the armature is created and its size read.
    d->setContentScaleFactor(options_.contentScale);
    d->setClock(&clock_);
    scene_ = eng::Scene::create();
    d->runWithScene(scene_);
    armature_ = eng::Armature::create(options_.armature);
    const eng::Size size = armature_->getContentSize();
    float scale = options_.scale;
    // Zero or less means fit to the view. parseOptions refuses such a value, so it can only be the
    // default. The smaller ratio is used so that both sides stay within 60% of the view: a 200 ×
    // 400 armature in a 640 × 960 view gives 1.92 and 1.44, so 1.44. An armature without a size
    // gets 1, which avoids dividing by zero.
    if (scale <= 0) {
        scale = size.width > 0 && size.height > 0 ? std::min(0.6f * static_cast<float>(options_.width) / size.width,
                                                             0.6f * static_cast<float>(options_.height) / size.height)
                                                  : 1.0f;
    }
    armature_->setScale(scale);
    armature_->setPosition(static_cast<float>(options_.width) / 2, static_cast<float>(options_.height) / 2);
    // The callback holds this, so the preview must stay at its address while the armature can
    // still report events.
    armature_->getAnimation()->setMovementEventCallback(
        [this](eng::Armature*, eng::MovementEventType type, const std::string& movement) {
            const char* kind = type == eng::MovementEventType::Start      ? "start"
                               : type == eng::MovementEventType::Complete ? "complete"
                                                                          : "loop complete";
            std::printf("t=%.3f frame=%.2f %s %s\n", eng::Director::getInstance()->getTime(),
                        static_cast<double>(armature_->getAnimation()->currentFrame()), kind, movement.c_str());
        });
    armature_->getAnimation()->setFrameEventCallback([](eng::Armature*, const std::string& name, int frame) {
        std::printf("t=%.3f frame=%d event %s\n", eng::Director::getInstance()->getTime(), frame, name.c_str());
    });
    scene_->addChild(armature_);
    // Done before play(), so that the movement starts in a scene that is already running.
    step();  // the scene enters
    std::printf("%s: %s, %.1f × %.1f units, scale %.2f\n", path.c_str(), options_.armature.c_str(),
                static_cast<double>(size.width), static_cast<double>(size.height), static_cast<double>(scale));
    // An armature without movements is no error: it is shown in its resting pose.
    if (movements_.empty()) return true;
    if (!options_.movement.empty()) {
        const auto it = std::find(movements_.begin(), movements_.end(), options_.movement);
        if (it == movements_.end()) {
            std::fprintf(stderr, "armpreview: \"%s\" has no movement \"%s\"\n", options_.armature.c_str(),
                         options_.movement.c_str());
            return false;
        }
        movementIndex_ = static_cast<size_t>(it - movements_.begin());
    }
    play(movements_[movementIndex_]);
    return true;
}

// Covers all armatures of the file, not just the chosen one, and works from the cache alone.
void Preview::printList() const {
    for (const std::string& name : eng::ArmatureDataCache::getInstance()->namesInFile(path_)) {
        const eng::ArmatureData* data = eng::ArmatureDataCache::getInstance()->find(name);
        std::printf("armature %s (%g frames/s, %zu bones)\n", data->name.c_str(), static_cast<double>(data->frameRate),
                    data->bones.size());
        for (const eng::BoneData& b : data->bones) {
            // The parent is an index into the same bone list, and a negative one marks a root, so
            // it must be tested before it is used.
            const std::string parent = b.parent < 0 ? "" : " ← " + data->bones[static_cast<size_t>(b.parent)].name;
            std::printf("  bone %s%s, z %d, %zu pictures\n", b.name.c_str(), parent.c_str(), b.z, b.displays.size());
        }
        for (const eng::MovementData& m : data->movements) {
            std::printf("  movement %s: %d frames (%.3f s), %s, blend %d, %zu events\n", m.name.c_str(), m.duration,
                        m.duration / static_cast<double>(data->frameRate), m.loop ? "loop" : "once", m.blend,
                        m.events.size());
        }
    }
}

void Preview::play(const std::string& movement) {
    if (armature_) armature_->getAnimation()->play(movement, -1, options_.loop);
}

void Preview::cycleMovement(int direction) {
    if (movements_.empty()) return;
    const size_t n = movements_.size();
    // Adding n keeps the sum from going below zero before the remainder is taken. With five
    // movements, left from index 0 gives 0 - 1 + 5 = 4, the last one; right from 4 gives 10, which
    // wraps to 0.
    const long next = static_cast<long>(movementIndex_) + direction + static_cast<long>(n);
    movementIndex_ = static_cast<size_t>(next) % n;
    play(movements_[movementIndex_]);
}

// Pauses the armature alone. The clock and the director keep stepping, so the window stays
// responsive and the frame count goes on.
void Preview::togglePause() {
    if (!armature_) return;
    paused_ = !paused_;
    if (paused_) {
        armature_->pause();
    } else {
        armature_->resume();
    }
}

void Preview::toggleBounds() { options_.showBounds = !options_.showBounds; }

// The clock must move before the main loop reads it. Time comes only from these fixed steps, so a
// movement plays the same in the window and in PNG files, however long drawing takes.
void Preview::step() {
    clock_.advance(1.0 / 60.0);
    eng::Director::getInstance()->mainLoop();
}

void Preview::draw(eng::Renderer& renderer) {
    const eng::Affine id = eng::Affine::identity();
    const auto w = static_cast<float>(options_.width);
    const auto h = static_cast<float>(options_.height);
    // Fills the whole view first, in view units; the caller's beginFrame has already set the pixel
    // scale.
    renderer.fillRect(id, {0, 0, w, h}, {176, 186, 196, 255});
    eng::Director::getInstance()->drawFrame(renderer);
    if (!options_.showBounds || !armature_) return;
    // Drawn after the scene so that the frame lies on top. It consists of four strips one unit
    // thick, and the far ones are moved back by one to stay inside the box.
    const eng::Rect b = armature_->getBoundingBox();
    const eng::Color4B c{230, 0, 160, 255};
    renderer.fillRect(id, {b.minX(), b.minY(), b.size.width, 1}, c);
    renderer.fillRect(id, {b.minX(), b.maxY() - 1, b.size.width, 1}, c);
    renderer.fillRect(id, {b.minX(), b.minY(), 1, b.size.height}, c);
    renderer.fillRect(id, {b.maxX() - 1, b.minY(), 1, b.size.height}, c);
}

// Converts the movement's frames into steps of 1/60 s, rounded up: 30 frames at 24 a second give
// 75, and 7 give 17.5, so 18. The small subtraction keeps a rounding error just above a whole
// number from adding a step. The result is at least 1, also without a movement.
int Preview::framesPerPass() const {
    const eng::ArmatureData* data = armature_ ? armature_->getArmatureData() : nullptr;
    const eng::MovementData* m = data && !movements_.empty() ? data->findMovement(movements_[movementIndex_]) : nullptr;
    if (!m) return 1;
    return std::max(1, static_cast<int>(std::ceil(m->duration * 60.0 / static_cast<double>(data->frameRate) - 1e-6)));
}

// Built afresh from the current state on each call, so it needs no updating when a key changes the
// movement or the pause.
std::string Preview::title() const {
    std::string t = "armpreview: " + options_.armature;
    if (!movements_.empty()) t += " / " + movements_[movementIndex_];
    if (paused_) t += " (paused)";
    return t;
}

}  // namespace armpreview
