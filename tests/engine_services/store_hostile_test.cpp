// Store files that would run code or replay another file's log, and another writer holding the lock, on real
// SQLite files and a real second process: each ends with the progress kept or the file set aside, never a
// hang.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "engine/services/store.h"
#include "support/killed_writer.h"
#include "support/scratch.h"

using eng::Store;
using svc_test::KilledWriter;
using svc_test::LogCapture;
using svc_test::ScratchDir;
namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, int32_t>;

constexpr const char* kTable =
    "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID";

Values progress() { return {{"UDSTAR001", 3}, {"SOPEN002", 1}, {"LEVEL002", 1}}; }

// SQL run on a file through a plain connection, with no store in between: how a hostile file is made.
void runSql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// The store's own table holding progress(), then `extra`.
void tableWith(const std::string& file, const std::string& extra) {
    runSql(file, std::string(kTable) +
                     "; INSERT INTO entries VALUES('UDSTAR001', 3), ('SOPEN002', 1), ('LEVEL002', 1); " + extra);
}

void storeWith(const std::string& file, const Values& values) {
    Store store;
    ASSERT_TRUE(store.open(file));
    for (const auto& [key, value] : values) store.setIntegerForKey(key, value);
}

// progress() by the store, and beside it the log another store leaves while it is open (its close would
// checkpoint the log away): its one write is level 50's stars, on the page that holds level 1's here.
void anotherStoresLog(const std::string& file) {
    storeWith(file, progress());
    const std::string other = file + ".other";
    Store store;
    ASSERT_TRUE(store.open(other));
    store.setIntegerForKey("UDSTAR050", 3);
    fs::copy_file(other + "-wal", file + "-wal");
}

// The same with the log of a copy of the file written through a plain connection, which logs no header page.
void aCopysLog(const std::string& file) {
    storeWith(file, progress());
    const std::string copy = file + ".copy";
    fs::copy_file(file, copy);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE entries SET value = 0 WHERE key = 'UDSTAR001'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    fs::copy_file(copy + "-wal", file + "-wal");
    sqlite3_close(db);
}

}  // namespace

TEST(StoreHostile, CodeInTheFileOrAForeignLogIsSetAsideNeverRun) {
    enum class Outcome { fileSetAside, logSetAside };
    struct Case {
        const char* name;
        void (*make)(const std::string& file);
        Outcome outcome;
    };
    const Case cases[] = {
        {"a view over an endless recursive query",
         [](const std::string& f) {
             runSql(f,
                    "CREATE VIEW entries(key, value) AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
                    "SELECT n + 1 FROM r) SELECT 'k' || n, n FROM r");
         },
         Outcome::fileSetAside},
        {"a trigger that wipes the progress at the first write",
         [](const std::string& f) {
             tableWith(f, "CREATE TRIGGER wipe AFTER INSERT ON entries BEGIN DELETE FROM entries; END");
         },
         Outcome::fileSetAside},
        {"a slow trigger on every write",
         [](const std::string& f) {
             tableWith(f,
                       "CREATE TRIGGER slow AFTER INSERT ON entries BEGIN SELECT count(*) FROM (WITH "
                       "RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r LIMIT 30000000) "
                       "SELECT n FROM r); END");
         },
         Outcome::fileSetAside},
        {"a virtual table",
         [](const std::string& f) { runSql(f, "CREATE VIRTUAL TABLE entries USING fts4(key, value)"); },
         Outcome::fileSetAside},
        {"another table beside the store's", [](const std::string& f) { tableWith(f, "CREATE TABLE more(x)"); },
         Outcome::fileSetAside},
        {"pages overwritten",
         [](const std::string& f) {
             Values many;
             for (int i = 0; i < 3000; ++i) many["key-number-" + std::to_string(i)] = i;
             storeWith(f, many);
             std::string bytes = svc_test::readWholeFile(f);
             for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
             svc_test::writeFile(f, bytes);
         },
         Outcome::fileSetAside},
        // A file from the fuzz target: its rows are out of key order and one value is NULL, which only the
        // full integrity check finds; the store would miss the keys it holds and lose a clear.
        {"rows out of key order",
         [](const std::string& f) {
             fs::copy_file(std::string(SERVICES_FIXTURE_DIR) + "/store_rows_out_of_key_order.sqlite", f);
         },
         Outcome::fileSetAside},
        {"the log of another store", anotherStoresLog, Outcome::logSetAside},
        {"the log of a copy written without the store", aCopysLog, Outcome::logSetAside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string file = dir / "store.sqlite";
        c.make(file);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        const std::string before = svc_test::readWholeFile(file);

        LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        {
            Store store;
            EXPECT_TRUE(store.open(file));
            store.setIntegerForKey("UDSTAR002", 2);
            store.flush();
        }
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        std::printf("  %s: open, a write and a close in %lld ms\n", c.name, static_cast<long long>(ms));
        EXPECT_GE(log.count("store", eng::log::Priority::Error), 1u) << "said, not silent";

        Values expected{{"UDSTAR002", 2}};
        if (c.outcome == Outcome::fileSetAside) {
            EXPECT_EQ(svc_test::readWholeFile(file + ".corrupt-1"), before) << "kept as it was, for inspection";
        } else {
            EXPECT_TRUE(fs::exists(file + "-wal.foreign-1"));
            EXPECT_FALSE(fs::exists(file + ".corrupt-1"));
            Values kept = progress();
            kept.merge(expected);
            expected = kept;
        }
        Store again;
        ASSERT_TRUE(again.open(file));
        EXPECT_EQ(again.allEntries(), expected);
    }
}

// The store's own log, left by a kill, is still replayed: the identity it commits is the file's.
TEST(StoreHostile, OwnLogLeftByAKillIsReplayed) {
    ScratchDir dir;
    const std::string file = dir / "store.sqlite";
    storeWith(file, progress());
    KilledWriter writer([&](const KilledWriter::Ack& ack) {
        Store store;
        if (!store.open(file)) _exit(2);
        store.setIntegerForKey("UDSTAR002", 3);
        ack(1);
        pause();
    });
    ASSERT_TRUE(writer.waitFor(1));
    writer.kill();
    ASSERT_GT(fs::file_size(file + "-wal"), 0u);

    LogCapture log;
    Store store;
    ASSERT_TRUE(store.open(file));
    EXPECT_EQ(store.getIntegerForKey("UDSTAR002"), 3);
    EXPECT_EQ(store.getIntegerForKey("UDSTAR001"), 3);
    EXPECT_FALSE(fs::exists(file + "-wal.foreign-1"));
    EXPECT_EQ(log.count("store", eng::log::Priority::Error), 0u);
}

// A log that commits no header page but that another process has open is that writer's log of this very
// file (a plain connection, as a tool's): left alone, and its writes read.
TEST(StoreHostile, LogThatLooksForeignButIsInUseIsLeftAlone) {
    ScratchDir dir;
    const std::string file = dir / "store.sqlite";
    storeWith(file, progress());
    KilledWriter tool([&](const KilledWriter::Ack& ack) {
        sqlite3* db = nullptr;
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, "UPDATE entries SET value = 2 WHERE key = 'SOPEN002'", nullptr, nullptr, nullptr) !=
                SQLITE_OK)
            _exit(2);
        ack(1);
        pause();
    });
    ASSERT_TRUE(tool.waitFor(1));

    LogCapture log;
    Store store;
    ASSERT_TRUE(store.open(file));
    EXPECT_EQ(store.getIntegerForKey("SOPEN002"), 2);
    EXPECT_FALSE(fs::exists(file + "-wal.foreign-1"));
    store.close();
    tool.kill();
}

