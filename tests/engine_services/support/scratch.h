// Test helpers: a scratch directory removed afterwards, captured log lines, and environment variables
// restored at the end of a test.
#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/log.h"

namespace svc_test {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    // Ends with '/'.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

struct LogLine {
    eng::log::Priority priority;
    std::string tag, text;
};

// Collects every log line while alive (and keeps stderr quiet).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<LogLine> lines() const;
    size_t count(const std::string& tag, eng::log::Priority priority) const;

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

// Sets or unsets environment variables for the lifetime of the object, restoring them afterwards.
class ScopedEnv {
public:
    ~ScopedEnv();
    void set(const std::string& name, const std::optional<std::string>& value);

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readWholeFile(const std::string& path);

}  // namespace svc_test
