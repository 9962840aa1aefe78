// The persistent store on a real SQLite file: round trips, durability across kill -9, damaged files.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "engine/services/files.h"
#include "engine/services/store.h"
#include "support/disk_conditions.h"
#include "support/killed_writer.h"
#include "support/scratch.h"

using eng::Store;
using svc_test::KilledWriter;
using svc_test::LogCapture;
using svc_test::ScratchDir;

namespace {

std::string journalModeOf(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    std::string mode;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return mode;
}

TEST(Store, ValuesRoundTripAndSurviveReopen) {
    ScratchDir dir;
    const std::string file = dir / "store.sqlite";
    const std::pair<std::string, int32_t> entries[] = {
        {"SOUNDFLG", 1},
        {"UDSTAR007", 3},
        {"min", INT32_MIN},
        {"max", INT32_MAX},
        {"", -1},                                     // the empty key is a key like any other
        {"a'); DROP TABLE entries; --", 42},          // keys are bound, never spliced into SQL
        {"\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB", 7},  // UTF-8
    };
    {
        Store store;
        ASSERT_TRUE(store.open(file));
        EXPECT_EQ(store.getIntegerForKey("UDSTAR007"), 0);  // a missing key reads as the default
        EXPECT_EQ(store.getIntegerForKey("UDSTAR007", -5), -5);
        for (const auto& [key, value] : entries) store.setIntegerForKey(key, value ^ 1);
        for (const auto& [key, value] : entries) store.setIntegerForKey(key, value);  // overwrite
    }
    Store store;
    ASSERT_TRUE(store.open(file));
    for (const auto& [key, value] : entries) EXPECT_EQ(store.getIntegerForKey(key, 99), value) << key;
    const auto all = store.allEntries();
    EXPECT_EQ(all.size(), std::size(entries));
    EXPECT_EQ(all.at("max"), INT32_MAX);
    EXPECT_EQ(journalModeOf(file), "wal");
}

TEST(Store, FirstUseOpensTheDefaultFileInTheWritableDir) {
    ScratchDir dir;
    eng::files::setWritableDir(dir / "data");
    {
        Store store;
        store.setIntegerForKey("APPCNT", 12);
        EXPECT_EQ(store.path(), dir / "data/store.sqlite");
    }
    {
        Store store;
        ASSERT_TRUE(store.open(""));
        EXPECT_EQ(store.getIntegerForKey("APPCNT"), 12);
    }
    eng::files::setWritableDir("");
}

TEST(Store, FlushMakesTheMainFileCompleteWithoutItsLog) {
    ScratchDir dir;
    Store store;
    ASSERT_TRUE(store.open(dir / "store.sqlite"));
    store.setIntegerForKey("LEVEL002", 1);
    store.flush();
    // A copy of the main file alone must hold the value: the log has been checkpointed into it.
    std::filesystem::copy_file(dir / "store.sqlite", dir / "copy.sqlite");
    Store copy;
    ASSERT_TRUE(copy.open(dir / "copy.sqlite"));
    EXPECT_EQ(copy.getIntegerForKey("LEVEL002"), 1);
}

// A child writes increasing values and acknowledges each write that returned; it is killed mid-loop.
// Every acknowledged write must be in the file afterwards.
TEST(Store, EveryAcknowledgedWriteSurvivesKill9) {
    for (int killAfter : {1, 60, 250}) {
        SCOPED_TRACE(killAfter);
        ScratchDir dir;
        const std::string file = dir / "store.sqlite";
        KilledWriter writer([&](const KilledWriter::Ack& ack) {
            Store store;
            if (!store.open(file)) _exit(2);
            for (int32_t i = 1;; ++i) {
                store.setIntegerForKey("k" + std::to_string(i), i);
                store.setIntegerForKey("last", i);
                ack(i);
            }
        });
        ASSERT_TRUE(writer.started());
        ASSERT_TRUE(writer.waitFor(killAfter)) << "the writer died early";
        const int32_t acked = writer.kill();  // with the acks sent before death
        ASSERT_TRUE(writer.killedBySignal());

        Store store;
        ASSERT_TRUE(store.open(file));
        EXPECT_GE(store.getIntegerForKey("last"), acked);
        int32_t missing = 0;
        for (int32_t i = 1; i <= acked; ++i) missing += store.getIntegerForKey("k" + std::to_string(i)) == i ? 0 : 1;
        EXPECT_EQ(missing, 0) << "of " << acked << " acknowledged writes";
    }
}

TEST(Store, TransactionKeepsAllItsWritesOrNone) {
    ScratchDir dir;
    const std::string file = dir / "store.sqlite";
    Store store;
    ASSERT_TRUE(store.open(file));
    store.setIntegerForKey("a", 1);
    {
        Store::Transaction t(store);
        store.setIntegerForKey("a", 2);
        store.setIntegerForKey("b", 2);
        EXPECT_EQ(store.getIntegerForKey("a"), 2);  // the transaction reads its own writes
    }                                               // dropped without a commit
    EXPECT_EQ(store.getIntegerForKey("a"), 1);
    EXPECT_EQ(store.getIntegerForKey("b", -1), -1);
    {
        Store::Transaction t(store);
        store.setIntegerForKey("a", 3);
        store.setIntegerForKey("b", 3);
        EXPECT_TRUE(t.commit());
        EXPECT_FALSE(t.commit());  // once only
    }
    {
        Store::Transaction outer(store);
        Store::Transaction inner(store);  // refused: it would commit the outer one's writes early
        EXPECT_FALSE(inner.commit());
        store.setIntegerForKey("c", 4);
        EXPECT_TRUE(outer.commit());
    }
    store.close();
    ASSERT_TRUE(store.open(file));
    EXPECT_EQ(store.getIntegerForKey("a"), 3);
    EXPECT_EQ(store.getIntegerForKey("b"), 3);
    EXPECT_EQ(store.getIntegerForKey("c"), 4);
}

// A child writes pairs of keys in transactions without pause and is killed at some moment: afterwards every pair is
// whole or absent, and every acknowledged pair is there.
TEST(Store, TransactionIsAllOrNoneUnderKill9) {
    for (int killAfter : {1, 40, 150}) {
        SCOPED_TRACE(killAfter);
        ScratchDir dir;
        const std::string file = dir / "store.sqlite";
        KilledWriter writer([&](const KilledWriter::Ack& ack) {
            Store store;
            if (!store.open(file)) _exit(2);
            for (int32_t i = 1;; ++i) {
                Store::Transaction t(store);
                store.setIntegerForKey("first" + std::to_string(i), i);
                store.setIntegerForKey("second" + std::to_string(i), i);
                if (!t.commit()) _exit(4);
                ack(i);
            }
        });
        ASSERT_TRUE(writer.started());
        ASSERT_TRUE(writer.waitFor(killAfter)) << "the writer died early";
        const int32_t acked = writer.kill();
        ASSERT_TRUE(writer.killedBySignal());

        Store store;
        ASSERT_TRUE(store.open(file));
        int32_t halves = 0, missing = 0;
        for (const auto& [key, v] : store.allEntries()) {
            if (key.rfind("first", 0) != 0) continue;
            const std::string second = "second" + key.substr(5);
            halves += store.getIntegerForKey(second) == v ? 0 : 1;
        }
        for (int32_t i = 1; i <= acked; ++i)
            missing += store.getIntegerForKey("first" + std::to_string(i)) == i ? 0 : 1;
        EXPECT_EQ(halves, 0);
        EXPECT_EQ(missing, 0) << "of " << acked << " acknowledged transactions";
    }
}

// Builds a real store of several pages, then overwrites everything after its first page.
void makeDamagedStore(const std::string& file) {
    {
        Store store;
        ASSERT_TRUE(store.open(file));
        for (int i = 0; i < 3000; ++i) store.setIntegerForKey("key-number-" + std::to_string(i), i);
    }
    std::string bytes = svc_test::readWholeFile(file);
    ASSERT_GT(bytes.size(), 4 * 4096u);
    for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
    svc_test::writeFile(file, bytes);
}

TEST(Store, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        void (*make)(const std::string& file);
    };
    const Case cases[] = {
        {"text instead of a database",
         [](const std::string& f) { svc_test::writeFile(f, std::string(5000, 'x') + "not a database"); }},
        {"pages overwritten", makeDamagedStore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string file = dir / "store.sqlite";
        c.make(file);
        const std::string before = svc_test::readWholeFile(file);

        LogCapture log;
        Store store;
        EXPECT_TRUE(store.open(file));
        EXPECT_GE(log.count("store", eng::log::Priority::Error), 1u);
        const std::string aside = file + ".corrupt-1";
        ASSERT_TRUE(std::filesystem::exists(aside));
        EXPECT_EQ(svc_test::readWholeFile(aside), before);  // kept as it was, for inspection

        EXPECT_TRUE(store.allEntries().empty());
        store.setIntegerForKey("SOUNDFLG", 1);
        store.close();
        ASSERT_TRUE(store.open(file));
        EXPECT_EQ(store.getIntegerForKey("SOUNDFLG"), 1);
        store.close();

        // A second damage goes to the next free name and leaves the first one alone.
        std::filesystem::remove_all(file);
        svc_test::writeFile(file,
                            "garbage again, longer than one header of a database file......................"
                            "...............................................................");
        ASSERT_TRUE(store.open(file));
        EXPECT_TRUE(std::filesystem::exists(file + ".corrupt-2"));
        EXPECT_TRUE(std::filesystem::exists(aside));
        EXPECT_EQ(store.getIntegerForKey("SOUNDFLG"), 0);
    }
}

TEST(Store, EmptyFileIsANewStoreNotADamagedOne) {
    ScratchDir dir;
    svc_test::writeFile(dir / "store.sqlite", "");
    LogCapture log;
    Store store;
    ASSERT_TRUE(store.open(dir / "store.sqlite"));
    store.setIntegerForKey("REVIEW", 1);
    EXPECT_EQ(store.getIntegerForKey("REVIEW"), 1);
    EXPECT_EQ(log.count("store", eng::log::Priority::Error), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "store.sqlite.corrupt-1"));
}

