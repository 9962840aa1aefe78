// NativeLauncher against a real Java VM running a host class: the game's host
// (headless, so it opens nothing and keeps each request) or, built with
// HOST_LACKS_OPEN_URL, a host without onOpenURL. Each request is checked on
// both sides: the log lines the game writes and what the Java method received.
#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/services/jni.h"
#include "online/native_launcher.h"
#include "support/scratch.h"
#include "support/test_vm.h"

using HostBridge::NativeLauncher;

namespace {

#ifdef HOST_LACKS_OPEN_URL
constexpr bool kHostHasOpenUrl = false;
#else
constexpr bool kHostHasOpenUrl = true;
#endif

JavaVM* theVm() {
    return svc_test::processJavaVm({std::string("-Djava.class.path=") + HOST_CLASS_DIR, "-Dporcamo.headless=true"});
}

// One request as the host received it: the method name, then each argument; a
// null argument is "<null>".
using Call = std::vector<std::u16string>;

std::vector<Call> hostCalls() {
    JNIEnv* env = eng::jni::getEnv();
    jclass cls = env->FindClass("org/gamehost/cpp/AppActivity");
    jmethodID m = env->GetStaticMethodID(cls, "recordedCalls", "()[[Ljava/lang/String;");
    auto all = static_cast<jobjectArray>(env->CallStaticObjectMethod(cls, m));
    std::vector<Call> out;
    for (jsize i = 0; i < env->GetArrayLength(all); ++i) {
        auto call = static_cast<jobjectArray>(env->GetObjectArrayElement(all, i));
        Call c;
        for (jsize k = 0; k < env->GetArrayLength(call); ++k) {
            auto s = static_cast<jstring>(env->GetObjectArrayElement(call, k));
            c.push_back(s ? svc_test::javaText(env, s) : u"<null>");
            if (s) env->DeleteLocalRef(s);
        }
        out.push_back(std::move(c));
        env->DeleteLocalRef(call);
    }
    env->DeleteLocalRef(all);
    env->DeleteLocalRef(cls);
    return out;
}

std::vector<std::string> launcherLines(const svc_test::LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& line : log.lines())
        if (line.tag == "NativeLauncher") out.push_back(line.text);
    return out;
}

class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(theVm(), nullptr) << "cannot create a Java VM";
        eng::jni::setJavaVM(theVm());
        before_ = hostCalls().size();
    }
    // The requests the host received during this test.
    std::vector<Call> received() {
        std::vector<Call> all = hostCalls();
        return {all.begin() + static_cast<long>(before_), all.end()};
    }

private:
    size_t before_ = 0;
};

const std::string kMissingOpenUrl =
    "failed:Method could not be found... "
    "ClassName[org/gamehost/cpp/AppActivity] Method[onOpenURL]";

TEST_F(Bridge, OpenUrlLogsEachStepAndReachesTheHostWhenItHasTheMethod) {
    svc_test::LogCapture log;
    std::vector<std::string> reported;
    eng::jni::setHostCallObserver([&](const std::string& method, const std::vector<std::string>& args) {
        reported.push_back(method + " " + args.at(0));
    });
    EXPECT_TRUE(NativeLauncher::openURL("https://example.org/app?id=1&amp;hl=ja"));
    eng::jni::setHostCallObserver(nullptr);

    const std::string outcome = kHostHasOpenUrl ? "Call Method Finish" : kMissingOpenUrl;
    EXPECT_EQ(launcherLines(log), (std::vector<std::string>{"openURL開始", "Javaクラスを探す", "メソッドを探す",
                                                            "メソッドを呼び出す", outcome, "openURL終了"}));
    // The driver's host list sees the request whatever the host does with it.
    EXPECT_EQ(reported, std::vector<std::string>{"onOpenURL https://example.org/app?id=1&amp;hl=ja"});
    if (kHostHasOpenUrl) {
        EXPECT_EQ(received(), (std::vector<Call>{{u"onOpenURL", u"https://example.org/app?id=1&amp;hl=ja"}}));
    } else {
        EXPECT_TRUE(received().empty());
    }
    EXPECT_FALSE(eng::jni::getEnv()->ExceptionCheck()) << "a failed lookup must leave no Java error pending";
}

TEST_F(Bridge, TweetDialogPassesTextThenPathAndAnEmptyTextAsAnEmptyString) {
    svc_test::LogCapture log;
    NativeLauncher::openTweetDialog("Level12Clear!\n #Porcamo", "/data/tamblin_2.png");
    NativeLauncher::openTweetDialog("", "");
    EXPECT_EQ(launcherLines(log), (std::vector<std::string>{"Call Method Finish", "Call Method Finish"}));
    EXPECT_EQ(received(),
              (std::vector<Call>{{u"onOpenTweetDialog", u"Level12Clear!\n #Porcamo", u"/data/tamblin_2.png"},
                                 {u"onOpenTweetDialog", u"", u""}}));
}

