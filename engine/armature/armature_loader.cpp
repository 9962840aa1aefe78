// Parses an armature export file without exceptions and checks every field before anything is registered.
#include "engine/armature/armature_loader.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/services/files.h"

namespace eng::armature_priv {
namespace {

using json = nlohmann::json;

// Turns the text of an export file into ArmatureData, logging each fault with its field path and
// counting it. parseArmatureFile() checks the header, then reads each armature on its own: bones
// first, then movements, whose keyframes refer to those bones. Readers combine results so that one
// bad field does not hide the next, and an armature with any fault is dropped as a whole. Playback
// depends on what is enforced here: parents before children, strictly ascending key frames, sorted
// events and durations of at least 1.
constexpr double kMaxCoordinate = 1e6;
// Limits durations, blends and pose steps, and also a bone's z in both directions.
constexpr int kMaxFrames = 1000000;
constexpr const char* kFormat = "porcamo-armature";

// Records where a malformed document broke, for the one log line (only run after a failed parse).
class ErrorFinder : public json::json_sax_t {
public:
    std::string message;
    // Returning true from the value callbacks keeps the parser going until it meets the broken
    // spot.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
        message = "at byte " + std::to_string(position) + ": " + e.what();
        // False ends the parse at the first error.
        return false;
    }
};

// Reads typed fields of one file; every failure logs "<file>: <field>: <problem>" once.
class Reader {
public:
    // Keeps references to both arguments, so the path and the counter must outlive the reader.
    Reader(const std::string& file, int& errors) : file_(file), errors_(errors) {}

    // Its result is always false, so callers can log and report failure in one expression.
    bool fail(const std::string& field, const std::string& problem) {
        ++errors_;
        log::error("armature", file_ + ": " + field + ": " + problem);
        return false;
    }

    // An optional number; `out` keeps its value when the key is absent.
    bool number(const json& obj, const char* key, const std::string& path, float& out, double lo, double hi) {
        const auto it = obj.find(key);
        if (it == obj.end()) return true;
        const std::string field = join(path, key);
        if (!it->is_number()) return fail(field, "not a number");
        const double v = it->get<double>();
        // Checked as a double, before narrowing to float; a bad value leaves `out` unchanged.
        if (!std::isfinite(v) || v < lo || v > hi) return fail(field, outOfRange(v, lo, hi));
        out = static_cast<float>(v);
        return true;
    }

    // Accepts a whole number in either notation, so 12 and 12.0 both pass while 12.5 is refused.
    // An absent optional key leaves `out` at its default.
    bool integer(const json& obj, const char* key, const std::string& path, int& out, long lo, long hi,
                 bool required = false) {
        const auto it = obj.find(key);
        const std::string field = join(path, key);
        if (it == obj.end()) return required ? fail(field, "missing") : true;
        if (!it->is_number()) return fail(field, "not a number");
        const double v = it->get<double>();
        if (!std::isfinite(v) || v != std::floor(v)) return fail(field, "not a whole number");
        // Must precede the cast, because converting a double that does not fit an int is
        // undefined.
        if (v < static_cast<double>(lo) || v > static_cast<double>(hi)) return fail(field, outOfRange(v, lo, hi));
        out = static_cast<int>(v);
        return true;
    }

    bool boolean(const json& obj, const char* key, const std::string& path, bool& out) {
        const auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_boolean()) return fail(join(path, key), "not true or false");
        out = it->get<bool>();
        return true;
    }

    bool string(const json& obj, const char* key, const std::string& path, std::string& out, bool required) {
        const auto it = obj.find(key);
        const std::string field = join(path, key);
        if (it == obj.end()) return required ? fail(field, "missing") : true;
        if (!it->is_string()) return fail(field, "not a string");
        out = it->get<std::string>();
        return true;
    }

