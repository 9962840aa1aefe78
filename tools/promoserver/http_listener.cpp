// The one-thread HTTP server (see http_listener.h).
#include "http_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>

namespace promoserver {
namespace {

using Clock = std::chrono::steady_clock;

// Limits and pacing are given in fractional seconds; the cast cuts them to whole clock ticks, so
// 0.25 becomes 250 ms and deadlines stay plain time points.
Clock::duration seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Content Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            // A handler may pick a status not listed here, and begin() still needs some phrase for
            // its status line.
            return "Status";
    }
}

// A refusal the server makes itself, before any route sees the request.
Outgoing refusal(int status, bool close) {
    Outgoing o;
    o.status = status;
    o.close = close;
    // These let a script on a page of any origin read the refusal, and keep caches from storing it
    // and repeating it once the cause is gone.
    o.headers = {{"Content-Type", "text/plain"},
                 {"Cache-Control", "no-store"},
                 {"Vary", "Origin"},
                 {"Access-Control-Allow-Origin", "*"}};
    o.body = std::make_shared<const std::string>(reason(status));
    return o;
}

// The body's length as the head gives it: 0 without one, -1 when it cannot be read (several that differ,
// not a number).
long long contentLength(const Request& r) {
    long long length = 0;
    bool seen = false;
    for (const auto& [name, value] : r.headers) {
        if (name != "content-length") continue;
        long long v = -1;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), v);
        // The whole value must be one number: "12" passes, while an empty value, "12x", "5, 5",
        // "-1" or a number too big for long long gives -1. A repeated header must agree with the
        // first: "5" twice is 5, "5" then "6" is -1.
        if (error != std::errc() || end != value.data() + value.size() || v < 0 || (seen && v != length)) return -1;
        length = v;
        seen = true;
    }
    return length;
}

}  // namespace

// A connection alternates between taking one head out of `in` and writing one reply; `writing`
// tells which. Once `dead` is set it stays in connections_, untouched, until run() closes it at
// the end of the pass.
struct HttpListener::Connection {
    int fd = -1;
    std::string peer;
    std::string in;         // bytes read and not yet taken
    size_t bodyToSkip = 0;  // of a refused small body, dropped before the next request
    bool peerClosed = false, dead = false;
    // The reply being written.
    bool writing = false, blocked = false;
    std::string head;
    size_t headSent = 0, bodySent = 0;
    Outgoing reply;
    // Earliest moment for the next piece; it matters only when the reply has secondsPerChunk above
    // 0.
    Clock::time_point nextPiece;
    // While reading: when the request's head must be in. While writing: when a client that takes nothing is dropped.
    Clock::time_point deadline;
    // The mask last given to epoll, so that watch() can skip the system call when nothing changed.
    unsigned events = 0;
};

HttpListener::HttpListener(ListenLimits limits, Handler handler) : limits_(limits), handler_(std::move(handler)) {}

HttpListener::~HttpListener() {
    // The thread must be gone first: it still uses the connections and descriptors closed below.
    stop();
    for (auto& [fd, c] : connections_) ::close(fd);
    for (int fd : {listenFd_, epollFd_, wakeFd_})
        if (fd >= 0) ::close(fd);
}

// Must succeed before start(), because run() needs all three descriptors. A failure returns at
// once and leaves whatever was opened in the members, where the destructor closes it.
bool HttpListener::bind(int port) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return false;
    const int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, SOMAXCONN) != 0)
        return false;
    // With port 0 the kernel picks the port, so the real number has to be read back from the
    // socket.
    socklen_t length = sizeof addr;
    if (::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) return false;
    port_ = ntohs(addr.sin_port);
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epollFd_ < 0 || wakeFd_ < 0) return false;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listenFd_;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
    // Watched only so that stop() can cut a wait short. Nothing reads the counter: the loop ends
    // after that write, so it does not matter that the descriptor stays readable.
    ev.data.fd = wakeFd_;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
    return true;
}

void HttpListener::start() {
    thread_ = std::thread([this] { run(); });
}

// Sets the flag before the wake-up, so that the woken loop sees it. A second call finds nothing to
// join and returns. Call it from another thread than the listener's, which cannot join itself; the
// flag is never cleared, so a stopped listener does not serve again.
void HttpListener::stop() {
    stopping_ = true;
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
    if (thread_.joinable()) thread_.join();
}

