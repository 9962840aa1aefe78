// The persistent integer store on SQLite: WAL with synchronous=FULL, one committed transaction per write.
#include "engine/services/store.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "engine/base/log.h"
#include "engine/services/files.h"

namespace eng {
namespace {

constexpr const char* kTag = "store";
constexpr const char* kInMemory = ":memory:";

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

}  // namespace

Store* Store::getInstance() {
    static Store instance;
    return &instance;
}

Store::~Store() { close(); }

bool Store::open(const std::string& filePath) {
    std::lock_guard lock(mutex_);
    return openLocked(filePath);
}

void Store::close() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

void Store::closeLocked() {
    for (sqlite3_stmt** stmt : {&get_, &set_, &all_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool Store::ensureOpen() {
    if (db_) return true;
    openLocked({});
    return db_ != nullptr;
}

// One attempt at opening path_ (or an in-memory store when path_ cannot be used at all). Every check that can
// reveal a damaged file runs here, so a failure at any step means "this file is not usable".
int Store::tryOpen(std::string& why, bool inMemory) {
    const std::string file = inMemory ? std::string(kInMemory) : path_;
    if (!inMemory) {
        std::error_code ec;
        const auto parent = std::filesystem::path(file).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    }
    int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    auto fail = [&](int code, const std::string& text) {
        why = text.empty() && db_ ? sqlite3_errmsg(db_) : text;
        if (why.empty()) why = sqlite3_errstr(code);
        closeLocked();
        return code == SQLITE_OK ? SQLITE_ERROR : code;
    };
    if (rc != SQLITE_OK) return fail(rc, {});
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 200);
    if (sqlite3_db_readonly(db_, "main") == 1) return fail(SQLITE_READONLY, "the file is read-only");

    std::string mode;
    rc = queryText(db_, "PRAGMA journal_mode=WAL", mode);
    if (rc != SQLITE_OK) return fail(rc, {});
    if (mode != (inMemory ? "memory" : "wal")) return fail(SQLITE_ERROR, "cannot use a write-ahead log");
    // synchronous belongs to the connection, not the file: it must be set at every open.
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc, {});
    std::string check;
    rc = queryText(db_, "PRAGMA quick_check", check);
    if (rc != SQLITE_OK) return fail(rc, {});
    if (check != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + oneLine(check));
    rc = sqlite3_exec(db_,
                      "CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)"
                      " WITHOUT ROWID",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, {});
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

bool Store::openLocked(const std::string& filePath) {
    closeLocked();
    path_ = filePath.empty() ? files::writableDir() + "store.sqlite" : filePath;
    std::string why;
    int rc = tryOpen(why, false);
    if (rc == SQLITE_OK) return true;

    if (isLockError(rc)) {
        // Another process holds the file: it is not damaged, so leave it alone.
        log::error(kTag, "store " + path_ + " is in use (" + why + "); values are kept in memory for this run");
    } else if (!pathExists(path_)) {
        log::error(kTag, "cannot create store " + path_ + " (" + why + "); values are kept in memory for this run");
    } else {
        const std::string aside = moveAside(path_);
        if (aside.empty()) {
            log::error(kTag, "store " + path_ + " is unusable (" + why +
                                 ") and cannot be moved aside; values are kept in memory for this run");
        } else {
            log::error(kTag, "store " + path_ + " is unusable (" + why + "); moved aside to " + aside +
                                 ", starting a fresh store");
            rc = tryOpen(why, false);
            if (rc == SQLITE_OK) return true;
            log::error(kTag, "cannot create store " + path_ + " (" + why + "); values are kept in memory for this run");
        }
    }
    if (tryOpen(why, true) != SQLITE_OK) log::error(kTag, "cannot open an in-memory store: " + why);
    return false;
}

// Damage found after a good open (a disk fault, another writer): set the file aside and go on with a fresh one.
void Store::recoverFromCorruption(const char* during) {
    log::error(kTag, std::string("store damaged during ") + during + ": " + (db_ ? sqlite3_errmsg(db_) : "?"));
    const std::string path = path_;
    closeLocked();
    if (pathExists(path)) {
        const std::string aside = moveAside(path);
        if (!aside.empty()) log::error(kTag, "moved the damaged store aside to " + aside);
    }
    openLocked(path);
}

int32_t Store::getIntegerForKey(const std::string& key, int32_t defaultValue) {
    std::lock_guard lock(mutex_);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureOpen()) return defaultValue;
        sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(get_);
        const int32_t value = rc == SQLITE_ROW ? sqlite3_column_int(get_, 0) : defaultValue;
        sqlite3_reset(get_);
        sqlite3_clear_bindings(get_);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) return value;
        if (inTransaction_) {
            transactionFailed_ = true;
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
    std::lock_guard lock(mutex_);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureOpen()) return;
        sqlite3_bind_text(set_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(set_, 2, value);
        const int rc = sqlite3_step(set_);
        sqlite3_reset(set_);
        sqlite3_clear_bindings(set_);
        if (rc == SQLITE_DONE) return;
        if (inTransaction_) {
            transactionFailed_ = true;
            log::error(kTag, "cannot write \"" + key + "\" in a transaction: " + sqlite3_errmsg(db_));
            return;
        }
        if (isCorruption(rc) && attempt == 0) {
            recoverFromCorruption("a write");
            continue;
        }
        log::error(kTag, "cannot write \"" + key + "\": " + sqlite3_errmsg(db_));
        return;
    }
}

void Store::flush() {
    std::lock_guard lock(mutex_);
    if (!ensureOpen()) return;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // A busy checkpoint is harmless: the writes are already durable in the log.
    if (rc != SQLITE_OK && !isLockError(rc)) log::error(kTag, std::string("checkpoint failed: ") + sqlite3_errmsg(db_));
}

bool Store::execLocked(const char* sql) {
    if (!db_) return false;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    log::error(kTag, std::string(sql) + " failed: " + sqlite3_errmsg(db_));
    return false;
}

Store::Transaction::Transaction(Store& store) : store_(store), lock_(store.mutex_) {
    // Nested transactions are not supported: an inner one would commit its outer one's writes early.
    if (store_.inTransaction_ || !store_.ensureOpen()) return;
    open_ = store_.execLocked("BEGIN IMMEDIATE");
    store_.inTransaction_ = open_;
    store_.transactionFailed_ = false;
}

Store::Transaction::~Transaction() {
    if (!open_) return;
    store_.execLocked("ROLLBACK");
    store_.inTransaction_ = false;
}

bool Store::Transaction::commit() {
    if (!open_) return false;
    open_ = false;
    store_.inTransaction_ = false;
    if (store_.transactionFailed_ || !store_.execLocked("COMMIT")) {
        // A failed COMMIT may leave the transaction open; a rollback of none is harmless.
        sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

std::map<std::string, int32_t> Store::allEntries() {
    std::lock_guard lock(mutex_);
    std::map<std::string, int32_t> out;
    if (!ensureOpen()) return out;
    int rc;
    while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all_, 0));
        const int keyBytes = sqlite3_column_bytes(all_, 0);
        out[std::string(key ? key : "", static_cast<size_t>(keyBytes))] = sqlite3_column_int(all_, 1);
    }
    if (rc != SQLITE_DONE) log::error(kTag, std::string("cannot list the store: ") + sqlite3_errmsg(db_));
    sqlite3_reset(all_);
    return out;
}

}  // namespace eng