TEST_F(Bridge, AdvertisementRequestsAreSilentAndSentEveryTime) {
    svc_test::LogCapture log;
    NativeLauncher::launchInterstitial();
    NativeLauncher::visibleBanner();
    NativeLauncher::visibleBanner();
    NativeLauncher::disableBanner();
    NativeLauncher::disableRect();
    NativeLauncher::disableRect();
    NativeLauncher::visibleRect();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(received(), (std::vector<Call>{{u"onLaunchInterstitial"},
                                             {u"onVisibleBanner"},
                                             {u"onVisibleBanner"},
                                             {u"onDisableBanner"},
                                             {u"onDisableRect"},
                                             {u"onDisableRect"},
                                             {u"onVisibleRect"}}));
}

// A thread the VM does not know is attached for the call and detached after it;
// one that the VM knows stays.
TEST_F(Bridge, CallsFromAnUnknownThreadAttachAndDetachIt) {
    JavaVM* vm = theVm();
    jint before = JNI_OK, after = JNI_OK;
    bool result = false;
    std::thread([&] {
        JNIEnv* env = nullptr;
        before = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
        result = NativeLauncher::openURL("https://example.org/thread");
        NativeLauncher::openTweetDialog("from a thread", "p.png");
        after = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    }).join();
    EXPECT_EQ(before, JNI_EDETACHED);
    EXPECT_EQ(after, JNI_EDETACHED);
    EXPECT_TRUE(result);
    std::vector<Call> expected;
    if (kHostHasOpenUrl) expected.push_back({u"onOpenURL", u"https://example.org/thread"});
    expected.push_back({u"onOpenTweetDialog", u"from a thread", u"p.png"});
    EXPECT_EQ(received(), expected);

    JNIEnv* mainEnv = nullptr;
    ASSERT_EQ(vm->GetEnv(reinterpret_cast<void**>(&mainEnv), JNI_VERSION_1_6), JNI_OK);
    NativeLauncher::openURL("https://example.org/main");
    EXPECT_EQ(vm->GetEnv(reinterpret_cast<void**>(&mainEnv), JNI_VERSION_1_6), JNI_OK);
}

// Text from the network: characters outside the BMP arrive intact, bytes that
// are not UTF-8 become U+FFFD (a JNI modified-UTF-8 string would have crashed
// or garbled the VM).
TEST_F(Bridge, TextsArriveIntactOrSafelyReplaced) {
    const std::pair<std::string, std::u16string> cases[] = {
        {"\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB"
         "7\xE3\x82\xAF\xE3\x83\xAA\xE3\x82\xA2\xEF\xBC\x81",
         u"\u30EC\u30D9\u30EB"
         "7\u30AF\u30EA\u30A2\uFF01"},
        {"\xF0\x9F\x90\xB1\xF0\x9F\x8D\xA3 #Porcamo", u"\U0001F431\U0001F363 #Porcamo"},
        {"ios:\xC0\xAF|\xFF\xFE"
         "x",
         u"ios:\uFFFD|\uFFFD\uFFFD"
         "x"},  // overlong, then two stray bytes
        {"cut \xF0\x9F\x90", u"cut \uFFFD"},
        {"\xED\xA0\xBD\xED\xB0\xB1", u"\uFFFD\uFFFD"},  // a surrogate pair encoded as two characters
    };
    for (const auto& [utf8, expected] : cases) {
        NativeLauncher::openTweetDialog(utf8.c_str(), "pic.png");
        if (kHostHasOpenUrl) NativeLauncher::openURL(("https://example.org/?q=" + utf8).c_str());
    }
    std::vector<Call> want;
    for (const auto& [utf8, expected] : cases) {
        want.push_back({u"onOpenTweetDialog", expected, u"pic.png"});
        if (kHostHasOpenUrl) want.push_back({u"onOpenURL", u"https://example.org/?q=" + expected});
    }
    EXPECT_EQ(received(), want);
}

#ifndef HOST_LACKS_OPEN_URL
// The desktop host hands only web addresses to the browser.
TEST_F(Bridge, HostOpensOnlyWebAddresses) {
    JNIEnv* env = eng::jni::getEnv();
    jclass cls = env->FindClass("org/gamehost/cpp/AppActivity");
    jmethodID isWeb = env->GetStaticMethodID(cls, "isWebAddress", "(Ljava/lang/String;)Z");
    ASSERT_NE(isWeb, nullptr);
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/", true},   {"HTTP://example.org/a?b=c", true},
        {"file:///etc/passwd", false},    {"javascript:alert(1)", false},
        {"market://details?id=x", false}, {"http:no-host", false},
        {"-oProxyCommand=x", false},      {"", false},
        {"https://exa mple.org/", false},
    };
    for (const auto& [url, expected] : cases) {
        SCOPED_TRACE(url);
        jstring s = eng::jni::newStringUTF8(env, url);
        EXPECT_EQ(env->CallStaticBooleanMethod(cls, isWeb, s) == JNI_TRUE, expected);
        env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(cls);
}
#endif

}  // namespace
