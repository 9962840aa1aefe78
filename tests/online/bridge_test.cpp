// The host requests through the Java activity's host against a real Java VM
// running a host class: the game's host (headless, so it opens nothing and keeps
// each request) or, built with HOST_LACKS_OPEN_URL, a host without onOpenURL.
// Each request is checked on both sides: the log lines the game writes and what
// the Java method received.
#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <thread>
#include <vector>

#include "address_table.h"
#include "engine/services/host_calls.h"
#include "engine/services/jni.h"
#include "online/host.h"
#include "online/host_requests.h"
#include "online/java_activity_host.h"
#include "support/scratch.h"
#include "support/test_vm.h"

using HostBridge::HostRequests;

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

// The lines the activity's host writes, in order.
std::vector<std::string> activityLines(const svc_test::LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& line : log.lines())
        if (line.tag == "JavaActivityHost") out.push_back(line.text);
    return out;
}

class Bridge : public ::testing::Test {
protected:
    // The activity is installed as the JNI library's JNI_OnLoad installs it.
    void SetUp() override {
        ASSERT_NE(theVm(), nullptr) << "cannot create a Java VM";
        eng::jni::setJavaVM(theVm());
        HostBridge::setHost(&activity_);
        before_ = hostCalls().size();
    }
    void TearDown() override { HostBridge::setHost(nullptr); }
    // The requests the host received during this test.
    std::vector<Call> received() {
        std::vector<Call> all = hostCalls();
        return {all.begin() + static_cast<long>(before_), all.end()};
    }

private:
    HostBridge::JavaActivityHost activity_;
    size_t before_ = 0;
};

const std::string kMissingOpenUrl =
    "failed:Method could not be found... "
    "ClassName[org/gamehost/cpp/AppActivity] Method[onOpenURL]";

TEST_F(Bridge, OpenUrlLogsEachStepAndReachesTheHostWhenItHasTheMethod) {
    svc_test::LogCapture log;
    std::vector<std::string> reported;
    eng::host_calls::setHostCallObserver([&](const std::string& method, const std::vector<std::string>& args) {
        reported.push_back(method + " " + args.at(0));
    });
    EXPECT_TRUE(HostRequests::openURL("https://example.org/app?id=1&hl=ja"));
    eng::host_calls::setHostCallObserver(nullptr);

    const std::string outcome = kHostHasOpenUrl ? "Call Method Finish" : kMissingOpenUrl;
    EXPECT_EQ(activityLines(log), (std::vector<std::string>{"openURL開始", "Javaクラスを探す", "メソッドを探す",
                                                            "メソッドを呼び出す", outcome, "openURL終了"}));
    // The driver's host list sees the request whatever the host does with it.
    EXPECT_EQ(reported, std::vector<std::string>{"onOpenURL https://example.org/app?id=1&hl=ja"});
    if (kHostHasOpenUrl) {
        EXPECT_EQ(received(), (std::vector<Call>{{u"onOpenURL", u"https://example.org/app?id=1&hl=ja"}}));
    } else {
        EXPECT_TRUE(received().empty());
    }
    EXPECT_FALSE(eng::jni::getEnv()->ExceptionCheck()) << "a failed lookup must leave no Java error pending";
}

TEST_F(Bridge, TweetDialogPassesTextThenPathAndAnEmptyTextAsAnEmptyString) {
    svc_test::LogCapture log;
    HostRequests::openTweetDialog("Level12Clear!\n #Porcamo", "/data/tamblin_2.png");
    HostRequests::openTweetDialog("", "");
    EXPECT_EQ(activityLines(log), (std::vector<std::string>{"Call Method Finish", "Call Method Finish"}));
    EXPECT_EQ(received(),
              (std::vector<Call>{{u"onOpenTweetDialog", u"Level12Clear!\n #Porcamo", u"/data/tamblin_2.png"},
                                 {u"onOpenTweetDialog", u"", u""}}));
}

TEST_F(Bridge, AdvertisementRequestsAreSilentAndSentEveryTime) {
    svc_test::LogCapture log;
    HostRequests::launchInterstitial();
    HostRequests::visibleBanner();
    HostRequests::visibleBanner();
    HostRequests::disableBanner();
    HostRequests::disableRect();
    HostRequests::disableRect();
    HostRequests::visibleRect();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(received(), (std::vector<Call>{{u"onLaunchInterstitial"},
                                             {u"onVisibleBanner"},
                                             {u"onVisibleBanner"},
                                             {u"onDisableBanner"},
                                             {u"onDisableRect"},
                                             {u"onDisableRect"},
                                             {u"onVisibleRect"}}));
}

// The requests have one path: with a Java VM in the process, another installed
// host still takes every request and the activity hears of none.
TEST_F(Bridge, TheInstalledHostTakesEveryRequestEvenWithAVm) {
    struct Recorder : HostBridge::Host {
        bool openURL(const std::string& url) override {
            calls.push_back("openURL " + url);
            return true;
        }
        void openTweetDialog(const std::string& text, const std::string& path) override {
            calls.push_back("openTweetDialog " + text + " " + path);
        }
        void advertisement(const std::string& method) override { calls.push_back(method); }
        std::vector<std::string> calls;
    } recorder;
    HostBridge::setHost(&recorder);
    EXPECT_TRUE(HostRequests::openURL("https://example.org/"));
    HostRequests::openTweetDialog("text", "p.png");
    HostRequests::visibleRect();
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"openURL https://example.org/", "openTweetDialog text p.png",
                                                        "onVisibleRect"}));
    EXPECT_TRUE(received().empty());
}

