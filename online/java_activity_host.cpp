// The Java host activity over JNI. The two requests with text find the class and method themselves and log
// each step (the lines an Android developer reads in the debug log); the advertisements ask the JNI utility.
#include "online/java_activity_host.h"

#include <string>

#include "engine/base/log.h"
#include "engine/services/jni.h"

namespace HostBridge {
namespace {

constexpr const char* kTag = "JavaActivityHost";
constexpr const char* kClassName = "org/gamehost/cpp/AppActivity";

void say(const std::string& text) { eng::log::debug(kTag, text); }

void sayMethodMissing(const char* method) {
    say(std::string("failed:Method could not be found... ClassName[") + kClassName + "] Method[" + method + "]");
}

// A missing class or method leaves no Java error pending: the caller logs the failure line, makes no call.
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

}  // namespace

bool JavaActivityHost::openURL(const std::string& url) {
    say("openURL開始");
    eng::jni::ThreadEnv thread;
    JNIEnv* env = thread.env();
    if (!env) return false;
    say("Javaクラスを探す");
    jclass cls = findHostClass(env);
    say("メソッドを探す");
    jmethodID method = findHostMethod(env, cls, "onOpenURL", "(Ljava/lang/String;)V");
    jstring jurl = eng::jni::newStringUTF8(env, url);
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

void JavaActivityHost::openTweetDialog(const std::string& text, const std::string& imagePath) {
    eng::jni::ThreadEnv thread;
    JNIEnv* env = thread.env();
    if (!env) return;
    jclass cls = findHostClass(env);
    jmethodID method = findHostMethod(env, cls, "onOpenTweetDialog", "(Ljava/lang/String;Ljava/lang/String;)V");
    jstring jtext = eng::jni::newStringUTF8(env, text);
    jstring jpath = eng::jni::newStringUTF8(env, imagePath);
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

void JavaActivityHost::advertisement(const std::string& method) {
    eng::jni::ThreadEnv thread;
    eng::jni::StaticMethodInfo info;
    if (!thread.env() || !eng::jni::getStaticMethodInfo(info, kClassName, method, "()V")) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
    eng::jni::clearException(info.env, method.c_str());
    info.env->DeleteLocalRef(info.classID);
}

}  // namespace HostBridge