    // An optional array or object member; null when absent, and false (logged) when of the wrong kind.
    bool member(const json& obj, const char* key, const std::string& path, json::value_t kind, const json*& out) {
        out = nullptr;
        const auto it = obj.find(key);
        if (it == obj.end()) return true;
        // Compares the exact JSON type, so an explicit null is refused rather than treated as
        // absent.
        if (it->type() != kind) {
            return fail(join(path, key), kind == json::value_t::array ? "not an array" : "not an object");
        }
        // Points into the parsed document and is valid only as long as that document lives.
        out = &*it;
        return true;
    }

    const std::string& file() const { return file_; }

    // Builds the field path for log lines: "armatures[0]" and "name" give "armatures[0].name", and
    // an empty path gives the bare key.
    static std::string join(const std::string& path, const char* key) {
        return path.empty() ? std::string(key) : path + "." + key;
    }

private:
    static std::string outOfRange(double v, double lo, double hi) {
        auto fmt = [](double d) {
            std::string s = std::to_string(d);
            // std::to_string writes six decimals. Trimming stops at the point, so 240.000000
            // becomes "240." and then "240", and 0.001000 becomes "0.001".
            s.erase(s.find_last_not_of('0') + 1);
            if (!s.empty() && s.back() == '.') s.pop_back();
            return s;
        };
        return fmt(v) + " out of range (" + fmt(lo) + " … " + fmt(hi) + ")";
    }

    const std::string& file_;
    int& errors_;
};

// Fields that are absent keep what the caller put in `pose`: the defaults for a bone, the bind
// pose for a keyframe.
bool readPose(Reader& r, const json& obj, const std::string& path, BonePose& pose) {
    bool ok = r.number(obj, "x", path, pose.x, -kMaxCoordinate, kMaxCoordinate);
    // The call stands before `&& ok`; the other way round, short-circuiting would skip the
    // remaining fields after the first fault.
    ok = r.number(obj, "y", path, pose.y, -kMaxCoordinate, kMaxCoordinate) && ok;
    ok = r.number(obj, "rotation", path, pose.rotation, -kMaxCoordinate, kMaxCoordinate) && ok;
    ok = r.number(obj, "scaleX", path, pose.scaleX, -kMaxCoordinate, kMaxCoordinate) && ok;
    ok = r.number(obj, "scaleY", path, pose.scaleY, -kMaxCoordinate, kMaxCoordinate) && ok;
    return ok;
}

bool readBone(Reader& r, const json& b, const std::string& path, ArmatureData& arm) {
    if (!b.is_object()) return r.fail(path, "not an object");
    BoneData bone;
    bool ok = r.string(b, "name", path, bone.name, true);
    // The `ok` guards keep one bad name from being reported twice.
    if (ok && bone.name.empty()) ok = r.fail(path + ".name", "empty");
    if (ok && arm.boneIndex(bone.name) >= 0) ok = r.fail(path + ".name", "\"" + bone.name + "\" used twice");
    std::string parent;
    // An empty parent string means the same as no parent: the bone is a root.
    if (r.string(b, "parent", path, parent, false) && !parent.empty()) {
        // The bone itself is not in the list yet, so a parent always has a smaller index. That
        // rules out cycles and self-parenting, and lets one forward pass handle parents first.
        bone.parent = arm.boneIndex(parent);
        if (bone.parent < 0) ok = r.fail(path + ".parent", "\"" + parent + "\" is not an earlier bone");
    }
    ok = readPose(r, b, path, bone.bind) && ok;
    ok = r.integer(b, "z", path, bone.z, -kMaxFrames, kMaxFrames) && ok;
    const json* displays = nullptr;
    if (!r.member(b, "displays", path, json::value_t::array, displays)) ok = false;
    for (size_t i = 0; displays && i < displays->size(); ++i) {
        const std::string field = path + ".displays[" + std::to_string(i) + "]";
        const json& d = (*displays)[i];
        if (!d.is_string()) {
            ok = r.fail(field, "not a string");
            continue;
        }
        // Pictures are given relative to the export file's folder; an empty result means the path
        // was refused.
        const std::string picture = resolvePicturePath(r.file(), d.get<std::string>());
        if (picture.empty()) {
            ok = r.fail(field, "\"" + d.get<std::string>() + "\" leaves the asset folder");
        } else if (!files::exists(picture)) {
            ok = r.fail(field, "picture \"" + picture + "\" not found");
        } else {
            bone.displays.push_back(picture);
        }
    }
    // Added even when faulty, so that later bones and keyframes naming it do not log follow-on
    // errors. The false result still gets the armature refused.
    arm.bones.push_back(std::move(bone));
    return ok;
}

