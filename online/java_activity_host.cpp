// The Java host activity over JNI: each request calls the activity's static method on the calling thread.
#include "online/java_activity.h"

#include <string>

#include "engine/base/log.h"
#include "engine/services/jni.h"

namespace HostBridge::java_activity {
namespace {

constexpr const char* kTag = "NativeLauncher";
constexpr const char* kClassName = "org/gamehost/cpp/AppActivity";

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
    eng::jni::StaticMethodInfo info;
    if (!eng::jni::getStaticMethodInfo(info, kClassName, method, "()V")) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
    eng::jni::clearException(info.env, method);
    info.env->DeleteLocalRef(info.classID);
}

bool openUrlOverJni(const std::string& text) {
    JavaVM* vm = eng::jni::getJavaVM();
    if (!vm) return true;  // no activity in this process: nothing to hand over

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

void openTweetDialogOverJni(const std::string& message, const std::string& path) {
    JavaVM* vm = eng::jni::getJavaVM();
    if (!vm) return;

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

}  // namespace

bool present() { return eng::jni::getJavaVM() != nullptr; }
bool openURL(const std::string& url) { return openUrlOverJni(url); }
void openTweetDialog(const std::string& text, const std::string& imagePath) { openTweetDialogOverJni(text, imagePath); }
void advertisement(const char* method) { callAdvertisement(method); }

}  // namespace HostBridge::java_activity