void HttpListener::run() {
    epoll_event events[64];
    auto lastSweep = Clock::now();
    while (!stopping_) {
        // The timeout bounds how late a deadline is noticed on an idle server, about 100 ms. It
        // shrinks to 5 ms while a held or paced reply exists, since no socket event announces that
        // such a reply may go on.
        const int n = ::epoll_wait(epollFd_, events, 64, timedReplies_ ? 5 : 100);
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == listenFd_) {
                acceptAll();
            } else if (fd != wakeFd_) {
                auto it = connections_.find(fd);
                // An event may belong to a connection that was dropped earlier in this same batch;
                // it must not be worked on again.
                if (it != connections_.end() && !it->second->dead) onEvent(*it->second, events[i].events);
            }
        }
        // The sweep visits every connection, so under load it runs at most about once in 5 ms
        // instead of after each batch of events. A wait that timed out (n == 0) always sweeps.
        if (Clock::now() - lastSweep >= std::chrono::milliseconds(5) || n == 0) {
            sweep();
            lastSweep = Clock::now();
        }
        // Closed only here, so that no pointer to a connection outlives it within a pass.
        for (const int fd : dropped_) {
            ::close(fd);
            connections_.erase(fd);
        }
        dropped_.clear();
    }
}

// Takes every waiting client until accept4 fails, usually because none is left. The listening
// socket is level-triggered, so clients still queued after an early return wake the loop again.
void HttpListener::acceptAll() {
    while (true) {
        sockaddr_in addr{};
        socklen_t length = sizeof addr;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: stop listening until connections close, instead of waking for it in a loop.
                epoll_event ev{};
                ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, listenFd_, &ev);
                // sweep() turns listening on again; if descriptors are still short then, the next
                // accept fails and pauses it once more, so retries come at the pace of sweeps.
                acceptPaused_ = true;
            }
            return;
        }
        char text[INET_ADDRSTRLEN] = "";
        ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
        const std::string peer = text;
        if (open_ >= limits_.maxConnections || perClient_[peer] >= limits_.maxConnectionsPerClient) {
            // Looking up the count inserts a zero entry for a new address. It is removed, or
            // refused addresses would pile up in the map.
            if (perClient_[peer] == 0) perClient_.erase(peer);
            ::close(fd);
            continue;
        }
        // Small replies go out at once instead of waiting for the client's acknowledgement of the last one.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->peer = peer;
        c->deadline = Clock::now() + seconds(limits_.headSeconds);
        c->events = EPOLLIN;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
        ++perClient_[peer];
        ++open_;
        connections_[fd] = std::move(c);
    }
}

void HttpListener::onEvent(Connection& c, unsigned events) {
    // An error or hang-up with input still pending is not dropped yet: the bytes are read first,
    // and recv then reports the end or the error.
    if (events & (EPOLLERR | EPOLLHUP) && !(events & EPOLLIN)) {
        drop(c);
        return;
    }
    if (events & EPOLLOUT) c.blocked = false;
    // What a client may have sent ahead: one head and a small body, no more, until its replies are taken.
    const size_t cap = limits_.head.maxBytes + limits_.maxBodyBytes;
    char buffer[16 * 1024];
    // Reading stops at the cap even if the socket holds more; the rest waits in the kernel, which
    // in turn slows the sender. With the default limits the cap is 16384 + 1024 = 17408 bytes.
    while ((events & EPOLLIN) && !c.peerClosed && c.in.size() < cap) {
        const ssize_t n = ::recv(c.fd, buffer, std::min(sizeof buffer, cap - c.in.size()), 0);
        if (n > 0) {
            c.in.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            // The end of input is only noted here. Complete requests already in `in` are still
            // answered, and progress() drops the connection once it needs bytes that cannot come.
            c.peerClosed = true;
        } else if (errno == EINTR) {
            continue;
        } else {
            if (errno != EAGAIN && errno != EWOULDBLOCK) drop(c);
            break;
        }
    }
    if (!c.dead) progress(c);
}