bool readKeyframes(Reader& r, const json& frames, const std::string& path, const BoneData& bone, int duration,
                   std::vector<BoneKeyframe>& out) {
    if (!frames.is_array()) return r.fail(path, "not an array");
    bool ok = true;
    int previous = -1;
    // The highest valid picture index: three pictures give 2, and a bone without pictures gives 0,
    // so the default display of 0 stays legal.
    const int maxDisplay = std::max<int>(1, static_cast<int>(bone.displays.size())) - 1;
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string field = path + "[" + std::to_string(i) + "]";
        const json& k = frames[i];
        if (!k.is_object()) {
            ok = r.fail(field, "not an object");
            continue;
        }
        BoneKeyframe key;
        // Each key starts from the bind pose, not from the key before it, so a field left out
        // returns to its bind value.
        key.pose = bone.bind;
        // The range includes the duration itself, so a movement can have a key for its end pose.
        // Without a frame the key has no place in the order and is skipped.
        if (!r.integer(k, "frame", field, key.frame, 0, duration, true)) {
            ok = false;
            continue;
        }
        // Frames must strictly ascend, because sampling searches them in order and divides by the
        // gap between neighbours. Starting from −1 lets the first key sit on frame 0.
        if (key.frame <= previous) {
            ok = r.fail(field + ".frame",
                        std::to_string(key.frame) + " does not follow frame " + std::to_string(previous));
        }
        // Keeps the highest frame so far, so in 10, 5, 8 both 5 and 8 are reported.
        previous = std::max(previous, key.frame);
        ok = readPose(r, k, field, key.pose) && ok;
        ok = r.number(k, "opacity", field, key.pose.opacity, 0, 255) && ok;
        ok = r.integer(k, "display", field, key.pose.display, -1, maxDisplay) && ok;
        out.push_back(key);
    }
    return ok;
}

bool readEvents(Reader& r, const json& m, const std::string& path, MovementData& mov) {
    const json* events = nullptr;
    if (!r.member(m, "events", path, json::value_t::array, events)) return false;
    bool ok = true;
    for (size_t i = 0; events && i < events->size(); ++i) {
        const std::string field = path + ".events[" + std::to_string(i) + "]";
        const json& e = (*events)[i];
        if (!e.is_object()) {
            ok = r.fail(field, "not an object");
            continue;
        }
        FrameEventData ev;
        ok = r.integer(e, "frame", field, ev.frame, 0, mov.duration, true) && ok;
        ok = r.string(e, "name", field, ev.name, true) && ok;
        // A faulty event is stored too, which does no harm because the false result discards the
        // whole armature.
        mov.events.push_back(std::move(ev));
    }
    // Event delivery stops at the first event past its range and so needs this order. The stable
    // sort keeps events on the same frame in file order.
    std::stable_sort(mov.events.begin(), mov.events.end(),
                     [](const FrameEventData& a, const FrameEventData& b) { return a.frame < b.frame; });
    return ok;
}

