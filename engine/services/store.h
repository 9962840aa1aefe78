// The persistent integer key-value store, on SQLite in the writable directory; durable and crash-safe.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct sqlite3;

namespace eng {

// A write that returned survives a kill of the process (WAL, synchronous=FULL). A file that is corrupt or
// cannot be opened is renamed aside with a logged error and a fresh store is started; nothing throws.
class Store {
public:
    static Store* getInstance();
    // Opens (or reopens) the store at this file; the default is "<writable dir>/store.sqlite".
    bool open(const std::string& filePath);
    void close();

    int32_t getIntegerForKey(const std::string& key, int32_t defaultValue = 0);
    void setIntegerForKey(const std::string& key, int32_t value);
    // Writes are already durable when they return; flush checkpoints the log.
    void flush();
    // Every stored key and value (the headless dump).
    std::map<std::string, int32_t> allEntries();
    const std::string& path() const { return path_; }

    ~Store();

private:
    bool ensureOpen();
    sqlite3* db_ = nullptr;
    std::string path_;
};

}  // namespace eng
