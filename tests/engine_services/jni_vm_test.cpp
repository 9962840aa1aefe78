// The JNI utility against a real Java VM created in this process: a thread's environment for the span of a
// call, lookups that leave no exception pending, local class references, and strings through UTF-16.
#include <gtest/gtest.h>

#include <thread>

#include "engine/services/jni.h"
#include "support/scratch.h"
#include "support/test_vm.h"

namespace {

// Drives the JNI helpers against a live VM, which SetUp hands to eng::jni before each test. The
// tests take their thread's environment from getEnv(), look a method up with getStaticMethodInfo
// and make a plain JNI call with the class and method it filled in. A class from a successful
// lookup is a local reference that the test deletes itself. Failures are judged by the return
// value, by no exception staying pending and by the error lines logged under "jni".
class JniWithVm : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a VM.
        ASSERT_NE(svc_test::processJavaVm(), nullptr) << "cannot create a Java VM";
        eng::jni::setJavaVM(svc_test::processJavaVm());
    }
};

// A thread the VM does not know has an environment only while a ThreadEnv lives, and lookups work in it; the
// thread that made the VM keeps its own, before, during and after one.
TEST_F(JniWithVm, ThreadEnvAttachesAnUnknownThreadForItsSpan) {
    JNIEnv* mainEnv = eng::jni::getEnv();
    ASSERT_NE(mainEnv, nullptr);
    {
        eng::jni::ThreadEnv thread;
        EXPECT_EQ(thread.env(), mainEnv);
    }
    EXPECT_EQ(eng::jni::getEnv(), mainEnv);

    JNIEnv* before = mainEnv;
    JNIEnv* during = nullptr;
    JNIEnv* after = mainEnv;
    bool callWorked = false;
    std::thread([&] {
        before = eng::jni::getEnv();
        {
            eng::jni::ThreadEnv thread;
            during = thread.env();
            eng::jni::StaticMethodInfo info;
            if (eng::jni::getStaticMethodInfo(info, "java/lang/Math", "abs", "(I)I")) {
                callWorked = info.env->CallStaticIntMethod(info.classID, info.methodID, -5) == 5;
                info.env->DeleteLocalRef(info.classID);
            }
        }
        after = eng::jni::getEnv();
    }).join();
    EXPECT_EQ(before, nullptr);
    EXPECT_NE(during, nullptr);
    EXPECT_NE(during, mainEnv);
    EXPECT_TRUE(callWorked);
    EXPECT_EQ(after, nullptr) << "the thread stays attached after its ThreadEnv";
}

