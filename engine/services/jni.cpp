// The JNI utility: the process's Java VM, the calling thread's environment for the span of a call (attached
// and detached again when the VM did not know the thread), cached global class references, static-method
// lookup that never leaves an exception pending, and strings through UTF-16. Links only the JNI headers:
// without a VM every lookup reports failure.
#include "engine/services/jni.h"

#include <atomic>
#include <map>
#include <mutex>

#include "engine/base/log.h"
#include "engine/base/utf8.h"

namespace eng::jni {
namespace {

constexpr const char* kTag = "jni";

std::atomic<JavaVM*> g_vm{nullptr};

std::mutex& classMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, jclass>& classCache() {
    static std::map<std::string, jclass> cache;
    return cache;
}

}  // namespace

void setJavaVM(JavaVM* vm) { g_vm.store(vm); }

JavaVM* getJavaVM() { return g_vm.load(); }

JNIEnv* getEnv() {
    JavaVM* vm = g_vm.load();
    JNIEnv* env = nullptr;
    if (!vm || vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return nullptr;
    return env;
}

ThreadEnv::ThreadEnv() : vm_(g_vm.load()) {
    if (!vm_) return;
    const jint rc = vm_->GetEnv(reinterpret_cast<void**>(&env_), JNI_VERSION_1_6);
    if (rc == JNI_OK) return;
    env_ = nullptr;
    if (rc != JNI_EDETACHED) {
        log::error(kTag, "GetEnv failed: " + std::to_string(rc));
        return;
    }
    if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&env_), nullptr) != JNI_OK) {
        env_ = nullptr;
        log::error(kTag, "cannot attach this thread to the Java VM");
        return;
    }
    attached_ = true;
}

ThreadEnv::~ThreadEnv() {
    if (attached_) vm_->DetachCurrentThread();
}

void cacheClass(JNIEnv* env, const std::string& className) {
    if (!env) return;
    jclass local = env->FindClass(className.c_str());
    if (!local) {
        clearException(env, "cacheClass");
        log::error(kTag, "class " + className + " not found");
        return;
    }
    jclass global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (!global) return;
    std::lock_guard lock(classMutex());
    jclass& slot = classCache()[className];
    if (slot) env->DeleteGlobalRef(slot);
    slot = global;
}

// The class comes back as a local reference in every case, so the caller frees it with DeleteLocalRef.
bool getStaticMethodInfo(StaticMethodInfo& info, const std::string& className, const std::string& methodName,
                         const std::string& signature) {
    info = {};
    JNIEnv* env = getEnv();
    if (!env) {
        // Expected when the engine runs without the Java host (tests, tools): said once, not at every call.
        static std::atomic<bool> told{false};
        if (!g_vm.load() && !told.exchange(true)) log::debug(kTag, "no Java VM: host calls are dropped");
        if (g_vm.load()) log::error(kTag, "no JNI environment on this thread for " + className + "." + methodName);
        return false;
    }
    jclass cls = nullptr;
    {
        std::lock_guard lock(classMutex());
        auto it = classCache().find(className);
        if (it != classCache().end()) cls = static_cast<jclass>(env->NewLocalRef(it->second));
    }
    if (!cls) {
        cls = env->FindClass(className.c_str());
        if (!cls) {
            clearException(env, "FindClass");
            log::error(kTag, "class " + className + " not found");
            return false;
        }
    }
    jmethodID method = env->GetStaticMethodID(cls, methodName.c_str(), signature.c_str());
    if (!method) {
        clearException(env, "GetStaticMethodID");
        log::error(kTag, "static method " + className + "." + methodName + signature + " not found");
        env->DeleteLocalRef(cls);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = method;
    return true;
}

jstring newStringUTF8(JNIEnv* env, const std::string& utf8) {
    if (!env) return nullptr;
    const std::u16string utf16 = utf8::toUtf16(utf8);
    static const jchar kEmpty = 0;
    const jchar* chars = utf16.empty() ? &kEmpty : reinterpret_cast<const jchar*>(utf16.data());
    jstring s = env->NewString(chars, static_cast<jsize>(utf16.size()));
    if (!s) clearException(env, "NewString");
    return s;
}

std::string getStringUTF8(JNIEnv* env, jstring s) {
    if (!env || !s) return {};
    std::u16string units(static_cast<size_t>(env->GetStringLength(s)), u'\0');
    env->GetStringRegion(s, 0, static_cast<jsize>(units.size()), reinterpret_cast<jchar*>(units.data()));
    return utf8::fromUtf16(units);
}

bool clearException(JNIEnv* env, const char* where) {
    if (!env || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    log::error(kTag, std::string("Java exception cleared in ") + (where ? where : "?"));
    return true;
}

}  // namespace eng::jni