// A thread the VM does not know is attached for each call and detached after it;
// one that the VM knows stays.
TEST_F(Bridge, CallsFromAnUnknownThreadAttachAndDetachIt) {
    JavaVM* vm = theVm();
    jint before = JNI_OK, after = JNI_OK;
    bool result = false;
    std::thread([&] {
        JNIEnv* env = nullptr;
        before = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
        result = HostRequests::openURL("https://example.org/thread");
        HostRequests::openTweetDialog("from a thread", "p.png");
        HostRequests::visibleBanner();
        after = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    }).join();
    EXPECT_EQ(before, JNI_EDETACHED);
    EXPECT_EQ(after, JNI_EDETACHED);
    EXPECT_TRUE(result);
    std::vector<Call> expected;
    if (kHostHasOpenUrl) expected.push_back({u"onOpenURL", u"https://example.org/thread"});
    expected.push_back({u"onOpenTweetDialog", u"from a thread", u"p.png"});
    expected.push_back({u"onVisibleBanner"});
    EXPECT_EQ(received(), expected);

    JNIEnv* mainEnv = nullptr;
    ASSERT_EQ(vm->GetEnv(reinterpret_cast<void**>(&mainEnv), JNI_VERSION_1_6), JNI_OK);
    HostRequests::openURL("https://example.org/main");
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
    for (const auto& [utf8, expected] : cases) HostRequests::openTweetDialog(utf8.c_str(), "pic.png");
    std::vector<Call> want;
    for (const auto& [utf8, expected] : cases) want.push_back({u"onOpenTweetDialog", expected, u"pic.png"});
    EXPECT_EQ(received(), want);
    if (!kHostHasOpenUrl) return;
    HostRequests::openURL("https://example.org/?q=\xF0\x9F\x90\xB1\xE7\x8C\xAB");
    EXPECT_EQ(received().back(), (Call{u"onOpenURL", u"https://example.org/?q=\U0001F431\u732B"}));
}

// The address table through the game's side of the bridge: what the rule refuses is logged and reaches no
// host, not even the driver's host list; the rest is handed over as it is.
TEST_F(Bridge, OnlyAddressesTheRuleAllowsAreHandedToTheHost) {
    std::vector<std::string> reported;
    eng::host_calls::setHostCallObserver(
        [&](const std::string&, const std::vector<std::string>& args) { reported.push_back(args.at(0)); });
    std::vector<std::string> allowed;
    std::vector<Call> want;
    size_t refused = 0;
    for (const porcamo::test::AddressCase& c : porcamo::test::kAddressCases) {
        if (c.text.find('\0') != std::string::npos) continue;  // a C string cannot carry it to the bridge
        svc_test::LogCapture log;
        EXPECT_TRUE(HostRequests::openURL(c.text.c_str()));
        if (c.openable) {
            allowed.push_back(c.text);
            if (kHostHasOpenUrl) want.push_back({u"onOpenURL", c.java});
        } else {
            ++refused;
            EXPECT_EQ(log.count("HostRequests", eng::log::Priority::Warn), 1u) << c.text;
            EXPECT_TRUE(activityLines(log).empty()) << "no step of the call is taken: " << c.text;
        }
    }
    eng::host_calls::setHostCallObserver(nullptr);
    EXPECT_GT(refused, 10u);
    EXPECT_EQ(reported, allowed);
    EXPECT_EQ(received(), want);
}

#ifndef HOST_LACKS_OPEN_URL
// The same table through the Java host's copy of the rule, as a Java string reaches it: its onOpenURL keeps
// (and out of a headless run, opens) exactly what the game's rule allows, refusing the rest on its own even
// when the game's check is passed by.
TEST_F(Bridge, JavaHostHoldsTheSameAddressRule) {
    JNIEnv* env = eng::jni::getEnv();
    jclass host = env->FindClass("org/gamehost/cpp/AppActivity");
    jclass rule = env->FindClass("org/gamehost/cpp/AddressRule");
    ASSERT_NE(rule, nullptr);
    jmethodID open = env->GetStaticMethodID(host, "onOpenURL", "(Ljava/lang/String;)V");
    jmethodID clean = env->GetStaticMethodID(rule, "isCleanField", "(Ljava/lang/String;)Z");
    jmethodID openable = env->GetStaticMethodID(rule, "isOpenableAddress", "(Ljava/lang/String;)Z");
    ASSERT_TRUE(open && clean && openable);
    std::vector<Call> want;
    for (const porcamo::test::AddressCase& c : porcamo::test::kAddressCases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        jstring s = env->NewString(reinterpret_cast<const jchar*>(c.java.data()), static_cast<jsize>(c.java.size()));
        EXPECT_EQ(env->CallStaticBooleanMethod(rule, clean, s) == JNI_TRUE, c.clean);
        EXPECT_EQ(env->CallStaticBooleanMethod(rule, openable, s) == JNI_TRUE, c.openable);
        env->CallStaticVoidMethod(host, open, s);
        EXPECT_FALSE(env->ExceptionCheck());
        if (c.openable) want.push_back({u"onOpenURL", c.java});
        env->DeleteLocalRef(s);
    }
    EXPECT_EQ(received(), want);
    env->DeleteLocalRef(rule);
    env->DeleteLocalRef(host);
}
#endif

}  // namespace
