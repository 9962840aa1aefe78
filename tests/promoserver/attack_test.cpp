// The server's own program under each attack a host on the internet sees, on loopback and bounded in count
// and time: during each one an honest request is answered at once, and the process's peak memory stays under
// 64 MB. Each attack runs against a fresh process, measured from outside.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "raw_http.h"

namespace {

// The memory bound is the normal build's: under AddressSanitizer every freed reply waits in its quarantine
// (256 MB), so the peak says nothing of what the server keeps.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kPeakLimitMb = 1e9;
#else
constexpr double kPeakLimitMb = 64;
#endif

using Clock = std::chrono::steady_clock;
constexpr double kHeadSeconds = 2;  // the config's deadline for a request's head, short to keep the test short
constexpr int kPerClient = 32;

// The server's program on a port of its own, stopped (and waited for) when this goes.
class ServerProcess {
public:
    ServerProcess() {
        std::string pattern = (std::filesystem::temp_directory_path() / "promo-attack-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data()) ? pattern : std::filesystem::temp_directory_path().string();
        std::ofstream(dir_ + "/promo.conf") << "app_count = 3\nbanner_link = https://velkora.example/\n"
                                            << "head_seconds = " << kHeadSeconds << "\n"
                                            << "max_connections_per_client = " << kPerClient << "\n";
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            const std::string conf = dir_ + "/promo.conf";
            ::execl(PROMO_SERVER_BIN, PROMO_SERVER_BIN, "--config", conf.c_str(), "--banner", PROMO_BANNER_PNG,
                    "--port", "0", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string text;
        pollfd p{out[0], POLLIN, 0};
        while (text.find('\n') == std::string::npos && ::poll(&p, 1, 5000) > 0) {
            char buffer[256];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        ::close(out[0]);
        const size_t at = text.find("127.0.0.1:");
        if (at != std::string::npos) port_ = std::atoi(text.c_str() + at + 10);
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        std::remove((dir_ + "/promo.conf").c_str());
        ::rmdir(dir_.c_str());
    }
    int port() const { return port_; }
    // The process's peak resident memory so far, in MB.
    double peakMb() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
        return -1;
    }

private:
    std::string dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// Clients that go on attacking on threads of their own until told to stop.
struct Attack {
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    ~Attack() {
        stop = true;
        for (auto& t : threads) t.join();
    }
};

// Sends `head`, then `more()` again and again until the server stops taking it (or the attack ends); the bytes
// taken, and whether the server answered `status` before hanging up.
struct Flood {
    size_t sent = 0;
    std::string answer;
};
void flood(int port, const Attack& attack, const std::string& head, const std::string& more, Flood& result) {
    const int fd = promotest::connectTo(port, "127.0.0.2", 1);
    if (fd < 0) return;
    bool open = promotest::sendAll(fd, head);
    while (open && !attack.stop && result.sent < (size_t{400} << 20)) {
        open = promotest::sendAll(fd, more);
        if (open) result.sent += more.size();
    }
    result.answer = promotest::readUntilClosed(fd, 1);
    ::close(fd);
}

struct Case {
    const char* name;
    // Starts the attack on `attack`'s threads, or on sockets it keeps; checks what the attackers saw when the
    // attack is over (after the honest request).
    std::function<std::function<void()>(int port, Attack& attack)> start;
};

const std::string kRequest = "GET /getNewRelease.php?osid=1&aid=25 HTTP/1.1\r\nHost: promo.example\r\n";

TEST(ServerUnderAttack, AnswersAnHonestRequestAndStaysSmall) {
    const std::vector<Case> cases = {
        {"four GETs with a 300 MiB body each",
         [](int port, Attack& attack) {
             auto floods = std::make_shared<std::vector<Flood>>(4);
             for (Flood& f : *floods)
                 attack.threads.emplace_back(flood, port, std::cref(attack),
                                             kRequest + "Content-Length: 314572800\r\n\r\n", std::string(1 << 20, 'b'),
                                             std::ref(f));
             return std::function<void()>([floods] {
                 for (const Flood& f : *floods) {
                     EXPECT_LT(f.sent, size_t{32} << 20) << "the body was read, not refused";
                     EXPECT_EQ(f.answer.rfind("HTTP/1.1 413 ", 0), 0u) << f.answer.substr(0, 40);
                 }
             });
         }},
        {"four heads of 200,000 headers",
         [](int port, Attack& attack) {
             auto floods = std::make_shared<std::vector<Flood>>(4);
             std::string headers;
             for (int i = 0; i < 1000; ++i)
                 headers += "X-Header-" + std::to_string(i) + ": " + std::string(90, 'h') + "\r\n";
             for (Flood& f : *floods)
                 attack.threads.emplace_back(flood, port, std::cref(attack), kRequest, headers, std::ref(f));
             return std::function<void()>([floods] {
                 for (const Flood& f : *floods) {
                     EXPECT_LT(f.sent, size_t{21} << 20) << "200,000 headers were taken";
                     EXPECT_EQ(f.answer.rfind("HTTP/1.1 431 ", 0), 0u) << f.answer.substr(0, 40);
                 }
             });
         }},
        {"twenty heads sent one line a second",
         [](int port, Attack& attack) {
             auto closedAfter = std::make_shared<std::vector<double>>(20, -1);
             attack.threads.emplace_back([port, &attack, closedAfter] {
                 std::vector<int> fds;
                 for (int i = 0; i < 20; ++i) fds.push_back(promotest::connectTo(port, "127.0.0.2"));
                 const auto start = Clock::now();
                 // A header line to each a second; whether the server closed it looked at ten times as often.
                 for (int tick = 0; !attack.stop && tick < 100; ++tick) {
                     const double now = std::chrono::duration<double>(Clock::now() - start).count();
                     for (size_t i = 0; i < fds.size(); ++i) {
                         if ((*closedAfter)[i] >= 0) continue;
                         char byte;
                         if (::recv(fds[i], &byte, 1, MSG_DONTWAIT) == 0) {
                             (*closedAfter)[i] = now;
                             continue;
                         }
                         const int line = tick / 10;
                         if (tick % 10 == 0 &&
                             !promotest::sendAll(fds[i],
                                                 line == 0 ? kRequest : "X-Slow-" + std::to_string(line) + ": 1\r\n"))
                             (*closedAfter)[i] = now;
                     }
                     std::this_thread::sleep_for(std::chrono::milliseconds(100));
                 }
                 for (int fd : fds) ::close(fd);
             });
             return std::function<void()>([closedAfter] {
                 for (const double s : *closedAfter) {
                     EXPECT_GE(s, kHeadSeconds - 0.5) << "closed before its deadline";
                     EXPECT_LE(s, kHeadSeconds + 1) << "kept past the deadline for a head (-1: never closed)";
                 }
             });
         }},
        {"ranges that would make a 7.9 KB request a 96.6 MB reply",
         [](int port, Attack& attack) {
             std::string ranges = "Range: bytes=0-0";
             for (int i = 0; i < 2600; ++i) ranges += ",0-";
             auto received = std::make_shared<std::atomic<size_t>>(0);
             auto pictures = std::make_shared<std::atomic<size_t>>(0);
             for (int t = 0; t < 4; ++t)
                 attack.threads.emplace_back([port, &attack, ranges, received, pictures] {
                     for (int i = 0; i < 20 && !attack.stop; ++i) {
                         const int fd = promotest::connectTo(port, "127.0.0.2");
                         promotest::sendAll(fd, "GET /banner.png HTTP/1.1\r\nHost: promo.example\r\n" + ranges +
                                                    "\r\nConnection: close\r\n\r\n");
                         const std::string reply = promotest::readUntilClosed(fd, 2);
                         ::close(fd);
                         *received += reply.size();
                         *pictures += promotest::parseReplies(reply).size();
                     }
                 });
             return std::function<void()>([received, pictures] {
                 ASSERT_GT(*pictures, 0u);
                 EXPECT_LT(*received / *pictures, size_t{1} << 20) << "bytes a reply";
             });
         }},
        {"one client opening ten times its share of connections",
         [](int port, Attack& attack) {
             auto kept = std::make_shared<int>(0);
             attack.threads.emplace_back([port, &attack, kept] {
                 std::vector<int> fds;
                 for (int i = 0; i < kPerClient * 10; ++i) fds.push_back(promotest::connectTo(port, "127.0.0.2"));
                 // Those over the share are closed as they are taken from the queue: counted once that is done.
                 for (int tries = 0; tries < 60 && (tries == 0 || *kept > kPerClient); ++tries) {
                     std::this_thread::sleep_for(std::chrono::milliseconds(50));
                     *kept = 0;
                     for (int fd : fds) {
                         char byte;
                         if (fd >= 0 && ::recv(fd, &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN) ++*kept;
                     }
                 }
                 while (!attack.stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                 for (int fd : fds) ::close(fd);
             });
             return std::function<void()>(
                 [kept] { EXPECT_EQ(*kept, kPerClient) << "connections the server kept open for the one client"; });
         }},
        {"pipelined requests for the picture, never read",
         [](int port, Attack& attack) {
             auto floods = std::make_shared<std::vector<Flood>>(8);
             std::string requests;
             for (int i = 0; i < 1000; ++i) requests += "GET /banner.png HTTP/1.1\r\nHost: promo.example\r\n\r\n";
             for (Flood& f : *floods)
                 attack.threads.emplace_back(flood, port, std::cref(attack), "", requests, std::ref(f));
             return std::function<void()>([floods] {
                 for (const Flood& f : *floods) EXPECT_LT(f.sent, size_t{32} << 20) << "requests taken unread";
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerProcess server;
        ASSERT_GT(server.port(), 0) << "the server did not start";
        std::function<void()> afterwards;
        {
            Attack attack;
            afterwards = c.start(server.port(), attack);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the attack under way
            const auto asked = Clock::now();
            const promotest::Reply honest = promotest::honestGet(server.port(), "/getNewRelease.php?osid=1&aid=25");
            EXPECT_EQ(honest.status, 200);
            EXPECT_EQ(honest.body, "3");
            EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1)) << "the honest request waited";
            if (std::string(c.name).find("one line a second") != std::string::npos)
                std::this_thread::sleep_for(std::chrono::duration<double>(kHeadSeconds + 2));
            EXPECT_LT(server.peakMb(), kPeakLimitMb) << "peak resident memory, MB";
        }
        afterwards();
        EXPECT_LT(server.peakMb(), kPeakLimitMb) << "peak resident memory, MB";
        EXPECT_EQ(promotest::honestGet(server.port(), "/getNewRelease.php?osid=1&aid=25").status, 200) << "after";
    }
}

}  // namespace