TEST_F(JniWithVm, MissingClassOrMethodFailsAndLeavesNoExceptionPending) {
    JNIEnv* env = eng::jni::getEnv();
    ASSERT_NE(env, nullptr);
    struct Case {
        const char* cls;
        const char* method;
        const char* signature;
    };
    // The first two rows find the class and fail at the method, the third fails at the class. JNI
    // raises a Java exception in such cases, which the lookup has to clear before it returns
    // false.
    const Case cases[] = {
        {"java/lang/Math", "noSuchMethod", "()V"},
        {"java/lang/Math", "abs", "(Ljava/lang/String;)V"},  // right name, wrong signature
        {"org/gamehost/cpp/NoSuchActivity", "onOpenURL", "(Ljava/lang/String;)V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.method);
        svc_test::LogCapture log;
        eng::jni::StaticMethodInfo info;
        EXPECT_FALSE(eng::jni::getStaticMethodInfo(info, c.cls, c.method, c.signature));
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(info.methodID, nullptr);
        EXPECT_GE(log.count("jni", eng::log::Priority::Error), 1u);
    }
    // The next JNI call works normally.
    eng::jni::StaticMethodInfo info;
    ASSERT_TRUE(eng::jni::getStaticMethodInfo(info, "java/lang/Math", "abs", "(I)I"));
    EXPECT_EQ(env->CallStaticIntMethod(info.classID, info.methodID, -3), 3);
    env->DeleteLocalRef(info.classID);
}

// Callers free the class with DeleteLocalRef, so a cached (global) class must come back as a local reference.
TEST_F(JniWithVm, CachedClassComesBackAsALocalReference) {
    JNIEnv* env = eng::jni::getEnv();
    eng::jni::cacheClass(env, "java/lang/Integer");
    // Repeated because each round deletes the reference it was given: the cached class must
    // survive that and serve the next lookup.
    for (int i = 0; i < 3; ++i) {
        eng::jni::StaticMethodInfo info;
        ASSERT_TRUE(eng::jni::getStaticMethodInfo(info, "java/lang/Integer", "valueOf", "(I)Ljava/lang/Integer;"));
        EXPECT_EQ(env->GetObjectRefType(info.classID), JNILocalRefType);
        env->DeleteLocalRef(info.classID);
    }
}

TEST_F(JniWithVm, StringsArriveIntactOutsideTheBmp) {
    JNIEnv* env = eng::jni::getEnv();
    // The emoji's four UTF-8 bytes F0 9F 90 B1 are U+1F431, in UTF-16 the pair D83D DC31. JNI's
    // own NewStringUTF expects modified UTF-8, which has no four-byte form. Each malformed
    // sequence gives one U+FFFD, not one per byte: two bytes cut short give one, and so do the
    // three of the surrogate. Literals are split after a \x escape because it would swallow a
    // following "12" or "b" as more hex digits.
    const std::pair<std::string, std::u16string> cases[] = {
        {"", u""},
        {"Level12Clear!", u"Level12Clear!"},
        {"\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB"
         "12",
         u"\u30EC\u30D9\u30EB"
         "12"},                                                 // katakana
        {"\xF0\x9F\x90\xB1 #Porcamo", u"\U0001F431 #Porcamo"},  // a cat emoji
        {"a\xFF"
         "b",
         u"a\uFFFD"
         "b"},                        // stray byte
        {"\xE3\x83", u"\uFFFD"},      // cut short
        {"\xED\xA0\x80", u"\uFFFD"},  // an encoded surrogate
    };
    for (const auto& [utf8, expected] : cases) {
        SCOPED_TRACE(utf8);
        jstring s = eng::jni::newStringUTF8(env, utf8);
        ASSERT_NE(s, nullptr) << "an empty text is an empty string, not null";
        EXPECT_EQ(svc_test::javaText(env, s), expected);
        env->DeleteLocalRef(s);
    }
}

// Back from Java: what went in comes out whole (an emoji as its four bytes, not modified UTF-8's six), an
// unpaired surrogate as U+FFFD.
TEST_F(JniWithVm, JavaStringsComeBackAsUtf8) {
    JNIEnv* env = eng::jni::getEnv();
    for (const std::string text : {"", "Level12Clear!", "\xE3\x83\xAC 12", "\xF0\x9F\x90\xB1 #Porcamo"}) {
        jstring s = eng::jni::newStringUTF8(env, text);
        EXPECT_EQ(eng::jni::getStringUTF8(env, s), text);
        env->DeleteLocalRef(s);
    }
    const jchar lone[] = {u'a', 0xD83D, u'b'};
    jstring s = env->NewString(lone, 3);
    EXPECT_EQ(eng::jni::getStringUTF8(env, s),
              "a\xEF\xBF\xBD"
              "b");
    env->DeleteLocalRef(s);
}

TEST_F(JniWithVm, ClearExceptionReportsAndClears) {
    JNIEnv* env = eng::jni::getEnv();
    svc_test::LogCapture log;
    EXPECT_FALSE(eng::jni::clearException(env, "nothing pending"));
    jclass cls = env->FindClass("java/lang/IllegalStateException");
    env->ThrowNew(cls, "boom");
    // DeleteLocalRef is among the few JNI calls allowed while an exception is pending, so the
    // class can be freed before the exception is cleared.
    env->DeleteLocalRef(cls);
    EXPECT_TRUE(eng::jni::clearException(env, "thrown"));
    EXPECT_FALSE(env->ExceptionCheck());
    // The capture spans both calls, so the one that finds nothing pending must add no error of its
    // own.
    EXPECT_EQ(log.count("jni", eng::log::Priority::Error), 1u);
}

}  // namespace