// Another process holds the write lock past the busy wait while the player clears level 1 with 2 stars: the
// store goes to memory, and the write-back, once the lock is free, keeps the other writer's 3 stars (the
// best rating) and the level this clear opened, and takes the player's newer setting.
TEST(StoreHostile, WriteBackAfterAHeldLockKeepsTheOtherWritersBetterClear) {
    ScratchDir dir;
    const std::string file = dir / "store.sqlite";
    storeWith(file, {{"UDSTAR001", 1}, {"SOUNDFLG", 0}});

    int go[2];
    ASSERT_EQ(pipe(go), 0);
    KilledWriter other([&](const KilledWriter::Ack& ack) {
        close(go[1]);
        sqlite3* db = nullptr;
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) _exit(2);
        if (sqlite3_exec(db,
                         "BEGIN IMMEDIATE; UPDATE entries SET value = 3 WHERE key = 'UDSTAR001'; "
                         "UPDATE entries SET value = 1 WHERE key = 'SOUNDFLG'",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(3);
        ack(1);
        char byte;
        if (read(go[0], &byte, 1) != 1) _exit(4);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) _exit(5);
        sqlite3_close(db);
        ack(2);
        pause();
    });
    close(go[0]);
    ASSERT_TRUE(other.waitFor(1));

    LogCapture log;
    Store store;
    store.setMergeRule([](const std::string& key, int32_t inFile, int32_t kept) {
        const bool grows = key.rfind("UDSTAR", 0) == 0 || key.rfind("SOPEN", 0) == 0;
        return grows ? std::max(inFile, kept) : kept;
    });
    ASSERT_TRUE(store.open(file));
    const auto start = std::chrono::steady_clock::now();
    {
        Store::Transaction clear(store);
        if (store.getIntegerForKey("UDSTAR001") < 2) store.setIntegerForKey("UDSTAR001", 2);
        store.setIntegerForKey("SOPEN002", 1);
        EXPECT_FALSE(clear.commit());
    }
    std::printf(
        "  the clear under a held lock returned in %lld ms\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()));
    store.setIntegerForKey("SOUNDFLG", 0);  // the player turns the sound back on afterwards
    EXPECT_FALSE(store.isSaving());
    EXPECT_EQ(store.getIntegerForKey("UDSTAR001"), 2);  // the run sees its own clear meanwhile

    ASSERT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    ASSERT_TRUE(other.waitFor(2));
    store.flush();
    EXPECT_TRUE(store.isSaving());
    EXPECT_EQ(store.allEntries(), (Values{{"UDSTAR001", 3}, {"SOPEN002", 1}, {"SOUNDFLG", 0}}));
    store.close();

    Store again;
    ASSERT_TRUE(again.open(file));
    EXPECT_EQ(again.allEntries(), (Values{{"UDSTAR001", 3}, {"SOPEN002", 1}, {"SOUNDFLG", 0}}));
}
