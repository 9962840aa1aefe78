// The script driver: checks the whole script first, then runs it on a headless session, printing each dump
// as one JSON line.
#include "engine/platform/driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/base/quote.h"
#include "engine/core/touch.h"
#include "engine/platform/headless.h"
#include "engine/platform/internal.h"
#include "engine/platform/run_settings.h"
#include "engine/services/files.h"
#include "engine/services/http.h"

namespace eng::driver {
namespace {

using nlohmann::json;

// What the game adds by name through the add functions below. check() looks up commands and their
// argument checks before a script runs, Runner::run() calls the handlers, and the sections and
// hooks are read through the detail functions.
struct Registry {
    std::vector<std::pair<std::string, std::function<json()>>> sections;
    std::map<std::string, CommandHandler> commands;
    std::map<std::string, CommandHandler> checks;  // argument checks of game commands, with no effect
    std::vector<std::function<void()>> afterLaunch;
};

// Built on first use, so code that registers during static initialisation finds it ready. It lasts
// for the process: registrations carry over from one script to the next.
Registry& registry() {
    static Registry r;
    return r;
}

// Points into the Runner local to runScript(), so it must be cleared before that function returns.
// It lets seed() answer before a session exists.
const headless::Config* g_pending = nullptr;  // the configuration a script is building before launch

// The number counts from 1 and includes blank and comment lines, so error messages match the
// script as written.
struct Line {
    int number;
    std::string command;
    std::vector<std::string> args;
};

constexpr double kMaxAdvance = 24 * 3600.0;  // a typo like "advance 1e12" must not hang the run
constexpr double kMaxWait = 60.0;            // real seconds a script may wait for its HTTP replies
constexpr double kMaxCoordinate = 1e6;       // design units; far off screen, yet a float holds it exactly

// The whole word must be consumed: "12x" fails, and so does "+5", since from_chars takes no plus
// sign. When false is returned for a number outside lo to hi, v has still been written.
bool toInt(const std::string& s, long long lo, long long hi, long long& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && v >= lo && v <= hi;
}

// For an unsigned type from_chars takes no minus sign, so "-1" is refused instead of wrapping to a
// huge value.
bool toUnsigned(const std::string& s, unsigned long long& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

// from_chars also reads "inf" and "nan"; the isfinite test turns them away.
bool toFloat(const std::string& s, double& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(v);
}

// Words the check accepted, read the same way (the strto* family rejects some that from_chars takes).
double number(const std::string& s) {
    double v = 0;
    toFloat(s, v);
    return v;
}

// The limits are those of a 32-bit integer, so the cast loses nothing. A word that check() did not
// vet could come back as 0.
int whole(const std::string& s) {
    long long v = 0;
    toInt(s, INT32_MIN, INT32_MAX, v);
    return static_cast<int>(v);
}

// Tests the shape only, not whether the language exists: "zh-Hant" passes, "1a" does not. The
// casts are needed because the cctype functions are undefined for negative char values.
bool isLanguageCode(const std::string& s) {
    if (s.empty() || s.size() > 16 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    }
    return true;
}

// Where a command may stand relative to launch.
enum class Phase { Before, After, Any };

struct CommandShape {
    Phase phase;
    size_t args;
};

const std::map<std::string, CommandShape>& builtins() {
    // "launch" itself belongs to Before, which is what makes check() refuse a second one.
    static const std::map<std::string, CommandShape> m = {
        {"screen", {Phase::Before, 2}},    {"language", {Phase::Before, 1}}, {"datadir", {Phase::Before, 1}},
        {"set", {Phase::Before, 2}},       {"seed", {Phase::Before, 1}},     {"launch", {Phase::Before, 0}},
        {"advance", {Phase::After, 1}},    {"tap", {Phase::After, 2}},       {"multitap", {Phase::After, 4}},
        {"background", {Phase::After, 0}}, {"back", {Phase::After, 0}},      {"foreground", {Phase::After, 0}},
        {"capture", {Phase::After, 1}},    {"dump", {Phase::After, 0}},      {"wait", {Phase::After, 1}},
        {"key", {Phase::After, 1}},        {"quit", {Phase::Any, 0}},
    };
    return m;
}

// Replies come in real time while game time is virtual: hold game time until the transfers are done, then run a
// frame so their completions are delivered; again while those completions sent new requests. False when
// requests are still out at the deadline.
bool waitForReplies(headless::Session& session, double seconds) {
    using Clock = std::chrono::steady_clock;
    // Set once for all rounds, so completions that keep sending new requests cannot extend the
    // wait. The steady clock is unaffected by changes to the system time.
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    HttpClient* http = HttpClient::getInstance();
    do {
        while (http->pendingRequests() > 0) {
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Runs at least once, even when nothing was pending on entry, so a transfer that had
        // already finished still gets a frame to be delivered in.
        session.advanceFrames(1);
    } while (http->pendingRequests() > 0);
    return true;
}

// The arguments' own rules; empty when they are fine.
std::string checkArgs(const Line& l) {
    // Indexed below without a look at the size: check() must have compared the argument count
    // first.
    const auto& a = l.args;
    long long i = 0;
    unsigned long long u = 0;
    double f = 0;
    if (l.command == "screen") {
        if (!toInt(a[0], 16, 8192, i) || !toInt(a[1], 16, 8192, i))
            return "screen wants two whole numbers of pixels, 16 to 8192";
    } else if (l.command == "datadir") {
        if (std::string why = files::unusableDirReason(a[0]); !why.empty())
            return "datadir " + quoted(a[0]) + " " + why;
    } else if (l.command == "language") {
        if (!isLanguageCode(a[0])) return "language wants a code such as ja, en or zh";
    } else if (l.command == "set") {
        if (!toInt(a[1], INT32_MIN, INT32_MAX, i)) return "set wants a key and a 32-bit integer";
    } else if (l.command == "seed") {
        if (!toUnsigned(a[0], u)) return "seed wants a non-negative whole number";
    } else if (l.command == "advance") {
        if (!toFloat(a[0], f) || f < 0.0 || f > kMaxAdvance) return "advance wants seconds, 0 to 86400";
    } else if (l.command == "wait") {
        if (!toFloat(a[0], f) || f <= 0.0 || f > kMaxWait) return "wait wants seconds of real time, up to 60";
    } else if (l.command == "key") {
        if (!isKeyName(a[0]))
            return "key wants a key name: left, right, up, down, tab, backtab, enter, space, escape or a letter a to z";
    } else if (l.command == "tap" || l.command == "multitap") {
        for (const auto& v : a) {
            // The limit applies on both sides of zero: -1e6 passes, -1000001 does not.
            if (!toFloat(v, f) || std::abs(f) > kMaxCoordinate)
                return l.command + " wants design coordinates, not " + quoted(v);
        }
    }
    return {};
}

// The stream's text, up to the cap; false when it holds more (an endless device, a wrong file).
bool readBounded(std::istream& in, std::string& text) {
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxScriptBytes) return false;
    }
    return true;
}

const char* const kOverCap = "is over 16 MiB";

// Why a file of this kind is no script (a pipe is one: a script may come from another program); empty if it is.
std::string notAScript(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return st.st_size > static_cast<off_t>(kMaxScriptBytes) ? kOverCap : "";
    if (S_ISFIFO(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device, not a file";
    return "is not a file";
}

// The file's text (up to the cap and one byte more), or the reason it is not read.
std::string readScriptFile(const std::string& path, std::string& text) {
    struct stat st {};
    // Looked at before opening: opening a device may already do something.
    if (::stat(path.c_str(), &st) != 0) return "cannot be read";
    if (std::string why = notAScript(st); !why.empty()) return why;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "cannot be read";
    // Again on what was opened, which may not be what was looked at.
    std::string why = ::fstat(fd, &st) != 0 ? "cannot be read" : notAScript(st);
    char buffer[1 << 16];
    while (why.empty()) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = "cannot be read";
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > kMaxScriptBytes) why = kOverCap;
    }
    ::close(fd);
    return why;
}

// Splits into lines of words, dropping comments and blank lines.
std::vector<Line> readLines(std::istream& in) {
    std::vector<Line> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        // A # starts a comment wherever it stands, even inside a word: "tap 10 20#x" leaves "tap
        // 10 20".
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        Line l{number, {}, {}};
        // No word left means a blank line or one holding only a comment.
        if (!(words >> l.command)) continue;
        for (std::string w; words >> w;) l.args.push_back(w);
        lines.push_back(std::move(l));
    }
    return lines;
}

std::string check(const std::vector<Line>& lines, int& badLine) {
    bool launched = false;
    for (const Line& l : lines) {
        badLine = l.number;
        const auto b = builtins().find(l.command);
        const bool game = b == builtins().end() && registry().commands.count(l.command);
        const bool setting = b == builtins().end() && !game && run_settings::known(l.command);
        if (b == builtins().end() && !game && !setting) return "unknown command " + quoted(l.command);
        const Phase phase = game || setting ? Phase::Before : b->second.phase;
        if (phase == Phase::Before && launched) return quoted(l.command) + " must come before launch";
        if (phase == Phase::After && !launched) return quoted(l.command) + " needs launch first";
        if (setting) {
            if (l.args.size() != 1)
                return quoted(l.command) + " takes 1 argument(s), got " + std::to_string(l.args.size());
            if (std::string why = run_settings::check(l.command, l.args[0]); !why.empty()) return l.command + " " + why;
            continue;
        }
        if (!game && l.args.size() != b->second.args)
            return quoted(l.command) + " takes " + std::to_string(b->second.args) + " argument(s), got " +
                   std::to_string(l.args.size());
        if (!game) {
            if (std::string why = checkArgs(l); !why.empty()) return why;
        } else if (auto c = registry().checks.find(l.command); c != registry().checks.end()) {
            if (std::string why = c->second(l.args); !why.empty()) return why;
        }
        if (l.command == "launch") launched = true;
    }
    return {};
}

// An error may quote what a game command's own check was given: the whole line stays short and inert.
std::string safe(const std::string& why) { return printable(why, 400); }

// An indent of -1 keeps the dump on a single line, which the one-line-per-dump output relies on.
std::string dumpLine() {
    // Text from the game or a log line may hold broken UTF-8: replace it rather than fail.
    return dump().dump(-1, ' ', false, json::error_handler_t::replace);
}

// Carries the state from one script line to the next. Until launch, the lines only fill config and
// stored; launch builds the session from them, and later lines act on that session. It is null
// before launch, so run() relies on check() having enforced the order.
struct Runner {
    void (*initHook)();
    headless::Config config;
    std::vector<std::pair<std::string, int>> stored;
    std::unique_ptr<headless::Session> session;
    std::ostream& out;

