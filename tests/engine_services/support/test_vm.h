// The one Java VM a test process may hold, and Java strings read back for checks.
#pragma once
#include <jni.h>

#include <string>
#include <vector>

namespace svc_test {

// Creates the process's Java VM on the first call: "-Xrs" (the VM leaves the process's signals alone), then
// `options`. Later calls return that VM and ignore their options. Null when no VM can be created.
JavaVM* processJavaVm(const std::vector<std::string>& options = {});

// The UTF-16 code units of a Java string.
std::u16string javaText(JNIEnv* env, jstring s);

}  // namespace svc_test