TEST(Store, UnusableLocationFallsBackToMemoryWithoutCrashing) {
    ScratchDir dir;
    svc_test::writeFile(dir / "plainfile", "x");
    std::filesystem::create_directories(dir / "dir.sqlite/inner");
    // The parent "directory" is a file; a directory stands where the file should be. Neither is moved.
    for (const std::string& file : {dir / "plainfile/store.sqlite", dir / "dir.sqlite"}) {
        SCOPED_TRACE(file);
        LogCapture log;
        Store store;
        EXPECT_FALSE(store.open(file));
        EXPECT_EQ(log.count("store", eng::log::Priority::Error), 1u);
        store.setIntegerForKey("UDSTAR001", 2);
        EXPECT_EQ(store.getIntegerForKey("UDSTAR001"), 2);  // the run goes on; nothing persists
        EXPECT_EQ(store.allEntries().size(), 1u);
        EXPECT_FALSE(store.isSaving());
        store.flush();
        store.close();
        EXPECT_EQ(log.count("store", eng::log::Priority::Error), 1u);  // said once
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "dir.sqlite/inner"));
    EXPECT_FALSE(std::filesystem::exists(dir / "dir.sqlite.corrupt-1"));
}

std::map<std::string, int32_t> progress() { return {{"UDSTAR001", 3}, {"SOPEN002", 1}, {"LEVEL002", 1}}; }