    // Returns an error text, empty on success; `quit` is set when the script asks to stop.
    std::string run(const Line& l, bool& quit);
    std::string launch();
};

std::string Runner::launch() {
    // From here on the session's own configuration answers seed(), not the pending one.
    g_pending = nullptr;
    session = std::make_unique<headless::Session>(config);
    // Stored before the application launches, so its start-up code can already find the values.
    // They go in by script order, a repeated key's later value last.
    for (const auto& [key, value] : stored) session->setStored(key, value);
    return session->launch(initHook) ? std::string() : "launch failed: the application did not finish launching";
}

std::string Runner::run(const Line& l, bool& quit) {
    const auto& c = l.command;
    const auto& a = l.args;
    if (c == "screen") {
        config.screenWidth = whole(a[0]);
        config.screenHeight = whole(a[1]);
    } else if (c == "language") {
        config.language = a[0];
    } else if (c == "datadir") {
        config.dataDir = a[0];
    } else if (c == "set") {
        stored.emplace_back(a[0], whole(a[1]));
    } else if (c == "seed") {
        unsigned long long seed = 0;
        toUnsigned(a[0], seed);
        config.seed = seed;
    } else if (c == "launch") {
        return launch();
    } else if (c == "advance") {
        session->advance(number(a[0]));
    } else if (c == "tap") {
        session->tap({static_cast<float>(number(a[0])), static_cast<float>(number(a[1]))});
    } else if (c == "multitap") {
        session->multitap({static_cast<float>(number(a[0])), static_cast<float>(number(a[1]))},
                          {static_cast<float>(number(a[2])), static_cast<float>(number(a[3]))});
    } else if (c == "wait") {
        if (!waitForReplies(*session, number(a[0])))
            return "requests still unanswered after " + a[0] + " s of real time";
    } else if (c == "back") {
        session->back();
    } else if (c == "key") {
        session->key(a[0]);
    } else if (c == "background") {
        session->background();
    } else if (c == "foreground") {
        session->foreground();
    } else if (c == "capture") {
        if (!session->capture(a[0])) return "cannot write the capture " + quoted(a[0]);
    } else if (c == "dump") {
        out << dumpLine() << '\n';
        out.flush();
        // Inside the Java host, C's stdout is buffered apart from Java's: each dump must be out at once.
        std::fflush(stdout);
    } else if (c == "quit") {
        quit = true;
    } else if (run_settings::known(c) && !registry().commands.count(c)) {
        config.settings[c] = a[0];
    } else {
        return registry().commands.at(c)(a);
    }
    return {};
}

}  // namespace

