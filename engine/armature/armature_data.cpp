// The global registry of armature files and names, and lookups into one armature's data.
#include "engine/armature/armature_data.h"

#include <vector>

#include "engine/armature/armature_loader.h"
#include "engine/base/log.h"
#include "engine/render/texture.h"
#include "engine/services/files.h"

namespace eng {

// Keeps parsed armatures in one map by name and the names each file contributed in another by
// normalised path, so different spellings of a path meet in one entry. addFile() takes a path
// through normalising, reading and parsing, then hands each armature whose name is still free to
// the name map; the first definition wins. Lookups inside an armature are linear searches that
// give −1 or null on a miss, and its textures are fetched later, on demand.
int ArmatureData::boneIndex(const std::string& boneName) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == boneName) return static_cast<int>(i);
    }
    return -1;
}

// The pointer leads into the movements vector, so it holds only while that vector is not changed.
const MovementData* ArmatureData::findMovement(const std::string& movementName) const {
    for (const MovementData& m : movements) {
        if (m.name == movementName) return &m;
    }
    return nullptr;
}

void ArmatureData::loadTextures() const {
    // A filled list means the work is done; a last displayStart entry of 0 means that there are no
    // pictures to load.
    if (!textures.empty() || displayStart.empty() || displayStart.back() == 0) return;
    textures.reserve(static_cast<size_t>(displayStart.back()));
    for (const BoneData& b : bones) {
        // Each path adds exactly one entry, which keeps the list in step with displayStart: with
        // starts {0, 2, 2, 3}, index 2 is the first picture of bone 2.
        for (const std::string& path : b.displays) textures.push_back(TextureCache::getInstance()->get(path));
    }
}

ArmatureDataCache* ArmatureDataCache::getInstance() {
    static ArmatureDataCache instance;
    return &instance;
}

bool ArmatureDataCache::addFile(const std::string& assetPath) {
    const std::string key = armature_priv::normalisePath(assetPath);
    if (key.empty()) {
        log::error("armature", assetPath + ": not a usable asset path");
        return false;
    }
    // Gives true for a known file even if its first registration reported refused armatures.
    if (files_.count(key)) return true;
    std::vector<unsigned char> bytes;
    if (!files::readFile(key, bytes)) {
        log::error("armature", key + ": cannot read the file");
        return false;
    }
    armature_priv::LoadedFile loaded;
    const std::string text(bytes.begin(), bytes.end());
    // Nothing has been stored yet, so a later call reads and parses the file again.
    if (!armature_priv::parseArmatureFile(key, text, loaded)) return false;
    int errors = loaded.errors;
    std::vector<std::string>& names = files_[key];
    for (auto& arm : loaded.armatures) {
        const auto it = armatures_.find(arm->name);
        if (it != armatures_.end()) {
            ++errors;
            log::error("armature", key + ": armatures.name: \"" + arm->name + "\" is already defined by " +
                                       it->second->file + "; this one is ignored");
            continue;
        }
        names.push_back(arm->name);
        // The move passes on the pointer, not the armature, so the name being read as the key
        // stays valid.
        armatures_.emplace(arm->name, std::move(arm));
    }
    // The file stays registered even when some armature was refused, so a scene that registers its files
    // every time it is built does not log the same faults again and again.
    return errors == 0;
}

bool ArmatureDataCache::hasFile(const std::string& assetPath) const {
    return files_.count(armature_priv::normalisePath(assetPath)) != 0;
}

// The raw pointer is good while the cache holds the armature; callers that must outlast clear()
// need findShared().
const ArmatureData* ArmatureDataCache::find(const std::string& name) const {
    const auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : it->second.get();
}

std::shared_ptr<const ArmatureData> ArmatureDataCache::findShared(const std::string& name) const {
    const auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : it->second;
}

std::vector<std::string> ArmatureDataCache::namesInFile(const std::string& assetPath) const {
    const auto it = files_.find(armature_priv::normalisePath(assetPath));
    return it == files_.end() ? std::vector<std::string>{} : it->second;
}

void ArmatureDataCache::clear() {
    armatures_.clear();
    files_.clear();
}

}  // namespace eng
