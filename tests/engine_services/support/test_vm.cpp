// Creating the test process's Java VM and reading its strings.
#include "support/test_vm.h"

namespace svc_test {

JavaVM* processJavaVm(const std::vector<std::string>& options) {
    // The static runs this once, even with several threads calling; a failed creation is kept too,
    // so later calls return null without another try.
    static JavaVM* vm = [&options] {
        std::vector<std::string> texts{"-Xrs"};
        texts.insert(texts.end(), options.begin(), options.end());
        std::vector<JavaVMOption> vmOptions(texts.size());
        // texts is complete by now: adding to it later could move the strings these pointers refer
        // to.
        for (size_t i = 0; i < texts.size(); ++i) vmOptions[i].optionString = texts[i].data();
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_6;
        args.nOptions = static_cast<jint>(vmOptions.size());
        args.options = vmOptions.data();
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK)
            return static_cast<JavaVM*>(nullptr);
        return created;
    }();
    return vm;
}

std::u16string javaText(JNIEnv* env, jstring s) {
    // Counts UTF-16 units, so a character outside the basic plane counts as two.
    const jsize n = env->GetStringLength(s);
    std::u16string out(static_cast<size_t>(n), u'\0');
    env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(out.data()));
    return out;
}

}  // namespace svc_test