namespace detail {
// Null unless a script is running and has not launched yet.
const headless::Config* pendingConfig() { return g_pending; }

void appendSections(json& dump) {
    for (const auto& [name, section] : registry().sections) {
        // An empty function or a null result leaves the section out of the dump, so a section can
        // drop out while it has nothing to show. Otherwise it replaces an entry of the same name
        // already in the dump.
        json v = section ? section() : json();
        if (!v.is_null()) dump[name] = std::move(v);
    }
}

void runAfterLaunchHooks() {
    // Over a copy: a hook may register another, which then waits for the next launch.
    const auto hooks = registry().afterLaunch;
    for (const auto& hook : hooks) hook();
}
}  // namespace detail

// Adding a name again replaces its function in place, so a game that registers on each start
// doesn't pile up duplicates.
void addDumpSection(const std::string& name, std::function<json()> section) {
    for (auto& entry : registry().sections) {
        if (entry.first == name) {
            entry.second = std::move(section);
            return;
        }
    }
    registry().sections.emplace_back(name, std::move(section));
}

void addPreLaunchCommand(const std::string& name, CommandHandler handler, CommandHandler check) {
    registry().commands[name] = std::move(handler);
    if (check) {
        registry().checks[name] = std::move(check);
    } else {
        // Without this, a command registered again without a check would still be judged by the
        // check of its earlier handler.
        registry().checks.erase(name);
    }
}