// Moves a connection as far as it can go without waiting: finish the reply, skip a refused body,
// start the next request, and around again for pipelined ones. Each break means that the socket, a
// timer or a flag must move first, or that the connection is dead. Both onEvent() and sweep() call
// it.
void HttpListener::progress(Connection& c) {
    while (!c.dead) {
        if (c.writing) {
            if (!write(c)) break;
            c.writing = false;
            if (c.reply.close) {
                drop(c);
                break;
            }
            // Releases the shared body and clears the hold and pacing settings, so an idle
            // connection keeps nothing of its last reply.
            c.reply = Outgoing{};
            // The time for the next head starts now and is not extended by arriving bytes, so
            // neither a slow trickle nor an idle kept-alive connection lasts beyond headSeconds.
            c.deadline = Clock::now() + seconds(limits_.headSeconds);
        }
        if (c.bodyToSkip > 0) {
            // The body may arrive in parts: of 10 bytes with 4 buffered, 4 are erased and 6 stay
            // to be skipped on later reads. Parsing before the count is 0 would take body bytes
            // for a request line.
            const size_t n = std::min(c.bodyToSkip, c.in.size());
            c.in.erase(0, n);
            c.bodyToSkip -= n;
            if (c.bodyToSkip > 0) {
                if (c.peerClosed) drop(c);
                break;
            }
        }
        if (!startNextRequest(c)) break;
    }
    if (!c.dead) watch(c);
}

// Returns true when a reply has been begun, refusals included, and false when the head is
// incomplete. In the false case `in` is left whole, and the next call parses it from its start.
bool HttpListener::startNextRequest(Connection& c) {
    Request request;
    size_t consumed = 0;
    const HeadStatus status = parseHead(c.in, limits_.head, request, consumed);
    if (status == HeadStatus::Incomplete) {
        if (c.peerClosed) drop(c);
        return false;
    }
    if (status != HeadStatus::Done) {
        // After a malformed or oversized head there is no telling where the next request starts,
        // so the buffer is discarded and the reply closes the connection.
        c.in.clear();
        begin(c, refusal(status == HeadStatus::TooLarge ? 431 : 400, true));
        return true;
    }
    c.in.erase(0, consumed);
    const long long length = contentLength(request);
    // One Host for HTTP/1.1 (its own rule), at most one for 1.0; a body is never wanted: a small one is read
    // past, a large or endless one ends the connection unread.
    if (length < 0 || request.count("host") > 1 || (!request.http10 && request.count("host") == 0)) {
        begin(c, refusal(400, true));
    } else if (request.count("transfer-encoding") > 0 || length > static_cast<long long>(limits_.maxBodyBytes)) {
        begin(c, refusal(413, true));
    } else if (length > 0) {
        // The 413 is written first; progress() skips the body afterwards, and only if the
        // connection stays open.
        c.bodyToSkip = static_cast<size_t>(length);
        begin(c, refusal(413, !request.keepAlive()));
    } else {
        // Runs on the listener thread, so a slow handler holds up every other connection.
        Outgoing reply = handler_(request);
        if (!request.keepAlive()) reply.close = true;
        if (request.method == "HEAD") reply.headOnly = true;
        begin(c, std::move(reply));
    }
    return true;
}

// Turns a reply into the bytes of its head and resets the write state; sending is left to write().
// The length is that of the full body even for HEAD, while a 204 gets neither a length nor a body.
void HttpListener::begin(Connection& c, Outgoing reply) {
    const size_t length = reply.body ? reply.body->size() : 0;
    c.head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers) c.head += name + ": " + value + "\r\n";
    if (reply.status != 204) c.head += "Content-Length: " + std::to_string(length) + "\r\n";
    if (reply.close) c.head += "Connection: close\r\n";
    c.head += "\r\n";
    if (reply.status == 204) reply.headOnly = true;
    c.reply = std::move(reply);
    c.headSent = c.bodySent = 0;
    c.writing = true;
    const auto now = Clock::now();
    // The first piece waits too: with secondsPerChunk 1, a 40-byte body goes out as 16, 16 and 8
    // bytes after about 1, 2 and 3 seconds.
    c.nextPiece = now + seconds(c.reply.secondsPerChunk);
    c.deadline = now + seconds(limits_.stalledSeconds);
}

