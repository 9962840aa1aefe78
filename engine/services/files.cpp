// Asset root and per-installation writable directory: defaults from the build and the environment, overridable.
#include "engine/services/files.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <utility>

#include "engine/base/log.h"

namespace eng::files {
namespace {

// An empty path stays empty, so an unset directory never turns into "/"; "a" and "a/" both give
// "a/", so callers can append a name directly.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

struct State {
    std::mutex mutex;
    // False makes the next assetRoot() look up the defaults; it turns true both when setAssetRoot
    // names a folder and once the defaults have been looked up.
    bool assetRootSet = false;
    std::string assetRoot;
    std::string writableOverride;  // from setWritableDir
    std::string createdDir;        // the directory last made sure of, so it is created once
};

// Apart from the state's lock: an observer may call back into files (assetRoot) without a deadlock.
std::mutex& observerMutex() {
    static std::mutex m;
    return m;
}

std::function<void(const std::string&)>& assetObserver() {
    static std::function<void(const std::string&)> f;
    return f;
}

State& state() {
    static State s;
    return s;
}

std::string defaultAssetRoot() {
    std::string installed;
#ifdef PORCAMO_INSTALLED_ASSET_DIR
    // SDL's folder of the running executable, with its slash; none when the system does not say.
    if (char* base = SDL_GetBasePath()) {
        installed = std::string(base) + PORCAMO_INSTALLED_ASSET_DIR;
        SDL_free(base);
    }
#endif
#ifdef PORCAMO_DEFAULT_ASSET_DIR
    const std::string built = PORCAMO_DEFAULT_ASSET_DIR;
#else
    const std::string built = "assets";
#endif
    return findAssetRoot(installed, built, envOrEmpty("PORCAMO_ASSETS"));
}

// The folder the game's saves have always had, by the XDG rules: XDG_DATA_HOME only counts when absolute.
std::string xdgDataDir() {
    std::string xdg = envOrEmpty("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') return withSlash(xdg) + "porcamo";
    std::string home = envOrEmpty("HOME");
    if (!home.empty()) return withSlash(home) + ".local/share/porcamo";
    std::error_code ec;
    return withSlash(std::filesystem::temp_directory_path(ec).string()) + "porcamo";
}

std::string defaultWritableDir() {
    std::string fromEnv = envOrEmpty("PORCAMO_DATA");
    if (!fromEnv.empty()) return fromEnv;
#ifndef __EMSCRIPTEN__
    // SDL's per-user folder is the same one ("$XDG_DATA_HOME/porcamo/", else "~/.local/share/porcamo/", made on
    // the way), except that SDL takes any XDG_DATA_HOME as it stands: an empty one would give "/porcamo/", a
    // relative one a folder under the working directory. There, and where SDL gives none (no HOME, a folder it
    // cannot make), the saves stay in the old rule's folder, which an error then names. A page's SDL would
    // choose "/libsdl/porcamo/": it keeps the old folder too.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (!xdg || xdg[0] == '/') {
        if (char* pref = SDL_GetPrefPath(nullptr, "porcamo")) {
            std::string dir = pref;
            SDL_free(pref);
            return dir;
        }
    }
#endif
    return xdgDataDir();
}

}  // namespace

std::string findAssetRoot(const std::string& installedDir, const std::string& buildDir, const std::string& envDir) {
    for (const std::string* dir : {&installedDir, &buildDir, &envDir}) {
        std::error_code ec;
        if (!dir->empty() && std::filesystem::is_directory(*dir, ec)) return *dir;
    }
    // Reached when no candidate is an existing folder, so the result may not exist. With buildDir
    // "assets" and envDir "/x", both missing, "/x" comes back.
    return envDir.empty() ? buildDir : envDir;
}

void setAssetRoot(const std::string& dir) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.assetRoot = withSlash(dir);
    s.assetRootSet = !dir.empty();
}

const std::string& assetRoot() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // The default is worked out once and kept: later changes to the environment or the disk do not
    // count until setAssetRoot("") clears the flag. The lock is held meanwhile, so
    // defaultAssetRoot must not call back into functions that take it.
    if (!s.assetRootSet) {
        s.assetRoot = withSlash(defaultAssetRoot());
        s.assetRootSet = true;
    }
    return s.assetRoot;
}

std::string fullPath(const std::string& assetPath) {
    if (!assetPath.empty() && assetPath.front() == '/') return assetPath;
    {
        // The lock is held while the observer runs, which gives it one path at a time. The mutex
        // is not recursive, so an observer must not call setAssetObserver, nor fullPath, exists or
        // readFile with a relative path. The scope ends before assetRoot() takes the state's lock.
        std::lock_guard<std::mutex> lock(observerMutex());
        if (assetObserver()) assetObserver()(assetPath);
    }
    return assetRoot() + assetPath;
}

void setAssetObserver(std::function<void(const std::string& assetPath)> observer) {
    std::lock_guard<std::mutex> lock(observerMutex());
    assetObserver() = std::move(observer);
}

bool exists(const std::string& path) {
    std::error_code ec;
    // With the error_code form, a missing file or an unreadable folder gives false instead of an
    // exception. The observer hears of this query too, since the path goes through fullPath.
    return std::filesystem::is_regular_file(fullPath(path), ec);
}

bool readFile(const std::string& path, std::vector<unsigned char>& out) {
    out.clear();
    // Resolved once and reused, so the observer is told once per read.
    const std::string full = fullPath(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec)) return false;
    std::ifstream in(full, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure, which the cast below would turn into a huge size.
    if (size < 0) return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<size_t>(size));
    // An empty file skips the read and counts as success with an empty `out`; a read that comes up
    // short fails and leaves nothing partial behind.
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
        out.clear();
        return false;
    }
    return true;
}

void setWritableDir(const std::string& dir) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.writableOverride = dir.empty() ? std::string() : withSlash(dir);
}

std::string unusableDirReason(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Made absolute so that the walk up through the parents ends at the root, even for a relative
    // `dir`.
    fs::path at = fs::absolute(fs::path(dir), ec);
    if (ec) return "cannot be used: " + ec.message();
    const bool exists = fs::exists(at, ec);
    if (exists && !fs::is_directory(at, ec)) return "is a file, not a directory";
    if (!exists) {
        // The first existing directory above must take a new entry.
        do {
            // For "/home/u/a/b" where only "/home/u" exists, this steps to "/home/u/a", then to
            // "/home/u", and stops there.
            at = at.parent_path();
        } while (!at.empty() && at != at.root_path() && !fs::exists(at, ec));
        // The nearest existing entry can be a plain file, under which no directory can be made.
        if (!fs::is_directory(at, ec)) return "cannot be created: " + at.string() + " is not a directory";
    }
    // As the process will write: its effective rights, not its real ones.
    if (faccessat(AT_FDCWD, at.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return std::string(exists ? "cannot be written: " : "cannot be created: ") + std::strerror(errno);
    return {};
}

std::string writableDir() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::string dir = s.writableOverride.empty() ? withSlash(defaultWritableDir()) : s.writableOverride;
    // Compared with the path resolved on this call, so a new override or a changed environment
    // gets its directory created as well.
    if (dir != s.createdDir) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            // The path is returned all the same, and createdDir keeps its old value, so the next
            // call tries again.
            log::error("files", "cannot create the writable directory " + dir + ": " + ec.message());
        } else {
            s.createdDir = dir;
        }
    }
    return dir;
}

}  // namespace eng::files
