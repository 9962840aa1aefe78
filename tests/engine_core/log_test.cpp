// Debug log: the Android line format on stderr, the observer, and whole lines under concurrent writers.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "engine/base/log.h"

using namespace eng;

namespace {

// Exercises the process-wide log through its two outputs, stderr and the observer. Each test
// installs an observer, captures stderr, logs, then compares what reached each side. Because the
// observer, echo switch and threshold outlive a test, the fixture puts them back after each one.
class LogTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The observers capture locals of the test body by reference, so none may stay installed
        // once that body has returned.
        log::setObserver(nullptr);
        log::setEchoToStderr(true);
        log::setEchoThreshold(log::Priority::Verbose);
    }
};

}  // namespace

TEST_F(LogTest, WritesPriorityTagAndTextAsOneLineAndTellsTheObserver) {
    std::vector<std::string> seen;
    log::setObserver([&](log::Priority p, const std::string& tag, const std::string& text) {
        seen.push_back(std::to_string(static_cast<int>(p)) + " " + tag + " " + text);
    });
    testing::internal::CaptureStderr();
    log::debug("Store", "opened");
    log::warn("Http", "slow reply");
    log::error("Texture", "missing back/x.png");
    log::write(log::Priority::Info, "Main", "up");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "D/Store: opened\nW/Http: slow reply\nE/Texture: missing back/x.png\nI/Main: up\n");
    // The observer gets the priority as a number, not a letter: debug is 3, info 4, warn 5 and
    // error 6.
    EXPECT_EQ(seen, (std::vector<std::string>{"3 Store opened", "5 Http slow reply", "6 Texture missing back/x.png",
                                              "4 Main up"}));
}

TEST_F(LogTest, SilencedStderrStillFeedsTheObserver) {
    int count = 0;
    log::setObserver([&](log::Priority, const std::string&, const std::string&) { ++count; });
    log::setEchoToStderr(false);
    testing::internal::CaptureStderr();
    log::debug("T", "quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(count, 1);
}

TEST_F(LogTest, AThresholdKeepsTheLowerPrioritiesOffStderrButNotFromTheObserver) {
    int count = 0;
    log::setObserver([&](log::Priority, const std::string&, const std::string&) { ++count; });
    // The threshold is inclusive: of the five calls below, warn and error reach stderr, while the
    // observer counts all five.
    log::setEchoThreshold(log::Priority::Warn);
    testing::internal::CaptureStderr();
    log::write(log::Priority::Verbose, "T", "v");
    log::debug("T", "d");
    log::write(log::Priority::Info, "T", "i");
    log::warn("T", "w");
    log::error("T", "e");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "W/T: w\nE/T: e\n");
    EXPECT_EQ(count, 5);
}

TEST_F(LogTest, ConcurrentWritersNeverInterleaveWithinALine) {
    // Atomic because the observer may run on several writer threads at once.
    std::atomic<int> observed{0};
    log::setObserver([&](log::Priority, const std::string&, const std::string&) { ++observed; });
    constexpr int kThreads = 4, kLines = 200;
    testing::internal::CaptureStderr();
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                log::debug("W" + std::to_string(t), std::string(40, static_cast<char>('a' + t)));
        });
    // Joining first ensures that all 800 lines are written before the capture is read.
    for (auto& w : writers) w.join();
    std::istringstream lines(testing::internal::GetCapturedStderr());
    // Each line must be exactly one writer's: "D/W<t>: " and forty copies of that writer's letter.
    auto whole = [](const std::string& line) {
        // 46 is the six-character prefix plus forty letters. The thread number is read from the
        // single character at index 3, so kThreads must not exceed 10.
        if (line.size() != 46 || line.compare(0, 3, "D/W") != 0 || line.compare(4, 2, ": ") != 0) return false;
        const int t = line[3] - '0';
        return t >= 0 && t < kThreads && line.substr(6) == std::string(40, static_cast<char>('a' + t));
    };
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) ASSERT_TRUE(whole(line)) << line;
    // Catches lost lines, which the per-line check cannot see: 4 writers times 200 lines is 800.
    EXPECT_EQ(count, kThreads * kLines);
    EXPECT_EQ(observed.load(), kThreads * kLines);
}