void addAfterLaunchHook(std::function<void()> hook) { registry().afterLaunch.push_back(std::move(hook)); }

// A live session takes precedence, then the script still being read up to its launch; with neither
// the seed is 0.
unsigned long long seed() {
    if (auto* s = headless::detail::current()) return s->config().seed;
    return g_pending ? g_pending->seed : 0;
}

bool sessionRunning() { return headless::detail::current() != nullptr; }

// An empty object, not null, when no session exists.
json dump() {
    if (auto* s = headless::detail::current()) return s->dump();
    return json::object();
}

namespace {

// Checks a whole script, then runs it line by line.
int runText(std::string text, std::ostream& out, std::ostream& err, void (*initHook)(), const headless::Config& base) {
    std::istringstream textIn(std::move(text));
    const std::vector<Line> lines = readLines(textIn);
    int bad = 0;
    if (std::string why = check(lines, bad); !why.empty()) {
        err << "script line " << bad << ": " << safe(why) << '\n';
        return 2;
    }
    Runner runner{initHook, base, {}, nullptr, out};
    g_pending = &runner.config;
    for (const Line& l : lines) {
        bool quit = false;
        if (std::string why = runner.run(l, quit); !why.empty()) {
            err << "script line " << l.number << ": " << safe(why) << '\n';
            g_pending = nullptr;
            return 1;
        }
        if (quit) break;
    }
    g_pending = nullptr;
    return 0;
}

}  // namespace

int runScript(std::istream& in, std::ostream& out, std::ostream& err, void (*initHook)(),
              const headless::Config& base) {
    std::string text;
    if (!readBounded(in, text)) {
        err << "the script " << kOverCap << '\n';
        return 2;
    }
    return runText(std::move(text), out, err, initHook, base);
}

// For scripts that need neither a launch hook nor a configuration other than the default.
int runScript(std::istream& in, std::ostream& out, std::ostream& err) {
    return runScript(in, out, err, nullptr, headless::Config{});
}

int runScriptFile(const std::string& path, std::ostream& out, std::ostream& err, void (*initHook)(),
                  const headless::Config& base) {
    if (path == "-") return runScript(std::cin, out, err, initHook, base);
    std::string text;
    if (std::string why = readScriptFile(path, text); !why.empty()) {
        err << "porcamo: the script " << quoted(path) << " " << why << '\n';
        return 2;
    }
    return runText(std::move(text), out, err, initHook, base);
}

}  // namespace eng::driver