bool readMovement(Reader& r, const json& m, const std::string& path, ArmatureData& arm) {
    if (!m.is_object()) return r.fail(path, "not an object");
    MovementData mov;
    bool ok = r.string(m, "name", path, mov.name, true);
    if (ok && mov.name.empty()) ok = r.fail(path + ".name", "empty");
    if (ok && arm.findMovement(mov.name)) ok = r.fail(path + ".name", "\"" + mov.name + "\" used twice");
    // Returns at once on failure, since key and event frames are checked against the duration and
    // would log misleading range errors.
    if (!r.integer(m, "duration", path, mov.duration, 1, kMaxFrames, true)) return false;
    ok = r.boolean(m, "loop", path, mov.loop) && ok;
    ok = r.integer(m, "blend", path, mov.blend, 0, kMaxFrames) && ok;
    // A minimum of 1 keeps the value usable as the divisor when the pose is sampled.
    ok = r.integer(m, "poseStep", path, mov.poseStep, 1, kMaxFrames) && ok;

    const json* bones = nullptr;
    if (!r.member(m, "bones", path, json::value_t::object, bones)) ok = false;
    // The file keys the bones by name, in an order that need not match the bone list; this
    // regroups the keyframes by bone index.
    std::vector<std::vector<BoneKeyframe>> perBone(arm.bones.size());
    if (bones) {
        for (const auto& [boneName, frames] : bones->items()) {
            const std::string field = path + ".bones." + boneName;
            const int bi = arm.boneIndex(boneName);
            // An unknown bone is a fault, not something to skip quietly, so a misspelt name does
            // not end up as a bone that never moves.
            if (bi < 0) {
                ok = r.fail(field, "no bone of that name");
                continue;
            }
            ok = readKeyframes(r, frames, field, arm.bones[static_cast<size_t>(bi)], mov.duration,
                               perBone[static_cast<size_t>(bi)]) &&
                 ok;
        }
    }
    for (auto& keys : perBone) {
        // Key counts of 2, 0 and 3 give starts {0, 2, 2, 5}; equal neighbours mark a bone without
        // keys.
        mov.keyStart.push_back(static_cast<int>(mov.keys.size()));
        mov.keys.insert(mov.keys.end(), keys.begin(), keys.end());
    }
    // The closing entry lets the last bone's range be read like the others.
    mov.keyStart.push_back(static_cast<int>(mov.keys.size()));
    ok = readEvents(r, m, path, mov) && ok;
    // Kept even when faulty, so a later movement with the same name is still caught as a
    // duplicate.
    arm.movements.push_back(std::move(mov));
    return ok;
}

void finishArmature(ArmatureData& arm) {
    arm.drawOrder.resize(arm.bones.size());
    for (size_t i = 0; i < arm.bones.size(); ++i) arm.drawOrder[i] = static_cast<int>(i);
    // A stable sort leaves bones of equal z in list order: z values 5, 0, 5 draw as bones 1, 0, 2.
    std::stable_sort(arm.drawOrder.begin(), arm.drawOrder.end(), [&](int a, int b) {
        return arm.bones[static_cast<size_t>(a)].z < arm.bones[static_cast<size_t>(b)].z;
    });
    arm.displayStart.clear();
    int n = 0;
    for (const BoneData& b : arm.bones) {
        // Running totals of the picture counts: 1, 0 and 2 give {0, 1, 1, 3}, whose last entry is
        // the total.
        arm.displayStart.push_back(n);
        n += static_cast<int>(b.displays.size());
    }
    arm.displayStart.push_back(n);
}

// One armature; null (after logging) when any of its fields is bad.
std::shared_ptr<ArmatureData> readArmature(Reader& r, const json& a, const std::string& path, float frameRate) {
    if (!a.is_object()) {
        r.fail(path, "not an object");
        return nullptr;
    }
    auto arm = std::make_shared<ArmatureData>();
    arm->file = r.file();
    arm->frameRate = frameRate;
    bool ok = r.string(a, "name", path, arm->name, true);
    if (ok && arm->name.empty()) ok = r.fail(path + ".name", "empty");
    const json* bones = nullptr;
    const json* movements = nullptr;
    if (!r.member(a, "bones", path, json::value_t::array, bones)) ok = false;
    // Bones must be complete before any movement is read, because keyframes look up bones by name
    // and copy their bind poses.
    for (size_t i = 0; bones && i < bones->size(); ++i) {
        ok = readBone(r, (*bones)[i], path + ".bones[" + std::to_string(i) + "]", *arm) && ok;
    }
    if (!r.member(a, "movements", path, json::value_t::array, movements)) ok = false;
    for (size_t i = 0; movements && i < movements->size(); ++i) {
        ok = readMovement(r, (*movements)[i], path + ".movements[" + std::to_string(i) + "]", *arm) && ok;
    }
    // By now the remaining fields have been checked as well, so one load can report several
    // faults.
    if (!ok) return nullptr;
    finishArmature(*arm);
    return arm;
}

}  // namespace

