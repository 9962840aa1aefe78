// The persistent integer key-value store, on SQLite in the writable directory; durable and crash-safe.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// A write that returned survives a kill of the process (WAL, synchronous=FULL). A file that SQLite finds
// corrupt or not a database is renamed aside with a logged error and a fresh store is started. A file that
// is intact but cannot be written (read-only, full disk, I/O error, in use) is never touched: its values are
// read into memory, changes are kept there, one error says progress is not being saved, and every flush
// (and the close) tries to write them again. Nothing throws.
// The file is data, never code: a file whose schema is anything but the store's one table (a view, a
// trigger, a virtual table) is set aside like a damaged one, triggers and views are off on the connection,
// every operation has a time limit, and a log beside the file that was written for another file is set
// aside instead of being replayed (store_wal.h).
class Store {
public:
    static Store* getInstance();
    // Opens (or reopens) the store at this file; an empty path means the default,
    // "<writable dir>/store.sqlite". Without an open, the first use opens the default.
    // False when the file cannot be written (see above): the store then works in memory until a flush
    // manages to write.
    bool open(const std::string& filePath);
    // Tries a last time to write what is kept in memory, then closes.
    void close();
    // False while changes are kept in memory only, or while the file itself will not outlast the run (a
    // browser that refuses storage, see persist.h).
    bool isSaving();
    // Called with the new state each time saving stops or starts again, on the thread whose write or open
    // changed it (the game's are all on the main thread), inside the store's lock: a listener may read the
    // store but must not add or remove listeners. The id removes it.
    int addSavingListener(std::function<void(bool saving)> listener);
    void removeSavingListener(int id);
    // Asks again whether the file's folder outlasts the run (the page says when that changes).
    void checkSaving();

    // How a value kept in memory meets the file's when it is written back (another writer may have written
    // the key meanwhile): the value to store. Without a rule, or for a key the file lacks, the kept value wins.
    using MergeRule = std::function<int32_t(const std::string& key, int32_t inFile, int32_t kept)>;
    void setMergeRule(MergeRule rule);

    int32_t getIntegerForKey(const std::string& key, int32_t defaultValue = 0);
    void setIntegerForKey(const std::string& key, int32_t value);
    // Writes are already durable when they return; flush checkpoints the log, or writes again what is kept
    // in memory.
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
        // True when every write since the start is durable. False otherwise: nothing is kept when the file is
        // damaged; when it cannot be written (see above), all the writes are kept in memory together.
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
    int tryOpen(std::string& why);
    // Sets aside a log beside path_ that was not written for it; false when it is foreign and stays.
    bool setAsideForeignLog();
    // Creates the table if needed, gives the file its identity and prepares stamp_.
    int markFile(bool hasTable);
    // One key written in its own transaction, with the identity; the failing step's result code.
    int writeOne(const std::string& key, int32_t value, std::string& error);
    // Gives the next operation its time: the busy wait plus the limit on its statements.
    void arm();
    void closeLocked();
    void recoverFromCorruption(const char* during);
    bool execLocked(const char* sql);
    void keepInMemory(const std::string& why, std::map<std::string, int32_t> values);
    // The file is fine but took no more writes: its values and these changes go on in memory.
    void keepChangesInMemory(const std::string& why, const std::vector<std::pair<std::string, int32_t>>& changes);
    bool writeKeptValues();
    // Sets inMemory_ and tells the listeners when saving changed.
    void setInMemory(bool inMemory);
    // Asks whether the file's folder outlasts the run, and tells the listeners when saving changed.
    void checkLasting();
    // After a write has landed in the file: copied out where that is needed, then whether it lasts.
    void afterWrite();
    bool savingLocked() const { return !inMemory_ && lasting_; }
    // Tells the listeners when saving is no longer what it was.
    void tellIfChanged(bool wasSaving);

    // While the file cannot be written: every value (as read from the file, plus changes) and the keys
    // changed since, which the next successful write stores.
    bool inMemory_ = false;
    std::map<std::string, int32_t> memory_;
    std::set<std::string> unsaved_;
    // Whether the folder the file is in outlasts the run (persist::lasts at the last open or write).
    bool lasting_ = true;

    std::map<int, std::function<void(bool)>> savingListeners_;
    int nextListenerId_ = 1;

    std::recursive_mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
    // Writes the file's identity again: each write transaction logs page 1 with it.
    sqlite3_stmt* stamp_ = nullptr;
    std::string path_;
    // The progress handler interrupts any statement still running past this.
    std::chrono::steady_clock::time_point deadline_;
    // How long a statement waits for another writer's lock: a short wait on the frame thread, which goes to
    // memory (and merges later) when another writer holds the lock longer; a longer one for the last write
    // at the close, when no frame waits.
    static constexpr int kBusyMs = 500;
    static constexpr int kBusyAtCloseMs = 3000;
    int busyMs_ = kBusyMs;
    MergeRule mergeRule_;
    // Inside a transaction a failed write spoils it (no recovery mid-way, which would commit half of it).
    bool inTransaction_ = false;
    bool transactionFailed_ = false;
    // The writes of the open transaction, which go to memory if the file stops taking them.
    std::vector<std::pair<std::string, int32_t>> transactionWrites_;
};

}  // namespace eng
