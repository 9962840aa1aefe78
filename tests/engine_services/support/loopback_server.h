// A tiny HTTP/1.1 server on 127.0.0.1 (ephemeral port) for the HTTP client tests: one thread, canned
// replies by path, stopped by its destructor.
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace svc_test {

struct CannedReply {
    int status = 200;
    std::string body;
    bool chunked = false;  // no Content-Length: the body arrives in chunks
    bool hang = false;     // read the request, never answer
    std::string location;  // sends a 302 to this address when set

    static CannedReply ok(std::string body, bool chunked = false) {
        CannedReply r;
        r.body = std::move(body);
        r.chunked = chunked;
        return r;
    }
    static CannedReply withStatus(int status, std::string body) {
        CannedReply r = ok(std::move(body));
        r.status = status;
        return r;
    }
    static CannedReply hanging() {
        CannedReply r;
        r.hang = true;
        return r;
    }
    static CannedReply redirect(std::string location) {
        CannedReply r = withStatus(302, "");
        r.location = std::move(location);
        return r;
    }
};

class LoopbackServer {
public:
    explicit LoopbackServer(std::map<std::string, CannedReply> routes);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const;
    // Connections accepted so far (a refused request must not add one).
    int connections() const { return connections_.load(); }

private:
    void run();
    void answer(int fd, const std::string& request);

    std::map<std::string, CannedReply> routes_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::thread thread_;
};

}  // namespace svc_test
