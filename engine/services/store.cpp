// The persistent integer store on SQLite: WAL with synchronous=FULL, one committed transaction per write; a
// file that cannot be written is read into memory and written again at the next flush.
#include "engine/services/store.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/base/log.h"
#include "engine/services/files.h"
#include "engine/services/store_wal.h"

namespace eng {
namespace {

constexpr const char* kTag = "store";

// The store's one table, as SQLite keeps its text in the schema.
constexpr const char* kTableSql =
    "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID";
// No statement of a store of a few hundred keys takes a millisecond; this only stops a hostile file's.
constexpr std::chrono::milliseconds kStatementLimit{1000};

using Clock = std::chrono::steady_clock;

// Called every 1000 virtual-machine steps: a non-zero return interrupts the statement.
int pastDeadline(void* deadline) { return Clock::now() > *static_cast<Clock::time_point*>(deadline) ? 1 : 0; }

// What no store file may make a connection do: triggers and views are never the store's, defensive mode
// refuses writes that could damage the file on purpose, and functions a schema names are not trusted.
void harden(sqlite3* db, Clock::time_point* deadline) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_progress_handler(db, 1000, pastDeadline, deadline);
}

// The schema holds the store's table and nothing else, or nothing yet. SQLITE_CORRUPT with a reason when it
// holds anything else: such a file is set aside like a damaged one.
int schemaOf(sqlite3* db, std::string& why, bool& hasTable) {
    hasTable = false;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &stmt, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        if ((rc = sqlite3_step(stmt)) != SQLITE_ROW) break;
        auto text = [&](int column) {
            const unsigned char* t = sqlite3_column_text(stmt, column);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        if (!hasTable && text(0) == "table" && text(1) == "entries" && text(2) == kTableSql) {
            hasTable = true;
            continue;
        }
        why = "not the store's schema: " + text(0) + " \"" + text(1).substr(0, 60) + "\"";
        rc = SQLITE_CORRUPT;
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    if (rc != SQLITE_OK && why.empty()) why = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc;
}

bool isLockError(int rc) {
    rc &= 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

bool isCorruption(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

bool pathExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Runs a statement that returns one text row (a pragma). Returns the SQLite result code.
int queryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        out = text ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        out.clear();
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

// The integrity check reports one problem per line; a log line wants the first few, on one line.
std::string oneLine(std::string text) {
    if (text.size() > 200) text = text.substr(0, 200) + "...";
    for (char& ch : text) {
        if (ch == '\n') ch = ' ';
    }
    return text;
}

// Moves a bad store file aside as "<file>.corrupt-<n>", with its log and index beside it, so nothing is lost
// and a stale log can never be replayed into the fresh file. Returns the new name, or empty on failure.
std::string moveAside(const std::string& path) {
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
        const std::string aside = path + ".corrupt-" + std::to_string(n);
        if (pathExists(aside) || pathExists(aside + "-wal") || pathExists(aside + "-shm")) continue;
        std::filesystem::rename(path, aside, ec);
        if (ec) return {};
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            if (!pathExists(path + suffix)) continue;
            std::filesystem::rename(path + suffix, aside + suffix, ec);
            if (ec) std::filesystem::remove(path + suffix, ec);
        }
        return aside;
    }
    return {};
}

// Steps a prepared "SELECT key, value" to its end; the result code of the last step (SQLITE_DONE when all
// was read).
int readEntries(sqlite3_stmt* all, std::map<std::string, int32_t>& out) {
    int rc;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
        const int keyBytes = sqlite3_column_bytes(all, 0);
        out[std::string(key ? key : "", static_cast<size_t>(keyBytes))] = sqlite3_column_int(all, 1);
    }
    sqlite3_reset(all);
    return rc;
}

std::map<std::string, int32_t> readAll(sqlite3* db, sqlite3_stmt* all) {
    std::map<std::string, int32_t> out;
    if (readEntries(all, out) != SQLITE_DONE)
        log::error(kTag, std::string("cannot list the store: ") + sqlite3_errmsg(db));
    return out;
}

// The prepared read of one key: SQLITE_ROW with its value, SQLITE_DONE when the file has none, or the error.
int readOne(sqlite3_stmt* get, const std::string& key, int32_t& value) {
    sqlite3_bind_text(get, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(get);
    if (rc == SQLITE_ROW) value = sqlite3_column_int(get, 0);
    sqlite3_reset(get);
    sqlite3_clear_bindings(get);
    return rc;
}

// The prepared write of one key: SQLITE_DONE once it is in the open transaction, or the error.
int writeKey(sqlite3_stmt* set, const std::string& key, int32_t value) {
    sqlite3_bind_text(set, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(set, 2, value);
    const int rc = sqlite3_step(set);
    sqlite3_reset(set);
    sqlite3_clear_bindings(set);
    return rc;
}

// A file name as an SQLite URI path: the characters a URI gives a meaning are percent-encoded.
std::string uriPath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char ch : path) {
        if (ch == '%' || ch == '?' || ch == '#' || ch <= ' ' || ch >= 0x7f) {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

// Reads a store file that cannot be opened for writing. A read-only open needs its shared-memory index;
// where even that cannot be made (a read-only directory, a full disk) the main file is read as it stands.
std::map<std::string, int32_t> readStoreFile(const std::string& path) {
    bool immutable = false;
    for (const char* options : {"?mode=ro", "?mode=ro&immutable=1"}) {
        sqlite3* db = nullptr;
        sqlite3_stmt* all = nullptr;
        Clock::time_point deadline = Clock::now() + kStatementLimit;
        bool ok = sqlite3_open_v2((uriPath(path) + options).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                  nullptr) == SQLITE_OK;
        if (ok) harden(db, &deadline);
        std::string why;
        bool hasTable = false;
        ok = ok && schemaOf(db, why, hasTable) == SQLITE_OK;
        std::map<std::string, int32_t> out;
        ok = ok &&
             (!hasTable || (sqlite3_prepare_v2(db, "SELECT key, value FROM entries", -1, &all, nullptr) == SQLITE_OK &&
                            readEntries(all, out) == SQLITE_DONE));
        if (why.empty()) why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_finalize(all);
        sqlite3_close(db);
        if (ok) return out;
        log::write(log::Priority::Info, kTag,
                   "cannot read store " + path + (immutable ? " as it stands (" : " with its log (") + why + ")");
        immutable = true;
    }
    return {};
}

}  // namespace

Store* Store::getInstance() {
    static Store instance;
    return &instance;
}

Store::~Store() { close(); }

bool Store::open(const std::string& filePath) {
    Announcer announcer(*this);
    return openFile(filePath);
}

void Store::close() {
    onOwnThread();
    if (mode_ == Mode::MemoryUntilWritable) {
        busyMs_ = kBusyAtCloseMs;
        writeKeptValues();
        busyMs_ = kBusyMs;
    }
    closeFile();
    mode_ = Mode::Closed;
    kept_.clear();
}

void Store::closeFile() {
    for (sqlite3_stmt** stmt : {&get_, &set_, &all_, &stamp_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool Store::ensureOpen() {
    if (mode_ == Mode::Closed) openFile({});
    return mode_ != Mode::MemoryUntilWritable;
}

// One attempt at opening path_ for reading and writing. Every check that can reveal a damaged, hostile or
// unwritable file runs here, so a failure at any step means "this file cannot be used as it is".
int Store::tryOpen(std::string& why) {
    std::error_code ec;
    const auto parent = std::filesystem::path(path_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // Before SQLite opens the file: its first read would replay the log.
    if (!setAsideForeignLog()) {
        why = "a log beside it was not written for it and cannot be moved aside";
        return SQLITE_CANTOPEN;
    }
    arm();
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    auto fail = [&](int code, const std::string& text) {
        why = text.empty() && db_ ? sqlite3_errmsg(db_) : text;
        if (why.empty()) why = sqlite3_errstr(code);
        closeFile();
        return code == SQLITE_OK ? SQLITE_ERROR : code;
    };
    if (rc != SQLITE_OK) return fail(rc, {});
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyMs_);
    harden(db_, &deadline_);
    // SQLite quietly opens a file it may not write for reading only. The schema is checked first all the
    // same, so that a hostile file is set aside even where it could not be written.
    const bool readOnly = sqlite3_db_readonly(db_, "main") == 1;
    bool hasTable = false;
    std::string schemaWhy;
    rc = schemaOf(db_, schemaWhy, hasTable);
    if (rc != SQLITE_OK && (!readOnly || isCorruption(rc))) return fail(rc, schemaWhy);
    if (readOnly) return fail(SQLITE_READONLY, "the file is read-only");

    std::string mode;
    rc = queryText(db_, "PRAGMA journal_mode=WAL", mode);
    if (rc != SQLITE_OK) return fail(rc, {});
    if (mode != "wal") return fail(SQLITE_ERROR, "cannot use a write-ahead log");
    // synchronous belongs to the connection, not the file: it must be set at every open.
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc, {});
    std::string check;
    // The full check, not the quick one: rows out of key order or a NULL value pass the quick check, and the
    // store would then miss keys it holds. A store of a few hundred keys checks in well under a millisecond.
    rc = queryText(db_, "PRAGMA integrity_check", check);
    if (rc != SQLITE_OK) return fail(rc, {});
    if (check != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + oneLine(check));
    if ((rc = markFile(hasTable)) != SQLITE_OK) return fail(rc, {});
    const struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&get_, "SELECT value FROM entries WHERE key = ?1"},
        {&set_, "INSERT INTO entries(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&all_, "SELECT key, value FROM entries ORDER BY key"},
    };
    for (const auto& s : statements) {
        rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
        if (rc != SQLITE_OK) return fail(rc, {});
    }
    return SQLITE_OK;
}

// Creates the table when the file has none yet and gives the file its identity when it has none (a new
// file, or one from before the identity), in one transaction; then prepares the statement that writes the
// identity again in every write transaction.
int Store::markFile(bool hasTable) {
    std::string mark, version;
    int rc = queryText(db_, "PRAGMA application_id", mark);
    if (rc == SQLITE_OK) rc = queryText(db_, "PRAGMA user_version", version);
    if (rc != SQLITE_OK) return rc;
    int64_t identity = std::atoll(version.c_str());
    if (!hasTable || std::atoll(mark.c_str()) != static_cast<int32_t>(store_wal::kStoreMark) || identity == 0) {
        uint32_t random = 0;
        while (random == 0) sqlite3_randomness(sizeof random, &random);
        identity = static_cast<int32_t>(random);
        const std::string sql =
            std::string("BEGIN IMMEDIATE; ") + (hasTable ? std::string() : std::string(kTableSql) + "; ") +
            "PRAGMA application_id = " + std::to_string(static_cast<int32_t>(store_wal::kStoreMark)) +
            "; PRAGMA user_version = " + std::to_string(identity) + "; COMMIT";
        rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return rc;
        }
        // Into the main file at once: a log is judged against the identity there (a busy one is harmless,
        // the identity then reaches the file at the next checkpoint).
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    const std::string stamp = "PRAGMA user_version = " + std::to_string(identity);
    return sqlite3_prepare_v3(db_, stamp.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stamp_, nullptr);
}

bool Store::setAsideForeignLog() {
    const store_wal::Judgement log = store_wal::judge(path_);
    if (log.verdict == store_wal::Verdict::belongs) return true;
    if (log.verdict == store_wal::Verdict::inUse) {
        log::write(log::Priority::Info, kTag,
                   "store " + path_ + ": its log looks foreign (" + log.why + ") but another process has it open");
        return true;
    }
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
        const std::string aside = path_ + "-wal.foreign-" + std::to_string(n);
        if (pathExists(aside) || pathExists(path_ + "-shm.foreign-" + std::to_string(n))) continue;
        std::filesystem::rename(path_ + "-wal", aside, ec);
        if (!ec && pathExists(path_ + "-shm"))
            std::filesystem::rename(path_ + "-shm", path_ + "-shm.foreign-" + std::to_string(n), ec);
        if (ec) break;
        log::error(kTag, "store " + path_ + ": its log was not written for it (" + log.why + "); moved aside to " +
                             aside + ", not replayed");
        return true;
    }
    return false;
}

void Store::arm() { deadline_ = Clock::now() + std::chrono::milliseconds(busyMs_) + kStatementLimit; }

bool Store::openFile(const std::string& filePath) {
    closeFile();
    mode_ = Mode::Closed;
    kept_.clear();
    path_ = filePath.empty() ? files::writableDir() + "store.sqlite" : filePath;
    std::string why;
    int rc = tryOpen(why);
    if (rc == SQLITE_OK) {
        mode_ = Mode::File;
        return true;
    }

    // Only a file SQLite calls damaged, whose schema is not the store's, or whose checks ran out of time is
    // set aside; any other failure says nothing about the progress in it, which must stay where it is.
    if ((isCorruption(rc) || (rc & 0xff) == SQLITE_INTERRUPT) && pathExists(path_)) {
        const std::string aside = moveAside(path_);
        if (aside.empty()) {
            keepInMemory("is damaged (" + why + ") and cannot be moved aside", {});
            return false;
        }
        log::error(
            kTag, "store " + path_ + " is damaged (" + why + "); moved aside to " + aside + ", starting a fresh store");
        rc = tryOpen(why);
        if (rc == SQLITE_OK) {
            mode_ = Mode::File;
            return true;
        }
    }
    if (!pathExists(path_)) {
        keepInMemory("cannot be created (" + why + ")", {});
    } else {
        keepInMemory(isLockError(rc) ? "is in use (" + why + ")" : "cannot be written (" + why + ")",
                     readStoreFile(path_));
    }
    return false;
}

// Damage found after a good open (a disk fault, another writer): set the file aside and go on with a fresh one.
void Store::recoverFromCorruption(const char* during) {
    log::error(kTag, std::string("store damaged during ") + during + ": " + (db_ ? sqlite3_errmsg(db_) : "?"));
    const std::string path = path_;
    closeFile();
    if (pathExists(path)) {
        const std::string aside = moveAside(path);
        if (!aside.empty()) log::error(kTag, "moved the damaged store aside to " + aside);
    }
    openFile(path);
}

void Store::keepInMemory(const std::string& why, const std::map<std::string, int32_t>& values) {
    closeFile();
    kept_.fill(values);
    log::error(kTag, "progress is not being saved: store " + path_ + " " + why +
                         "; changes are kept in memory until it can be written");
    mode_ = Mode::MemoryUntilWritable;
}

// Opens the file again and stores every change kept in memory in one transaction. Quiet on failure: the
// error was said when saving stopped.
bool Store::writeKeptValues() {
    std::string why;
    if (tryOpen(why) != SQLITE_OK) return false;
    // Under the write lock, the file as another writer may have left it since the values went to memory:
    // each kept change meets the file's value through the merge rule (progress that only grows).
    bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (auto it = kept_.changed().begin(); ok && it != kept_.changed().end(); ++it) {
        const int32_t kept = kept_.all().at(*it);
        int32_t value = kept;
        if (mergeRule_) {
            int32_t inFile = 0;
            const int rc = readOne(get_, *it, inFile);
            if (rc == SQLITE_ROW) value = mergeRule_(*it, inFile, kept);
            ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
        }
        ok = ok && writeKey(set_, *it, value) == SQLITE_DONE;
    }
    ok = ok && sqlite3_step(stamp_) == SQLITE_DONE;
    sqlite3_reset(stamp_);
    ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        closeFile();
        return false;
    }
    kept_.clear();
    log::write(log::Priority::Info, kTag, "store " + path_ + " is being saved again");
    mode_ = Mode::File;
    return true;
}

// A desktop file is durable once SQLite has synced it: nothing changes behind the store's back.
void Store::checkSaving() { onOwnThread(); }

bool Store::isSaving() {
    Announcer announcer(*this);
    arm();
    ensureOpen();
    return saving();
}

int32_t Store::getIntegerForKey(const std::string& key, int32_t defaultValue) {
    Announcer announcer(*this);
    arm();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureOpen()) return kept_.find(key).value_or(defaultValue);
        int32_t value = defaultValue;
        const int rc = readOne(get_, key, value);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) return value;
        if (inTransaction()) {
            mode_ = Mode::SpoiledTransaction;
        } else if (isCorruption(rc) && attempt == 0) {
            recoverFromCorruption("a read");
            continue;
        }
        log::error(kTag, "cannot read \"" + key + "\": " + sqlite3_errmsg(db_));
        break;
    }
    return defaultValue;
}

