// The game's integer key-value store (about 300 keys of progress and settings), used on the main thread only.
//
// What survives a kill of the process:
// - desktop: SQLite in the writable folder ("store.sqlite"), in WAL mode with synchronous=FULL and one committed
//   transaction per write: a write, or a transaction's commit, that returned is on disk.
// - page: the page's saves (web/saves.js) keep every key in IndexedDB: a write is on its way when it returns and
//   survives once the browser commits its IndexedDB transaction a moment later; a kill in that moment loses it.
//   While the browser refuses the writes (quota, private browsing) the store is not saving.
//
// On the desktop a file that SQLite finds corrupt or not a database is renamed aside with a logged error and a
// fresh store is started. A file that is intact but cannot be written (read-only, full disk, I/O error, in use)
// is never touched: its values are read into memory, changes are kept there, one error says progress is not
// being saved, and every flush (and the close) tries to write them again, meeting what another writer stored
// meanwhile through the merge rule. Nothing throws.
// The file is data, never code: a file whose schema is anything but the store's one table (a view, a trigger,
// a virtual table) is set aside like a damaged one, the connection is in defensive mode with triggers and views
// off, every operation has a time limit, and a log beside the file that was written for another file is set
// aside instead of being replayed (store_wal.h).
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "engine/services/store_kept.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class Store {
public:
    static Store* getInstance();
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (or reopens) the store at this file; an empty path means the default,
    // "<writable dir>/store.sqlite". Without an open, the first use opens the default.
    // False when the file cannot be written (see above): the store then works in memory until a flush
    // manages to write.
    bool open(const std::string& filePath);
    // Tries a last time to write what is kept in memory, then closes; nobody is told, the listeners may be gone.
    void close();
    // False while changes are kept in memory only (desktop), or while the page's saves take no change.
    bool isSaving();
    // Called with the new state each time saving stops or starts again, once the call that changed it is done
    // with the store (a listener may use the store, and add or remove listeners). The id removes it.
    int addSavingListener(std::function<void(bool saving)> listener);
    void removeSavingListener(int id);
    // Asks the page's saves again whether they take changes (the page says when that changes); nothing on the
    // desktop, where only the store's own writes find that out.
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
    // failed write before the commit leaves every key as it was.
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
        bool open_ = false;
    };

    // Every stored key and value (the headless dump).
    std::map<std::string, int32_t> allEntries();
    const std::string& path() const { return path_; }

private:
    enum class Mode {
        // Not opened yet, or closed: the next use opens the default file.
        Closed,
        // Every write lands in the file (in a page: goes to the page's saves).
        File,
        // A transaction is open: its writes land together at its commit, and wait in kept_ meanwhile.
        InTransaction,
        // A read or write of the open transaction failed: its commit rolls it back.
        SpoiledTransaction,
        // The file cannot be written: its values and the changes since live in kept_, and every flush and the
        // close try to write the changes back.
        MemoryUntilWritable,
    };
    // Tells the listeners, when the public call that holds it is done with the store, if saving changed.
    class Announcer;

    bool inTransaction() const { return mode_ == Mode::InTransaction || mode_ == Mode::SpoiledTransaction; }
    bool saving() const { return mode_ != Mode::MemoryUntilWritable; }
    void tellIfChanged(bool wasSaving);
    // Misuse, not bad data: the store has no lock, the game calls it on its main thread only.
    void onOwnThread() const;

    // False while the values live in memory.
    bool ensureOpen();
    bool openFile(const std::string& filePath);
    int tryOpen(std::string& why);
    // Sets aside a log beside path_ that was not written for it; false when it is foreign and stays.
    bool setAsideForeignLog();
    // Creates the table if needed, gives the file its identity and prepares stamp_.
    int markFile(bool hasTable);
    // One key written in its own transaction, with the identity; the failing step's result code.
    int writeOne(const std::string& key, int32_t value, std::string& error);
    // Gives the next operation its time: the busy wait plus the limit on its statements.
    void arm();
    void closeFile();
    void recoverFromCorruption(const char* during);
    bool exec(const char* sql);
    // The file is fine but takes no more writes: these values (the file's) and the changes in kept_ go on in
    // memory.
    void keepInMemory(const std::string& why, const std::map<std::string, int32_t>& values);
    bool writeKeptValues();

    Mode mode_ = Mode::Closed;
    KeptValues kept_;
    std::thread::id owner_;

    std::map<int, std::function<void(bool)>> savingListeners_;
    int nextListenerId_ = 1;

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
};

class Store::Announcer {
public:
    explicit Announcer(Store& store) : store_(store), wasSaving_(store.saving()) { store.onOwnThread(); }
    ~Announcer() { store_.tellIfChanged(wasSaving_); }
    Announcer(const Announcer&) = delete;
    Announcer& operator=(const Announcer&) = delete;

private:
    Store& store_;
    const bool wasSaving_;
};

}  // namespace eng
