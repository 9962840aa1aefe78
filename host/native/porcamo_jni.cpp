// The native side of the Java host: keeps the Java VM, installs the activity as the game's host, runs the
// game's initialisation hook and the frame loop.
#include <jni.h>

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/runner.h"
#include "engine/services/jni.h"
#include "online/java_activity_host.h"
#include "shell/init_hook.h"

namespace {

constexpr const char* kHostClass = "org/gamehost/cpp/AppActivity";

// The ASCII characters of a string, in order: what survives Java's decoding of an argument in any locale.
std::string asciiOnly(const std::string& s) {
    std::string out;
    for (const char ch : s) {
        if (static_cast<unsigned char>(ch) < 0x80) out += ch;
    }
    return out;
}

// The process's own arguments as bytes. Java decodes its command line with the locale's character set, so
// under LANG=C every non-ASCII byte of a path is already U+FFFD in the String: the bytes the user gave,
// which the native start uses as they are, are the tail of the JVM's command line.
std::vector<std::string> commandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> out;
    for (std::string arg; std::getline(in, arg, '\0');) out.push_back(arg);
    return out;
}

std::vector<std::string> toStrings(JNIEnv* env, jobjectArray array) {
    std::vector<std::string> out;
    const jsize n = array ? env->GetArrayLength(array) : 0;
    for (jsize i = 0; i < n; ++i) {
        auto s = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        out.push_back(eng::jni::getStringUTF8(env, s));
        if (s) env->DeleteLocalRef(s);
    }
    // The raw bytes are used only when they are plainly the same arguments (launched as "java … class ARGS").
    const std::vector<std::string> raw = commandLine();
    if (raw.size() <= out.size()) return out;
    const auto tail = raw.end() - static_cast<std::ptrdiff_t>(out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        if (asciiOnly(tail[static_cast<std::ptrdiff_t>(i)]) != asciiOnly(out[i])) return out;
    }
    return {tail, raw.end()};
}

// Lifecycle events of the native loop travel up to the activity and come back down through nativeLifecycle.
void routeLifecycleThroughJava(bool toBackground) {
    eng::jni::ThreadEnv thread;
    eng::jni::StaticMethodInfo info;
    if (!thread.env() || !eng::jni::getStaticMethodInfo(info, kHostClass, "onLifecycle", "(Z)V")) {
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
    // The activity is the game's host for the whole process, as a launcher installs its own.
    static HostBridge::JavaActivityHost host;
    HostBridge::setHost(&host);
    // Before the hook logs its first line: the process's own arguments may ask for every line.
    eng::chooseLogEcho(commandLine());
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
