// Armature data read from ".ExportJson" files (docs/armature-format.md) and the global cache of it by name.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Texture;

// One pose value set of a bone, relative to its parent. Opacity 0 … 255; display −1 hides the bone.
struct BonePose {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, opacity = 255;
    int display = 0;
    bool operator==(const BonePose&) const = default;
};

struct BoneData {
    std::string name;
    int parent = -1;  // index of an earlier bone, or −1 for a root
    BonePose bind;    // bind pose (opacity 255, display 0)
    int z = 0;
    std::vector<std::string> displays;  // asset paths (resolved against the file's folder)
};

struct BoneKeyframe {
    int frame = 0;
    BonePose pose;  // fields the file leaves out hold the bind-pose values
};

struct FrameEventData {
    int frame = 0;
    std::string name;
};

struct MovementData {
    std::string name;
    int duration = 1;  // frames
    bool loop = false;
    int blend = 0;  // frames
    // The pose is shown on every poseStep-th frame and held between: an idle loop authored that way changes
    // the picture, and so costs a frame, only that often. Time and events still run frame by frame.
    int poseStep = 1;
    // Keyframes of every bone in one array, bone after bone: bone i owns [keyStart[i], keyStart[i + 1]).
    // A bone with an empty range stays in its bind pose.
    std::vector<BoneKeyframe> keys;
    std::vector<int> keyStart;           // bones + 1 entries
    std::vector<FrameEventData> events;  // sorted by frame
};

struct ArmatureData {
    std::string name;
    std::string file;  // asset path of the file it came from
    float frameRate = 60;
    std::vector<BoneData> bones;  // parents before children
    std::vector<int> drawOrder;   // bone indices by ascending z, ties in list order
    std::vector<MovementData> movements;
    // Textures of every display, bone after bone (displayStart[i] … of bone i); loaded on first use.
    mutable std::vector<std::shared_ptr<Texture>> textures;
    std::vector<int> displayStart;  // bones + 1 entries

    int boneIndex(const std::string& boneName) const;
    const MovementData* findMovement(const std::string& movementName) const;
    // Loads the pictures through the texture cache on the first call.
    void loadTextures() const;
};

// Registered armature files and the armatures in them. Names are global across all files.
class ArmatureDataCache {
public:
    static ArmatureDataCache* getInstance();

    // Loads and validates an export file by asset path ("Rogo/Rogo.ExportJson"). A file registered before
    // is not read again. Bad data is logged (tag "armature", naming the file and the field) and gives false;
    // a faulty armature is left out while the file's other armatures register.
    bool addFile(const std::string& assetPath);
    bool hasFile(const std::string& assetPath) const;
    // Null when no registered file defines the name.
    const ArmatureData* find(const std::string& name) const;
    std::shared_ptr<const ArmatureData> findShared(const std::string& name) const;
    // The armatures a registered file contributed, in file order (tools list them).
    std::vector<std::string> namesInFile(const std::string& assetPath) const;
    // Forgets every file and armature (nodes already made keep their data alive).
    void clear();

private:
    std::unordered_map<std::string, std::shared_ptr<const ArmatureData>> armatures_;
    std::unordered_map<std::string, std::vector<std::string>> files_;  // file → its armatures
};

}  // namespace eng
