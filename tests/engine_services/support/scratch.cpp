// Scratch directories, log capture and environment scoping for the service tests.
#include "support/scratch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace svc_test {

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "porcamo-svc-XXXXXX").string();
    // mkdtemp() replaces the X's in place, so pattern then holds the real name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // A test may have left the directory read-only, which would stop its entries from being
    // removed. The error code keeps both calls from throwing out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
}

LogCapture::LogCapture() {
    eng::log::setEchoToStderr(false);
    eng::log::setObserver([this](eng::log::Priority p, const std::string& tag, const std::string& text) {
        // The lock lets threads log while a test reads lines() or count().
        std::lock_guard lock(mutex_);
        lines_.push_back({p, tag, text});
    });
}

LogCapture::~LogCapture() {
    // The observer holds this object's address, so it is taken out before the members go.
    eng::log::setObserver(nullptr);
    eng::log::setEchoToStderr(true);
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

size_t LogCapture::count(const std::string& tag, eng::log::Priority priority) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& l : lines_) n += (l.tag == tag && l.priority == priority) ? 1 : 0;
    return n;
}

ScopedEnv::~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

void ScopedEnv::set(const std::string& name, const std::optional<std::string>& value) {
    // Only the first change of a name saves its value: after setting A to B and then to C, the
    // destructor still restores A. An empty optional records that the variable was unset.
    if (!saved_.count(name)) {
        const char* old = std::getenv(name.c_str());
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened gives an empty string, the same as an empty file.
    out << in.rdbuf();
    return out.str();
}

}  // namespace svc_test