// Returns true once the whole reply is handed to the kernel. False means to try later or that the
// connection was dropped, so the caller has to check `dead`. headSent and bodySent let the next
// call resume after a partial send.
bool HttpListener::write(Connection& c) {
    const Outgoing& r = c.reply;
    const size_t total = r.headOnly || !r.body ? 0 : r.body->size();
    auto send = [&](const char* data, size_t size) -> ssize_t {
        // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE, which ends
        // the process by default.
        const ssize_t n = ::send(c.fd, data, size, MSG_NOSIGNAL);
        if (n >= 0) {
            // Any progress renews the deadline, so a slow client is kept as long as it takes some
            // bytes within each stalledSeconds.
            c.deadline = Clock::now() + seconds(limits_.stalledSeconds);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            c.blocked = true;
        } else if (errno != EINTR) {
            drop(c);
        }
        return n;
    };
    while (c.headSent < c.head.size()) {
        const ssize_t n = send(c.head.data() + c.headSent, c.head.size() - c.headSent);
        if (n < 0) return false;
        c.headSent += static_cast<size_t>(n);
    }
    while (c.bodySent < total) {
        // The head has already announced the full length, so the client sees a body cut short.
        // With 100 bytes and dropAfter 40, 40 go out and the next turn drops; a dropAfter of 100
        // or more never triggers.
        if (c.bodySent >= r.dropAfter) {
            drop(c);
            return false;
        }
        // The head is already out at this point; only the body waits for the flag.
        if (r.heldUntil && !*r.heldUntil) return false;
        size_t piece = std::min(total, r.dropAfter) - c.bodySent;
        if (r.secondsPerChunk > 0) {
            if (Clock::now() < c.nextPiece) return false;
            piece = std::min(piece, size_t{16});
        }
        const ssize_t n = send(r.body->data() + c.bodySent, piece);
        if (n < 0) return false;
        c.bodySent += static_cast<size_t>(n);
        if (r.secondsPerChunk > 0) c.nextPiece = Clock::now() + seconds(r.secondsPerChunk);
    }
    return true;
}

void HttpListener::watch(Connection& c) {
    // Must equal the cap in onEvent(). If this one were larger, a full buffer would leave EPOLLIN
    // on with nothing read, and the loop would spin.
    const size_t cap = limits_.head.maxBytes + limits_.maxBodyBytes;
    unsigned want = 0;
    // After the peer's end of input the socket stays readable for good, so EPOLLIN has to go then
    // as well.
    if (!c.peerClosed && c.in.size() < cap) want |= EPOLLIN;
    if (c.writing && c.blocked) want |= EPOLLOUT;
    if (want == c.events) return;
    epoll_event ev{};
    ev.events = want;
    ev.data.fd = c.fd;
    ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, c.fd, &ev);
    c.events = want;
}

// Only marks and unregisters; run() closes the descriptor and frees the object after the pass.
// Callers up the stack may thus still test c.dead, sweep() can go on iterating the map, and the
// descriptor's number cannot be given to a new client meanwhile.
void HttpListener::drop(Connection& c) {
    if (c.dead) return;
    c.dead = true;
    dropped_.push_back(c.fd);
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, c.fd, nullptr);
    // No longer counted from here: a client that closes and reconnects at once is not held to its old ones.
    if (--perClient_[c.peer] == 0) perClient_.erase(c.peer);
    --open_;
}

void HttpListener::sweep() {
    const auto now = Clock::now();
    bool timed = false;
    for (auto& [fd, cp] : connections_) {
        Connection& c = *cp;
        if (c.dead) continue;
        // A held reply stays on this sweep once released too: nothing else wakes it to send its body.
        const bool held = c.writing && c.reply.heldUntil && c.headSent == c.head.size();
        const bool paced = c.writing && c.reply.secondsPerChunk > 0;
        if (held || paced) {
            timed = true;
            if (!c.blocked) {
                progress(c);
                continue;  // a test holds this reply back or slows it on purpose
            }
            // Blocked: it waits for the client like any reply, and the stall deadline below applies.
        }
        if (!c.dead && now > c.deadline) drop(c);
    }
    // Recomputed from all live connections on each sweep, so the short timeout ends with the last
    // held or paced reply.
    timedReplies_ = timed;
    if (acceptPaused_ && open_ < limits_.maxConnections) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = listenFd_;
        ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, listenFd_, &ev);
        acceptPaused_ = false;
    }
}

}  // namespace promoserver
