// Reads and validates the text of an armature export file into armature data (internal to engine/armature).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/armature_data.h"

namespace eng::armature_priv {

struct LoadedFile {
    std::vector<std::shared_ptr<ArmatureData>> armatures;  // the armatures that passed validation
    int errors = 0;                                        // lines logged, file-level and per armature
};

// False when the file as a whole is refused (malformed JSON, wrong format, version or frame rate). A faulty
// armature is logged and left out of `out` while the others load. Every error is one log line naming the
// file and the field.
bool parseArmatureFile(const std::string& assetPath, const std::string& text, LoadedFile& out);

// Lexically normalised ("a//./b/../c" → "a/c"); empty when a relative path climbs above its root.
std::string normalisePath(const std::string& path);
// The asset path of a picture given relative to the file's folder; empty when it leaves the asset tree.
std::string resolvePicturePath(const std::string& filePath, const std::string& relative);

}  // namespace eng::armature_priv
