// Where assets are read from and where the game may write; both overridable (tests, the headless driver).
#pragma once
#include <string>
#include <vector>

namespace eng::files {

void setAssetRoot(const std::string& dir);
const std::string& assetRoot();
// The full path of an asset ("back/field.png" → "<asset root>/back/field.png"); absolute paths pass through.
std::string fullPath(const std::string& assetPath);
bool exists(const std::string& path);
// Reads a whole file; false when it cannot be read.
bool readFile(const std::string& path, std::vector<unsigned char>& out);

// Per-installation writable directory, ending with '/'; created on first use.
void setWritableDir(const std::string& dir);
std::string writableDir();

}  // namespace eng::files