void writeProgress(const std::string& file) {
    Store store;
    ASSERT_TRUE(store.open(file));
    for (const auto& [key, value] : progress()) store.setIntegerForKey(key, value);
}

bool hasLine(const LogCapture& log, const std::string& part) {
    for (const auto& l : log.lines()) {
        if (l.tag == "store" && l.priority == eng::log::Priority::Error && l.text.find(part) != std::string::npos)
            return true;
    }
    return false;
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A listener hears once the open is done: what it reads of the store is the new file's, and its reads cannot
// open the default file under the open that told it.
TEST(Store, ListenersHearOnceTheChangeIsDoneAndMayUseTheStore) {
    ScratchDir dir;
    eng::files::setWritableDir(dir / "default");
    svc_test::writeFile(dir / "plainfile", "x");
    const std::string good = dir / "store.sqlite";
    writeProgress(good);
    Store store;
    std::vector<std::pair<bool, int32_t>> heard;  // what it was told, and UDSTAR001 as it read it then
    store.addSavingListener([&](bool saving) {
        EXPECT_EQ(store.isSaving(), saving);
        heard.emplace_back(saving, store.getIntegerForKey("UDSTAR001", -1));
    });
    EXPECT_FALSE(store.open(dir / "plainfile/store.sqlite"));
    store.setIntegerForKey("UDSTAR001", 1);
    EXPECT_TRUE(store.open(good));
    EXPECT_EQ(heard, (std::vector<std::pair<bool, int32_t>>{{false, -1}, {true, 3}}));
    EXPECT_EQ(store.path(), good);
    EXPECT_FALSE(std::filesystem::exists(dir / "default/store.sqlite"));
    eng::files::setWritableDir("");
}

// An intact store that cannot be written is read and played with; its file is left exactly as it was, and
// the next launch finds the same progress.
TEST(Store, ReadOnlyStoreIsPlayedWithInMemoryAndKeptThroughTwoLaunches) {
    for (const bool wholeDirectory : {false, true}) {
        SCOPED_TRACE(wholeDirectory ? "read-only directory" : "read-only file");
        ScratchDir dir;
        svc_test::DiskConditions disk(dir.path());
        const std::string file = disk.path() + "store.sqlite";
        writeProgress(file);
        const std::string before = svc_test::readWholeFile(file);
        if (!(wholeDirectory ? disk.makeDirectoryReadOnly() : disk.makeFileReadOnly(file)))
            GTEST_SKIP() << "cannot make a read-only place here";

        for (int launch = 1; launch <= 2; ++launch) {
            SCOPED_TRACE(launch);
            LogCapture log;
            Store store;
            EXPECT_FALSE(store.open(file));
            EXPECT_EQ(log.count("store", eng::log::Priority::Error), 1u);
            EXPECT_TRUE(hasLine(log, "progress is not being saved"));
            EXPECT_TRUE(hasLine(log, "read-only"));
            EXPECT_EQ(store.allEntries(), progress());
            store.setIntegerForKey("UDSTAR002", 2);  // played with: the run sees its change
            store.setIntegerForKey("UDSTAR001", 1);
            store.flush();
            EXPECT_EQ(store.getIntegerForKey("UDSTAR002"), 2);
            EXPECT_EQ(store.getIntegerForKey("UDSTAR001"), 1);
            EXPECT_EQ(store.getIntegerForKey("SOPEN002"), 1);
            store.close();
            EXPECT_EQ(log.count("store", eng::log::Priority::Error), 1u) << "one clear error, not one a write";
        }
        disk.restore();
        EXPECT_EQ(svc_test::readWholeFile(file), before);
        Store store;
        ASSERT_TRUE(store.open(file));
        EXPECT_EQ(store.allEntries(), progress());
    }
}

// A full disk at the open or at a write: the file and its progress stay, the values live in memory, and the
// first flush after room is made writes them.
TEST(Store, FullDiskKeepsTheFileAndTheNextFlushWritesWhatWasKept) {
    for (const bool atOpen : {true, false}) {
        SCOPED_TRACE(atOpen ? "full at open" : "full at a write");
        ScratchDir dir;
        svc_test::DiskConditions disk(dir.path());
        const std::string file = disk.path() + "store.sqlite";
        writeProgress(file);

        LogCapture log;
        Store store;
        std::vector<bool> told;  // what a listener hears: saving stopped, then started again
        const int listener = store.addSavingListener([&told](bool saving) { told.push_back(saving); });
        if (atOpen) {
            disk.fill();
            EXPECT_FALSE(store.open(file));
        } else {
            ASSERT_TRUE(store.open(file));
            store.flush();  // the log starts empty, so the next write must grow it
            disk.fill();
        }
        {
            // All of a transaction goes to memory, together, when the file stops taking its writes.
            Store::Transaction transaction(store);
            for (int i = 0; i < 50; ++i) store.setIntegerForKey("UDSTAR0" + std::to_string(10 + i), 1 + i % 3);
            EXPECT_FALSE(transaction.commit());
        }
        store.flush();  // still no room: quiet, the values stay in memory
        EXPECT_EQ(log.count("store", eng::log::Priority::Error), 1u);
        EXPECT_TRUE(hasLine(log, "progress is not being saved"));
        EXPECT_FALSE(store.isSaving());
        EXPECT_EQ(store.getIntegerForKey("UDSTAR001"), 3);
        EXPECT_EQ(store.getIntegerForKey("UDSTAR059"), 2);
        EXPECT_EQ(store.allEntries().size(), progress().size() + 50);

        disk.restore();
        store.flush();
        EXPECT_TRUE(store.isSaving());
        EXPECT_EQ(told, (std::vector<bool>{false, true}));
        store.removeSavingListener(listener);
        store.close();
        EXPECT_EQ(filesIn(disk.path()), (std::vector<std::string>{"store.sqlite"}));  // nothing set aside
        Store again;
        ASSERT_TRUE(again.open(file));
        EXPECT_EQ(again.getIntegerForKey("UDSTAR001"), 3);
        EXPECT_EQ(again.getIntegerForKey("UDSTAR059"), 2);
        EXPECT_EQ(again.allEntries().size(), progress().size() + 50);
    }
}

}  // namespace
