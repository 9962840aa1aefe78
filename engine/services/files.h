// Where assets are read from and where the game may write; both overridable (tests, the headless driver).
#pragma once
#include <string>
#include <vector>

namespace eng::files {

// The asset root: set here, else $PORCAMO_ASSETS, else the build's asset tree. An empty argument clears it.
void setAssetRoot(const std::string& dir);
const std::string& assetRoot();
// The full path of an asset ("back/field.png" → "<asset root>/back/field.png"); absolute paths pass through.
std::string fullPath(const std::string& assetPath);
// Both take an asset path or an absolute path (resolved as fullPath does). exists is true for regular files.
bool exists(const std::string& path);
// Reads a whole file; false (and `out` empty) when it cannot be read.
bool readFile(const std::string& path, std::vector<unsigned char>& out);

// Per-installation writable directory, ending with '/'; created on first use. Chosen by setWritableDir, else
// $PORCAMO_DATA, else $XDG_DATA_HOME/porcamo, else ~/.local/share/porcamo. An empty argument clears the override.
void setWritableDir(const std::string& dir);
std::string writableDir();
// Why `dir` cannot serve as the writable directory ("is a file, not a directory", "cannot be created: …",
// "cannot be written: …"), or empty when it can. Changes nothing: a missing directory is judged by the
// nearest existing one above it.
std::string unusableDirReason(const std::string& dir);

}  // namespace eng::files
