// The bridge to Java: the process's Java VM (when there is one), the calling thread's JNI environment,
// and static-method lookup that reports failure and clears a pending Java exception.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <jni.h>

#include "engine/services/host_calls.h"

namespace eng::jni {

void setJavaVM(JavaVM* vm);
JavaVM* getJavaVM();
// The environment of the calling thread (attaching it when needed); null when there is no VM.
JNIEnv* getEnv();

// Caches a global reference to a class, looked up once on a thread that can see the app's classes
// (JNI_OnLoad); later lookups by the same slash-separated name use the cache.
void cacheClass(JNIEnv* env, const std::string& className);

struct StaticMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};
// False (with a log line, and any pending Java exception cleared) when the VM, class or method is missing.
bool getStaticMethodInfo(StaticMethodInfo& info, const std::string& className, const std::string& methodName,
                         const std::string& signature);

// Builds a Java string from UTF-8 through UTF-16, so characters outside the BMP arrive intact.
jstring newStringUTF8(JNIEnv* env, const std::string& utf8);
// Clears and logs a pending Java exception; true when there was one.
bool clearException(JNIEnv* env, const char* where);

// The host-call report, as the Java host's callers have always named it.
using host_calls::HostCallObserver;
using host_calls::reportHostCall;
using host_calls::setHostCallObserver;

}  // namespace eng::jni
