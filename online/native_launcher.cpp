// The host requests over JNI. Every call is first reported for the headless
// driver's "host" list; when the process has a Java VM the host activity's
// static method is then called on the calling thread, else the installed
// host (if any) gets it. An address the address rule refuses never reaches
// any host.
#include "online/native_launcher.h"

#include <string>

#include "engine/base/log.h"
#include "engine/services/jni.h"
#include "online/address_rule.h"
#include "online/host.h"

namespace HostBridge {
namespace {

constexpr const char* kTag = "NativeLauncher";
constexpr const char* kClassName = "org/gamehost/cpp/AppActivity";

Host* g_host = nullptr;  // set and used on the main thread only

void say(const std::string& text) { eng::log::debug(kTag, text); }

void sayMethodMissing(const char* method) {
    say(std::string("failed:Method could not be found... ClassName[") + kClassName + "] Method[" + method + "]");
}

// The calling thread's JNI environment, attaching the thread when the VM does
// not know it yet. Attached here means detached again by the same call, so a
// passing native thread leaves nothing behind.
class ThreadEnv {
public:
    explicit ThreadEnv(JavaVM* vm) : vm_(vm) {
        if (!vm_) return;
        const jint rc = vm_->GetEnv(reinterpret_cast<void**>(&env_), JNI_VERSION_1_6);
        if (rc == JNI_OK) return;
        env_ = nullptr;
        if (rc != JNI_EDETACHED) return;
        if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&env_), nullptr) != JNI_OK) {
            env_ = nullptr;
            return;
        }
        attached_ = true;
    }
    ~ThreadEnv() {
        if (attached_) vm_->DetachCurrentThread();
    }
    ThreadEnv(const ThreadEnv&) = delete;
    ThreadEnv& operator=(const ThreadEnv&) = delete;

    JNIEnv* env() const { return env_; }

private:
    JavaVM* vm_ = nullptr;
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};

// A missing class or method leaves no Java error pending: the caller logs the
// failure line, makes no call.
jclass findHostClass(JNIEnv* env) {
    jclass cls = env->FindClass(kClassName);
    if (!cls) eng::jni::clearException(env, "FindClass");
    return cls;
}

jmethodID findHostMethod(JNIEnv* env, jclass cls, const char* method, const char* signature) {
    if (!cls) return nullptr;
    jmethodID id = env->GetStaticMethodID(cls, method, signature);
    if (!id) eng::jni::clearException(env, "GetStaticMethodID");
    return id;
}

void freeLocal(JNIEnv* env, jobject ref) {
    if (ref) env->DeleteLocalRef(ref);
}

// The five advertisement requests: the platform utility finds the method, or
// the request is dropped.
void callAdvertisement(const char* method) {
    eng::jni::reportHostCall(method, {});
    if (!eng::jni::getJavaVM()) {
        if (g_host) g_host->advertisement(method);
        return;
    }
    eng::jni::StaticMethodInfo info;
    if (!eng::jni::getStaticMethodInfo(info, kClassName, method, "()V")) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
    eng::jni::clearException(info.env, method);
    info.env->DeleteLocalRef(info.classID);
}

}  // namespace

void setHost(Host* host) { g_host = host; }

bool NativeLauncher::openURL(const char* url) {
    const std::string text = url ? url : "";
    if (!porcamo::online::isOpenableAddress(text)) {
        eng::log::warn(kTag, "refused to ask the host to open an address that is not a safe web or store link");
        return true;  // the thread was fine; there was nothing to hand over
    }
    eng::jni::reportHostCall("onOpenURL", {text});
    JavaVM* vm = eng::jni::getJavaVM();
    if (!vm) {
        // No host activity in this process: the installed host, or the report above is all there is.
        if (g_host) g_host->openURL(text);
        return true;
    }

    say("openURL開始");
    ThreadEnv thread(vm);
    JNIEnv* env = thread.env();
    if (!env) return false;
    say("Javaクラスを探す");
    jclass cls = findHostClass(env);
    say("メソッドを探す");
    jmethodID method = findHostMethod(env, cls, "onOpenURL", "(Ljava/lang/String;)V");
    jstring jurl = eng::jni::newStringUTF8(env, text);
    say("メソッドを呼び出す");
    if (method && jurl) {
        env->CallStaticVoidMethod(cls, method, jurl);
        eng::jni::clearException(env, "onOpenURL");
        say("Call Method Finish");
    } else {
        sayMethodMissing("onOpenURL");
    }
    freeLocal(env, jurl);
    freeLocal(env, cls);
    say("openURL終了");
    return true;
}

void NativeLauncher::openTweetDialog(const char* text, const char* imagePath) {
    const std::string message = text ? text : "";
    const std::string path = imagePath ? imagePath : "";
    eng::jni::reportHostCall("onOpenTweetDialog", {message, path});
    JavaVM* vm = eng::jni::getJavaVM();
    if (!vm) {
        if (g_host) g_host->openTweetDialog(message, path);
        return;
    }

    ThreadEnv thread(vm);
    JNIEnv* env = thread.env();
    if (!env) return;
    jclass cls = findHostClass(env);
    jmethodID method = findHostMethod(env, cls, "onOpenTweetDialog", "(Ljava/lang/String;Ljava/lang/String;)V");
    jstring jtext = eng::jni::newStringUTF8(env, message);
    jstring jpath = eng::jni::newStringUTF8(env, path);
    if (method && jtext && jpath) {
        env->CallStaticVoidMethod(cls, method, jtext, jpath);
        eng::jni::clearException(env, "onOpenTweetDialog");
        say("Call Method Finish");
    } else {
        sayMethodMissing("onOpenTweetDialog");
    }
    freeLocal(env, jtext);
    freeLocal(env, jpath);
    freeLocal(env, cls);
}

void NativeLauncher::launchInterstitial() { callAdvertisement("onLaunchInterstitial"); }
void NativeLauncher::visibleBanner() { callAdvertisement("onVisibleBanner"); }
void NativeLauncher::disableBanner() { callAdvertisement("onDisableBanner"); }
void NativeLauncher::visibleRect() { callAdvertisement("onVisibleRect"); }
void NativeLauncher::disableRect() { callAdvertisement("onDisableRect"); }

}  // namespace HostBridge
