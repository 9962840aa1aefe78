// The persistent integer key-value store, on SQLite in the writable directory; durable and crash-safe.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// A write that returned survives a kill of the process (WAL, synchronous=FULL). A file that is corrupt or
// cannot be opened is renamed aside with a logged error and a fresh store is started; nothing throws.
class Store {
public:
    static Store* getInstance();
    // Opens (or reopens) the store at this file; an empty path means the default,
    // "<writable dir>/store.sqlite". Without an open, the first use opens the default.
    // False when even a fresh file could not be made: the store then lives in memory for this run.
    bool open(const std::string& filePath);
    void close();

    int32_t getIntegerForKey(const std::string& key, int32_t defaultValue = 0);
    void setIntegerForKey(const std::string& key, int32_t value);
    // Writes are already durable when they return; flush checkpoints the log.
    void flush();
    // Writes made while a transaction is open land together when it commits, or not at all: a kill or a
    // failed write before the commit leaves every key as it was. Other threads wait for the commit.
    class Transaction {
    public:
        explicit Transaction(Store& store);
        // Rolls back unless committed.
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // True when every write since the start is durable; false (and nothing kept) otherwise.
        bool commit();

    private:
        Store& store_;
        std::unique_lock<std::recursive_mutex> lock_;
        bool open_ = false;
    };

    // Every stored key and value (the headless dump).
    std::map<std::string, int32_t> allEntries();
    const std::string& path() const { return path_; }

    ~Store();

private:
    bool ensureOpen();
    bool openLocked(const std::string& filePath);
    int tryOpen(std::string& why, bool inMemory);
    void closeLocked();
    void recoverFromCorruption(const char* during);
    bool execLocked(const char* sql);

    std::recursive_mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
    std::string path_;
    // Inside a transaction a failed write spoils it (no recovery mid-way, which would commit half of it).
    bool inTransaction_ = false;
    bool transactionFailed_ = false;
};

}  // namespace eng
