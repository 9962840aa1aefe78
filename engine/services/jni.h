// The bridge to Java: the process's Java VM (when there is one), the calling thread's JNI environment for the
// span of a call, and static-method lookup that reports failure and clears a pending Java exception.
#pragma once
#include <string>

#include <jni.h>

namespace eng::jni {

void setJavaVM(JavaVM* vm);
JavaVM* getJavaVM();
// The environment of a thread the VM already knows (the one that created it, or that Java called in on);
// null for any other thread, or when there is no VM.
JNIEnv* getEnv();

// The calling thread's environment while this lives. A thread the VM does not know is attached for that span
// and detached at its end, so a passing native thread leaves nothing behind; a known thread stays attached.
// env() is null when there is no VM or the thread cannot be attached.
class ThreadEnv {
public:
    ThreadEnv();
    ~ThreadEnv();
    ThreadEnv(const ThreadEnv&) = delete;
    ThreadEnv& operator=(const ThreadEnv&) = delete;

    JNIEnv* env() const { return env_; }

private:
    JavaVM* vm_ = nullptr;
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};

// Caches a global reference to a class, looked up once on a thread that can see the app's classes
// (JNI_OnLoad); later lookups by the same slash-separated name use the cache.
void cacheClass(JNIEnv* env, const std::string& className);

struct StaticMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};
// On a thread the VM knows (a ThreadEnv makes any thread one). False (with a log line, and any pending Java
// exception cleared) when the VM, the thread's environment, the class or the method is missing.
bool getStaticMethodInfo(StaticMethodInfo& info, const std::string& className, const std::string& methodName,
                         const std::string& signature);

// Builds a Java string from UTF-8 through UTF-16, so characters outside the BMP arrive intact.
jstring newStringUTF8(JNIEnv* env, const std::string& utf8);
// A Java string as UTF-8; an unpaired surrogate becomes U+FFFD. GetStringUTFChars would give modified UTF-8
// (an emoji as two 3-byte surrogates), which no file system call takes for the same name.
std::string getStringUTF8(JNIEnv* env, jstring s);
// Clears and logs a pending Java exception; true when there was one.
bool clearException(JNIEnv* env, const char* where);

}  // namespace eng::jni
