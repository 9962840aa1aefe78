// The native side of the Java host: keeps the Java VM, runs the game's initialisation hook and the frame loop.
#include <jni.h>

#include <string>
#include <vector>

#include "app/init_hook.h"
#include "engine/base/log.h"
#include "engine/platform/runner.h"
#include "engine/services/jni.h"

namespace {

constexpr const char* kHostClass = "org/gamehost/cpp/AppActivity";

std::vector<std::string> toStrings(JNIEnv* env, jobjectArray array) {
    std::vector<std::string> out;
    const jsize n = array ? env->GetArrayLength(array) : 0;
    for (jsize i = 0; i < n; ++i) {
        auto s = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        if (!s) continue;
        const char* chars = env->GetStringUTFChars(s, nullptr);
        if (chars) {
            out.emplace_back(chars);
            env->ReleaseStringUTFChars(s, chars);
        }
        env->DeleteLocalRef(s);
    }
    return out;
}

// Lifecycle events of the native loop travel up to the activity and come back down through nativeLifecycle.
void routeLifecycleThroughJava(bool toBackground) {
    eng::jni::StaticMethodInfo info;
    if (!eng::jni::getStaticMethodInfo(info, kHostClass, "onLifecycle", "(Z)V")) {
        // No host method: deliver directly rather than lose the event.
        toBackground ? eng::notifyEnterBackground() : eng::notifyEnterForeground();
        return;
    }
    info.env->CallStaticVoidMethod(info.classID, info.methodID, toBackground ? JNI_TRUE : JNI_FALSE);
    eng::jni::clearException(info.env, "onLifecycle");
    // The frame loop never returns to Java, so local references would pile up for the whole run.
    info.env->DeleteLocalRef(info.classID);
}

}  // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    eng::jni::setJavaVM(vm);
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK || !env) return JNI_ERR;
    // Cached here: a native thread's FindClass cannot see the app's classes on Android.
    eng::jni::cacheClass(env, kHostClass);
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL Java_org_gamehost_cpp_AppActivity_nativeInit(JNIEnv*, jclass) { porcamoInitHook(); }

extern "C" JNIEXPORT jint JNICALL Java_org_gamehost_cpp_AppActivity_nativeRun(JNIEnv* env, jclass, jobjectArray args) {
    eng::RunOptions options;
    if (!eng::parseRunOptions(toStrings(env, args), options)) return 2;
    eng::setLifecycleRouter(routeLifecycleThroughJava);
    // The hook already ran in nativeInit, as the activity calls it before handing over the thread.
    return eng::runApplication(options, nullptr);
}

extern "C" JNIEXPORT void JNICALL Java_org_gamehost_cpp_AppActivity_nativeLifecycle(JNIEnv*, jclass,
                                                                                    jboolean toBackground) {
    toBackground ? eng::notifyEnterBackground() : eng::notifyEnterForeground();
}
