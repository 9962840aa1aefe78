// A small HTTP/1.1 server on one thread: non-blocking sockets under epoll, every buffer bounded, every wait
// with a deadline, so that what clients send (slow heads, huge heads, bodies, floods of connections,
// pipelined requests) costs a fixed amount and never holds up anyone else.
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "http_request.h"

namespace promoserver {

struct ListenLimits {
    HeadLimits head;
    double headSeconds = 10;            // a request's line and headers arrive in this long, or the connection closes
    double stalledSeconds = 10;         // a reply the client does not take for this long closes the connection
    size_t maxBodyBytes = 1024;         // a refused body up to this is skipped; a longer one closes the connection
    int maxConnections = 900;           // in all (below the usual 1024 open files)
    int maxConnectionsPerClient = 256;  // from one address
};

struct Outgoing {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Length and Connection
    std::shared_ptr<const std::string> body;                   // shared: the same picture goes to many clients
    bool headOnly = false;                                     // a HEAD: the length is sent, not the body
    bool close = false;                                        // the connection closes after this reply
    // For playing a broken server: the body goes out 16 bytes at a time this far apart, is cut off after
    // `dropAfter` bytes, or waits until the flag is raised.
    double secondsPerChunk = 0;
    size_t dropAfter = std::string::npos;
    std::shared_ptr<std::atomic<bool>> heldUntil;
};

class HttpListener {
public:
    using Handler = std::function<Outgoing(const Request&)>;
    HttpListener(ListenLimits limits, Handler handler);
    ~HttpListener();  // stops
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // Binds 127.0.0.1:port (0: any free port); false when it cannot.
    bool bind(int port);
    int port() const { return port_; }
    // Serves on a thread of its own until stop().
    void start();
    void stop();

private:
    struct Connection;
    void run();
    void acceptAll();
    void onEvent(Connection& c, unsigned events);
    void progress(Connection& c);
    bool startNextRequest(Connection& c);
    void begin(Connection& c, Outgoing reply);
    bool write(Connection& c);
    void watch(Connection& c);
    void drop(Connection& c);
    void sweep();

    ListenLimits limits_;
    Handler handler_;
    int listenFd_ = -1, epollFd_ = -1, wakeFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::unordered_map<int, std::unique_ptr<Connection>> connections_;  // by file descriptor
    std::vector<int> dropped_;                        // connections dropped in this pass, closed at its end
    std::unordered_map<std::string, int> perClient_;  // open connections by address
    int open_ = 0;                                    // in all, those being closed left out
    bool acceptPaused_ = false;
    bool timedReplies_ = false;  // a reply waits for its flag or its next piece: look again soon
    std::thread thread_;
};

}  // namespace promoserver