void Store::setIntegerForKey(const std::string& key, int32_t value) {
    Announcer announcer(*this);
    arm();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureOpen()) {
            kept_.change(key, value);
            return;
        }
        std::string error;
        const int rc = writeOne(key, value, error);
        // A transaction's writes wait in kept_, to go to memory together if the file stops taking them.
        if (inTransaction()) kept_.change(key, value);
        if (rc == SQLITE_DONE) return;
        if (inTransaction() && isCorruption(rc)) {
            mode_ = Mode::SpoiledTransaction;
            log::error(kTag, "cannot write \"" + key + "\" in a transaction: " + error);
            return;
        }
        if (isCorruption(rc) && attempt == 0) {
            recoverFromCorruption("a write");
            continue;
        }
        // A full disk, an I/O error, another writer: the file is fine, only this write did not land. A
        // transaction's writes so far go to memory with it, to be written together later.
        if (inTransaction()) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            kept_.change(key, value);
        }
        keepInMemory(std::string("cannot take \"") + key + "\" (" + error + ")", readAll(db_, all_));
        return;
    }
}

int Store::writeOne(const std::string& key, int32_t value, std::string& error) {
    // A transaction's writes are stamped at its commit.
    const bool single = !inTransaction();
    int rc = single ? sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) : SQLITE_OK;
    if (rc == SQLITE_OK) rc = writeKey(set_, key, value);
    if (!single) {
        if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
        return rc;
    }
    if (rc == SQLITE_DONE) {
        rc = sqlite3_step(stamp_);
        sqlite3_reset(stamp_);
    }
    if (rc == SQLITE_DONE) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return SQLITE_DONE;
    // Taken before the rollback (a rollback of none is harmless), which would replace it.
    error = sqlite3_errmsg(db_);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

