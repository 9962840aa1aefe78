// Where assets are read from and where the game may write; both overridable (tests, the headless driver).
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng::files {

// The asset root: set here, else the first folder of findAssetRoot's that exists: the installed tree (beside
// the executable's folder as SDL_GetBasePath finds it, as the install lays it out), the build's asset tree,
// $PORCAMO_ASSETS. An empty argument clears it.
void setAssetRoot(const std::string& dir);
const std::string& assetRoot();
// The first of the three that is an existing folder, asked in this order; when none is, the environment's
// folder if one was named, else the build's (so that a missing asset names the place it was looked for).
std::string findAssetRoot(const std::string& installedDir, const std::string& buildDir, const std::string& envDir);
// The full path of an asset ("back/field.png" → "<asset root>/back/field.png"); absolute paths pass through.
std::string fullPath(const std::string& assetPath);
// Told each asset path (relative, as asked) that fullPath resolves, from any thread: every asset read passes
// there, so the headless driver can list what a run has read. One at a time; null stops it.
void setAssetObserver(std::function<void(const std::string& assetPath)> observer);
// Both take an asset path or an absolute path (resolved as fullPath does). exists is true for regular files.
bool exists(const std::string& path);
// Reads a whole file; false (and `out` empty) when it cannot be read.
bool readFile(const std::string& path, std::vector<unsigned char>& out);

// Per-installation writable directory, ending with '/'; created on first use. Chosen by setWritableDir, else
// $PORCAMO_DATA, else SDL's per-user folder: $XDG_DATA_HOME/porcamo, else ~/.local/share/porcamo (an empty or
// relative XDG_DATA_HOME counts as none, by the XDG rules). An empty argument clears the override.
void setWritableDir(const std::string& dir);
std::string writableDir();
// Why `dir` cannot serve as the writable directory ("is a file, not a directory", "cannot be created: …",
// "cannot be written: …"), or empty when it can. Changes nothing: a missing directory is judged by the
// nearest existing one above it.
std::string unusableDirReason(const std::string& dir);

}  // namespace eng::files
