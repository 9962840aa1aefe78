// Debug log: Android-style lines on stderr, serialised across threads, mirrored to one observer.
#include "engine/base/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace eng::log {
namespace {

// Recursive so that an observer which itself logs does not deadlock the thread that called it.
std::recursive_mutex& lineMutex() {
    static std::recursive_mutex m;
    return m;
}

Observer& observerSlot() {
    static Observer o;
    return o;
}

std::atomic<bool> g_echo{true};
std::atomic<int> g_echoFrom{static_cast<int>(Priority::Verbose)};

char priorityLetter(Priority p) {
    switch (p) {
        case Priority::Verbose:
            return 'V';
        case Priority::Debug:
            return 'D';
        case Priority::Info:
            return 'I';
        case Priority::Warn:
            return 'W';
        case Priority::Error:
            return 'E';
    }
    return '?';
}

}  // namespace

void write(Priority priority, const std::string& tag, const std::string& text) {
    try {
        std::lock_guard<std::recursive_mutex> lock(lineMutex());
        if (g_echo.load(std::memory_order_relaxed) &&
            static_cast<int>(priority) >= g_echoFrom.load(std::memory_order_relaxed)) {
            std::string line;
            line.reserve(tag.size() + text.size() + 4);
            line += priorityLetter(priority);
            line += '/';
            line += tag;
            line += ": ";
            line += text;
            line += '\n';
            std::fputs(line.c_str(), stderr);
        }
        // A copy, so an observer that replaces itself is not destroyed while it runs.
        const Observer observer = observerSlot();
        if (observer) observer(priority, tag, text);
    } catch (...) {
        // A log call must never take the caller down (out of memory, a throwing observer).
    }
}

void debug(const std::string& tag, const std::string& text) { write(Priority::Debug, tag, text); }
void warn(const std::string& tag, const std::string& text) { write(Priority::Warn, tag, text); }
void error(const std::string& tag, const std::string& text) { write(Priority::Error, tag, text); }

void setObserver(Observer observer) {
    std::lock_guard<std::recursive_mutex> lock(lineMutex());
    observerSlot() = std::move(observer);
}

void setEchoToStderr(bool echo) { g_echo.store(echo, std::memory_order_relaxed); }

void setEchoThreshold(Priority lowest) { g_echoFrom.store(static_cast<int>(lowest), std::memory_order_relaxed); }

}  // namespace eng::log