// Resolves a path by its text alone, without looking at the disk: "a/./b//../c" becomes "a/c". An
// empty result means that the path climbs above its start or names nothing.
std::string normalisePath(const std::string& path) {
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    // The `<=` allows one last empty part when the path ends in a slash; substr() accepts a start
    // equal to the size, and the next start lies past it.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            // Above the root of an absolute path \"..\" has no effect, while a relative path that
            // climbs out is refused.
            if (!parts.empty()) {
                parts.pop_back();
            } else if (!absolute) {
                return {};
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    return out;
}

// For "Rogo/Rogo.ExportJson", "../img/a.png" gives "img/a.png" and "../../a.png" gives an empty
// string. Empty and absolute picture paths are refused outright.
std::string resolvePicturePath(const std::string& filePath, const std::string& relative) {
    if (relative.empty() || relative.front() == '/') return {};
    const size_t slash = filePath.rfind('/');
    return normalisePath((slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1)) + relative);
}

// False means that the document as a whole is unusable. Faults inside single armatures still give
// true and show up in out.errors, so a caller must look at both.
bool parseArmatureFile(const std::string& assetPath, const std::string& text, LoadedFile& out) {
    Reader r(assetPath, out.errors);
    // The last argument turns exceptions off; a syntax error then gives a discarded value, which
    // carries no position.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        ErrorFinder finder;
        // Parses the text a second time through the SAX interface, just to learn where it breaks.
        json::sax_parse(text, &finder, json::input_format_t::json, true, false);
        return r.fail("(document)", "malformed JSON " + finder.message);
    }
    if (!doc.is_object()) return r.fail("(document)", "not a JSON object");
    std::string format;
    if (!r.string(doc, "format", "", format, true)) return false;
    if (format != kFormat) return r.fail("format", "\"" + format + "\" is not \"" + kFormat + "\"");
    int version = 0;
    // Both limits are 1, so no other version is accepted.
    if (!r.integer(doc, "version", "", version, 1, 1, true)) return false;
    float frameRate = 60;
    // number() treats an absent key as success, so a required number needs its own check.
    if (doc.find("frameRate") == doc.end()) return r.fail("frameRate", "missing");
    // The lower limit above zero keeps the playhead moving for any positive time step.
    if (!r.number(doc, "frameRate", "", frameRate, 1e-3, 240)) return false;
    const json* armatures = nullptr;
    if (!r.member(doc, "armatures", "", json::value_t::array, armatures)) return false;
    if (!armatures) return r.fail("armatures", "missing");

    std::unordered_set<std::string> names;
    for (size_t i = 0; i < armatures->size(); ++i) {
        const std::string path = "armatures[" + std::to_string(i) + "]";
        auto arm = readArmature(r, (*armatures)[i], path, frameRate);
        // The faults are already logged and counted; the file's other armatures go on loading.
        if (!arm) continue;
        // The first armature of a name wins. One that readArmature() refused never enters the set,
        // so a later valid one may still use its name.
        if (!names.insert(arm->name).second) {
            r.fail(path + ".name", "\"" + arm->name + "\" used twice in the file");
            continue;
        }
        out.armatures.push_back(std::move(arm));
    }
    return true;
}

}  // namespace eng::armature_priv
