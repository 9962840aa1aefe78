// The saved progress on a real store file: ratings read as 0 … 3, and a clear's keys kept all or none even when the
// process is killed in the middle of saving it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

#include "engine/services/store.h"
#include "state/progress.h"
#include "support/killed_writer.h"
#include "support/scratch.h"

namespace {

class ProgressOnFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store().open(dir / "store.sqlite")); }
    void TearDown() override { store().close(); }
    static eng::Store& store() { return *eng::Store::getInstance(); }
    svc_test::ScratchDir dir;
};

TEST_F(ProgressOnFile, RatingsReadAsZeroToThree) {
    const struct {
        int stored;
        int read;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {4, 3}, {INT32_MAX, 3}, {-1, 0}, {INT32_MIN, 0}};
    for (const auto& c : cases) {
        store().setIntegerForKey("UDSTAR001", c.stored);
        EXPECT_EQ(Progress::stars(1), c.read) << c.stored;
    }
    // Every level at the largest value: the total is the most a player can earn, not an overflow.
    for (int n = 1; n <= 100; ++n) store().setIntegerForKey(Progress::key("UDSTAR", n), INT32_MAX);
    EXPECT_EQ(Progress::totalStars(), 300);
}

TEST_F(ProgressOnFile, LevelOneIsAlwaysOpenTheOthersByTheirFlag) {
    EXPECT_TRUE(Progress::isOpen(1));
    EXPECT_FALSE(Progress::isOpen(2));
    store().setIntegerForKey("SOPEN001", 0);
    store().setIntegerForKey("SOPEN021", 1);
    EXPECT_TRUE(Progress::isOpen(1));
    EXPECT_TRUE(Progress::isOpen(21));  // the page's star gate is the caller's to apply
    EXPECT_EQ(Progress::starsForPage(Progress::pageOf(21)), 40);
    EXPECT_EQ(Progress::starsForPage(Progress::pageOf(100)), 160);
    EXPECT_EQ(Progress::starsForPage(Progress::pageOf(20)), 0);
}

TEST_F(ProgressOnFile, ClearKeepsTheBestAndWritesTheKeysOfTheNextLevel) {
    EXPECT_TRUE(Progress::recordClear(5, 2));
    EXPECT_TRUE(Progress::recordClear(5, 1));
    EXPECT_TRUE(Progress::recordClear(100, 3));
    EXPECT_EQ(store().allEntries(), (std::map<std::string, int32_t>{
                                        {"LEVEL006", 1},
                                        {"LEVEL101", 1},
                                        {"SOPEN006", 1},
                                        {"UDSTAR005", 2},
                                        {"UDSTAR100", 3},
                                    }));
}

// A child records clears of levels 1 … 99 one after another, reporting each that returned, and is killed after a few
// milliseconds, in the middle of its run. Afterwards each level's keys are all there or all absent.
TEST_F(ProgressOnFile, KillDuringAClearLeavesAllItsKeysOrNone) {
    store().close();
    for (int killAfterMicros : {300, 1000, 3000, 8000, 15000}) {
        SCOPED_TRACE(killAfterMicros);
        svc_test::ScratchDir run;
        const std::string file = run / "store.sqlite";
        svc_test::KilledWriter writer([&](const svc_test::KilledWriter::Ack& ack) {
            if (!store().open(file)) _exit(2);
            ack(0);  // ready
            for (int32_t level = 1; level <= 99; ++level) {
                if (!Progress::recordClear(level, 1 + level % 3)) _exit(4);
                ack(level);
            }
        });
        ASSERT_TRUE(writer.started());
        ASSERT_TRUE(writer.waitFor(0)) << "the writer died early";
        usleep(static_cast<useconds_t>(killAfterMicros));
        const int32_t acked = writer.kill();

        ASSERT_TRUE(store().open(file));
        int partial = 0;
        for (int level = 1; level <= 99; ++level) {
            const int parts = (Progress::stars(level) == 1 + level % 3) +
                              (store().getIntegerForKey(Progress::key("LEVEL", level + 1)) == 1) +
                              Progress::isOpen(level + 1);
            if (level <= acked) {
                EXPECT_EQ(parts, 3) << "acknowledged clear of level " << level;
            }
            if (parts != 0 && parts != 3) ++partial;
        }
        EXPECT_EQ(partial, 0) << "after " << acked << " acknowledged clears";
        store().close();
    }
}

}  // namespace
