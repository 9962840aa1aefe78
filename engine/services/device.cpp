// The device language: an override, or the first locale variable set in the environment.
#include "engine/services/device.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

namespace eng::device {
namespace {

std::mutex& overrideMutex() {
    static std::mutex m;
    return m;
}
std::string& overrideCode() {
    static std::string code;
    return code;
}

// "ja_JP.UTF-8" → "ja", "zh-Hans" → "zh", "C" / "POSIX" / junk → "".
std::string codeOf(const std::string& locale) {
    std::string code;
    for (char ch : locale) {
        if (ch == '_' || ch == '-' || ch == '.' || ch == '@') break;
        if (!std::isalpha(static_cast<unsigned char>(ch))) return {};
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    if (code.size() < 2 || code.size() > 3) return {};  // "c", "posix" and the like name no language
    return code;
}

}  // namespace

std::string languageCode() {
    {
        std::lock_guard lock(overrideMutex());
        if (!overrideCode().empty()) return overrideCode();
    }
    // LANGUAGE is a colon-separated preference list; the others name one locale. The first one set decides.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string first(value);
        first = first.substr(0, first.find(':'));
        if (first.empty()) continue;
        std::string code = codeOf(first);
        return code.empty() ? "en" : code;
    }
    return "en";
}

void setLanguageOverride(const std::string& code) {
    std::lock_guard lock(overrideMutex());
    overrideCode() = code.empty() ? std::string() : codeOf(code);
    if (!code.empty() && overrideCode().empty()) overrideCode() = "en";
}

}  // namespace eng::device
