// The JNI utility in a process without a Java VM: every lookup fails cleanly and nothing crashes.
#include <gtest/gtest.h>

#include "engine/services/host_calls.h"
#include "engine/services/jni.h"
#include "support/scratch.h"

namespace {

TEST(JniWithoutVm, LookupsFailAndHelpersAreHarmless) {
    svc_test::LogCapture log;
    // An assertion rather than an expectation, because everything below presumes that no VM has
    // been set in this process.
    ASSERT_EQ(eng::jni::getJavaVM(), nullptr);
    EXPECT_EQ(eng::jni::getEnv(), nullptr);
    EXPECT_EQ(eng::jni::ThreadEnv().env(), nullptr);

    eng::jni::StaticMethodInfo info;
    // Only a non-null marker: the test compares this pointer and never calls through it.
    info.env = reinterpret_cast<JNIEnv*>(&info);  // stale values must be cleared on failure
    EXPECT_FALSE(eng::jni::getStaticMethodInfo(info, "org/gamehost/cpp/AppActivity", "onVisibleBanner", "()V"));
    EXPECT_EQ(info.env, nullptr);
    EXPECT_EQ(info.classID, nullptr);
    EXPECT_EQ(info.methodID, nullptr);
    // A second failed lookup, so that the log count at the end covers repeated failures.
    EXPECT_FALSE(eng::jni::getStaticMethodInfo(info, "org/gamehost/cpp/AppActivity", "onDisableRect", "()V"));

    eng::jni::cacheClass(nullptr, "org/gamehost/cpp/AppActivity");
    EXPECT_EQ(eng::jni::newStringUTF8(nullptr, "text"), nullptr);
    EXPECT_EQ(eng::jni::getStringUTF8(nullptr, nullptr), "");
    EXPECT_FALSE(eng::jni::clearException(nullptr, "test"));
    // The capture began before the first call, so this bounds them all together; zero lines pass
    // too.
    EXPECT_LE(log.lines().size(), 1u) << "a missing VM is said once, not at every call";
}

TEST(JniWithoutVm, HostCallsReachTheObserver) {
    std::vector<std::pair<std::string, std::vector<std::string>>> seen;
    eng::host_calls::setHostCallObserver([&](const std::string& m, const std::vector<std::string>& a) {
        seen.push_back({m, a});
    });
    eng::host_calls::reportHostCall("onOpenTweetDialog", {"text", "/tmp/x.png"});
    eng::host_calls::reportHostCall("onVisibleBanner", {});
    // The observer holds `seen` by reference, so it must be removed before the test returns and
    // that vector dies.
    eng::host_calls::setHostCallObserver(nullptr);
    eng::host_calls::reportHostCall("onDisableBanner", {});
    // Three calls but two entries: the one made after the removal was not recorded. Stopping here
    // on a mismatch keeps the indexing below in range.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, "onOpenTweetDialog");
    EXPECT_EQ(seen[0].second, (std::vector<std::string>{"text", "/tmp/x.png"}));
    EXPECT_EQ(seen[1].first, "onVisibleBanner");
}

}  // namespace
