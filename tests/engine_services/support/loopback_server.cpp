// The loopback HTTP server: poll over the listening socket, a wake pipe and the open connections.
#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace svc_test {
namespace {

void sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;  // the client went away (e.g. it aborted an oversized body)
        sent += static_cast<size_t>(n);
    }
}

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}

}  // namespace

LoopbackServer::LoopbackServer(std::map<std::string, CannedReply> routes) : routes_(std::move(routes)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname() below reads back which one.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 16) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe(wakePipe_) != 0) {
        throw std::runtime_error("cannot start the loopback server");
    }
    port_ = ntohs(addr.sin_port);
    // Started last, since run() uses the listening socket and the wake pipe. The socket already
    // listens, so a client may connect as soon as the constructor returns.
    thread_ = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer() {
    // run() polls without a timeout, so only this byte is sure to wake it. The descriptors are
    // closed after the join, when the thread no longer uses them.
    const char stop = 'x';
    (void)!::write(wakePipe_[1], &stop, 1);
    thread_.join();
    ::close(listenFd_);
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::run() {
    struct Client {
        int fd;
        std::string request;
        bool answered = false;
    };
    std::vector<Client> clients;
    while (true) {
        // Rebuilt on each pass: slots 0 and 1 are fixed, and clients[i] sits in slot i + 2.
        std::vector<pollfd> fds{{wakePipe_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) break;
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept(listenFd_, nullptr, nullptr);
            if (fd >= 0) {
                ++connections_;
                // Appended after fds was built, so it has no slot in this pass and the older
                // indexes still match; the next poll covers it.
                clients.push_back({fd, {}});
            }
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            Client& c = clients[i - 2];
            char buf[4096];
            const ssize_t n = ::read(c.fd, buf, sizeof buf);
            // After answer() has shut down the sending side, the client's own close arrives here
            // as a read of 0, and the descriptor is released.
            if (n <= 0) {
                ::close(c.fd);
                // Only marked here: erasing inside the loop would shift the later clients away
                // from their slots.
                c.fd = -1;
                continue;
            }
            c.request.append(buf, static_cast<size_t>(n));
            // The headers may arrive over several reads, so the search covers all the text so far.
            // A request body is not waited for, and the flag keeps its later bytes from causing a
            // second answer.
            if (!c.answered && c.request.find("\r\n\r\n") != std::string::npos) {
                c.answered = true;
                answer(c.fd, c.request);
            }
        }
        std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
    }
    for (const Client& c : clients) ::close(c.fd);
}

// Answers one request; the connection is closed afterwards unless the route hangs.
void LoopbackServer::answer(int fd, const std::string& request) {
    // For "GET /a HTTP/1.1" start is 4 and the next space is at 6, which gives "/a". A query
    // string stays part of the path and must match the route's key.
    const size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    auto it = routes_.find(path);
    CannedReply reply = it != routes_.end() ? it->second : CannedReply::withStatus(404, "no such page");
    // The connection stays open until the client closes it or the server stops.
    if (reply.hang) return;
    if (!reply.location.empty()) reply.status = 302;

    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                       "\r\nConnection: close\r\nContent-Type: application/octet-stream\r\n";
    if (!reply.location.empty()) head += "Location: " + reply.location + "\r\n";
    if (reply.chunked) {
        sendAll(fd, head + "Transfer-Encoding: chunked\r\n\r\n");
        char size[32];
        // A body of 2500 bytes goes out as pieces of 1000, 1000 and 500, with the hex sizes 3e8,
        // 3e8 and 1f4. An empty body sends just the closing zero chunk.
        for (size_t at = 0; at < reply.body.size(); at += 1000) {
            const std::string piece = reply.body.substr(at, 1000);
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            sendAll(fd, size + piece + "\r\n");
        }
        sendAll(fd, "0\r\n\r\n");
    } else {
        sendAll(fd, head + "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n" + reply.body);
    }
    ::shutdown(fd, SHUT_WR);
}

}  // namespace svc_test
