// Debug log in the Android log style ("D/tag: text" on stderr); every line is also kept for the headless dump.
#pragma once
#include <functional>
#include <string>

namespace eng::log {

enum class Priority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

// Writes one line. Never throws; safe to call from any thread (lines are serialised).
void write(Priority priority, const std::string& tag, const std::string& text);

void debug(const std::string& tag, const std::string& text);
void warn(const std::string& tag, const std::string& text);
void error(const std::string& tag, const std::string& text);

// An observer sees every line after it is written (the headless driver records them). One at a time.
using Observer = std::function<void(Priority, const std::string& tag, const std::string& text)>;
void setObserver(Observer observer);

// Tests and the headless driver may silence stderr; lines still reach the observer.
void setEchoToStderr(bool echo);
// Lines below this priority stay off stderr (the observer still sees them): a launcher keeps a player's
// terminal to warnings and errors unless asked for more. Every line by default.
void setEchoThreshold(Priority lowest);

}  // namespace eng::log
