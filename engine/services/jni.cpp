// The JNI utility: the process's Java VM, per-thread environments (attached on demand, detached when the
// thread ends), cached global class references and static-method lookup that never leaves an exception
// pending. Links only the JNI headers: without a VM every lookup reports failure.
#include "engine/services/jni.h"

#include <atomic>
#include <map>
#include <mutex>

#include "engine/base/log.h"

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

// A thread this module attached is detached when it ends, so the VM does not keep a dead thread.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_attached;

// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD rather than failing the whole string.
std::u16string toUtf16(const std::string& utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        uint32_t cp = 0;
        size_t extra = 0;
        uint32_t min = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F, extra = 1, min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F, extra = 2, min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07, extra = 3, min = 0x10000;
        } else {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) break;
            cp = cp << 6 | (s[i + k] & 0x3F);
        }
        if (k <= extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(u'\uFFFD');
            i += k;  // skip the lead and the continuation bytes that did belong to it
            continue;
        }
        i += k;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

}  // namespace

void setJavaVM(JavaVM* vm) { g_vm.store(vm); }

JavaVM* getJavaVM() { return g_vm.load(); }

JNIEnv* getEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_OK) return env;
    if (rc != JNI_EDETACHED) {
        log::error(kTag, "GetEnv failed: " + std::to_string(rc));
        return nullptr;
    }
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        log::error(kTag, "cannot attach this thread to the Java VM");
        return nullptr;
    }
    t_attached.vm = vm;
    return env;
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
        if (g_vm.load()) log::error(kTag, "no JNI environment for " + className + "." + methodName);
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
    const std::u16string utf16 = toUtf16(utf8);
    static const jchar kEmpty = 0;
    const jchar* chars = utf16.empty() ? &kEmpty : reinterpret_cast<const jchar*>(utf16.data());
    jstring s = env->NewString(chars, static_cast<jsize>(utf16.size()));
    if (!s) clearException(env, "NewString");
    return s;
}

bool clearException(JNIEnv* env, const char* where) {
    if (!env || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    log::error(kTag, std::string("Java exception cleared in ") + (where ? where : "?"));
    return true;
}

}  // namespace eng::jni