void Store::flush() {
    Announcer announcer(*this);
    arm();
    if (!ensureOpen()) {
        writeKeptValues();
        return;
    }
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // A busy checkpoint is harmless: the writes are already durable in the log.
    if (rc != SQLITE_OK && !isLockError(rc)) log::error(kTag, std::string("checkpoint failed: ") + sqlite3_errmsg(db_));
}

bool Store::exec(const char* sql) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    log::error(kTag, std::string(sql) + " failed: " + sqlite3_errmsg(db_));
    return false;
}

// While the values live in memory a transaction has nothing to do: memory takes all of its writes, and the
// flush that writes them again does so in one transaction.
Store::Transaction::Transaction(Store& store) : store_(store) {
    Announcer announcer(store_);
    // Nested transactions are not supported: an inner one would commit its outer one's writes early.
    store_.arm();
    if (store_.inTransaction() || !store_.ensureOpen()) return;
    const int rc = sqlite3_exec(store_.db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (isLockError(rc)) {
        // Another writer held the lock through the whole wait: its writes go to memory at once, instead of
        // each waiting as long again on the frame thread.
        store_.keepInMemory(std::string("is in use (") + sqlite3_errmsg(store_.db_) + ")",
                            readAll(store_.db_, store_.all_));
        return;
    }
    if (rc != SQLITE_OK) {
        log::error(kTag, std::string("BEGIN IMMEDIATE failed: ") + sqlite3_errmsg(store_.db_));
        return;
    }
    open_ = true;
    store_.mode_ = Mode::InTransaction;
}

Store::Transaction::~Transaction() {
    // A transaction whose writes went to memory stays there: they are the store's values now.
    if (!open_ || !store_.inTransaction()) return;
    store_.exec("ROLLBACK");
    store_.kept_.clear();
    store_.mode_ = Mode::File;
}

bool Store::Transaction::commit() {
    if (!open_) return false;
    open_ = false;
    Announcer announcer(store_);
    // A write found the file unwritable: the writes are kept in memory.
    if (!store_.inTransaction()) return false;
    store_.arm();
    const bool spoiled = store_.mode_ == Mode::SpoiledTransaction;
    store_.mode_ = Mode::File;
    if (spoiled) {
        store_.exec("ROLLBACK");
        store_.kept_.clear();
        return false;
    }
    int rc = sqlite3_step(store_.stamp_);
    sqlite3_reset(store_.stamp_);
    rc = rc == SQLITE_DONE ? sqlite3_exec(store_.db_, "COMMIT", nullptr, nullptr, nullptr) : rc;
    if (rc == SQLITE_OK) {
        store_.kept_.clear();
        return true;
    }
    const std::string why = std::string("cannot commit (") + sqlite3_errmsg(store_.db_) + ")";
    // A failed COMMIT may leave the transaction open; a rollback of none is harmless.
    sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (isCorruption(rc)) {
        log::error(kTag, why);
        store_.kept_.clear();
        return false;
    }
    store_.keepInMemory(why, readAll(store_.db_, store_.all_));
    return false;
}

std::map<std::string, int32_t> Store::allEntries() {
    Announcer announcer(*this);
    arm();
    if (!ensureOpen()) return kept_.all();
    return readAll(db_, all_);
}

}  // namespace eng
