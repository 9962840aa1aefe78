// The desktop host: every address goes to the opener as one argument of a spawned process (no shell reads
// it), and only after the address rule has passed it, whoever asked.
#include "host/desktop/desktop_host.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "engine/base/log.h"
#include "online/address_rule.h"

extern char** environ;

namespace porcamo::desktop {
namespace {

constexpr const char* kTag = "DesktopHost";
constexpr const char* kSharePage = "https://twitter.com/intent/tweet?text=";

void say(const std::string& text) { eng::log::write(eng::log::Priority::Info, kTag, text); }

}  // namespace

std::string sharePageAddress(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = kSharePage;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

DesktopHost::DesktopHost(std::string opener) : opener_(std::move(opener)) {}

DesktopHost::~DesktopHost() { reapFinished(); }

bool DesktopHost::openURL(const std::string& url) {
    open(url);
    return true;
}

void DesktopHost::openTweetDialog(const std::string& text, const std::string& imagePath) {
    if (!imagePath.empty()) say("share picture saved at " + imagePath);
    open(sharePageAddress(text));
}

void DesktopHost::advertisement(const std::string& method) { say(method + ": no advertising service on the desktop"); }

void DesktopHost::open(const std::string& address) {
    reapFinished();
    // The bridge already checked; checked again here because this is the last step before another program.
    if (!online::isOpenableAddress(address)) {
        eng::log::warn(kTag, "refused to open an address that is not a safe web or store link");
        return;
    }
    // The opener's own output is not ours to show; its errors are, on standard error.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = opener_;
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        eng::log::error(kTag, "cannot open " + address + ": " + opener_ + ": " + std::strerror(rc));
        return;
    }
    running_.push_back(pid);
}

// An opener normally hands the address to a browser and exits at once; it is reaped at the next request or
// when the host goes, so that none is left a zombie for long.
void DesktopHost::reapFinished() {
    for (auto it = running_.begin(); it != running_.end();) {
        int status = 0;
        const pid_t done = waitpid(*it, &status, WNOHANG);
        if (done == 0) {
            ++it;
            continue;
        }
        if (done == *it && WIFEXITED(status) && WEXITSTATUS(status) != 0)
            eng::log::warn(kTag, opener_ + " exited with status " + std::to_string(WEXITSTATUS(status)));
        it = running_.erase(it);
    }
}

}  // namespace porcamo::desktop
