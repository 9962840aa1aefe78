// Asynchronous HTTP GET client: transfers on worker threads, completions on the main thread.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct HttpResponse {
    bool succeeded = false;  // transfer completed and the status is 2xx
    long statusCode = 0;     // 0 when no whole reply arrived (none, one cut short, a redirect that failed)
    std::string error;       // why it failed, for logs
    std::vector<char> body;
    std::string tag;  // the request's tag
    std::string url;
    std::shared_ptr<void> prepared;  // what the request's prepare step made of the body, if anything
};

struct HttpRequest {
    std::string url;
    std::string tag;
    // Called on the main thread between frames, unless the owner has been destroyed by then.
    std::function<void(const HttpResponse&)> onComplete;
    // Run on a successful body, before the completion is handed to the main thread: slow work on the body
    // (decoding a picture) that must not hold a frame. On the desktop it runs on a thread of its own, never
    // the transfer thread, and a shutdown does not wait for it; in a page, between frames. It may touch only
    // the response.
    std::function<void(HttpResponse&)> prepare;
    // Lifetime guard: when set and expired at delivery time, the completion is dropped.
    std::weak_ptr<void> owner;
    bool hasOwner = false;
    long timeoutSeconds = 10;
    size_t maxBodyBytes = 8u << 20;  // bodies over 8 MiB are refused
};

class HttpClient {
public:
    static HttpClient* getInstance();
    // Refuses (completion with succeeded = false, delivered like any other) anything but http and https.
    void send(HttpRequest request);
    // Stops the workers; pending requests are abandoned (their completions are never called). A later send
    // starts them again.
    void shutdown();
    // Requests sent whose completion has not yet been handed to the main thread.
    size_t pendingRequests() const;

    // Told every URL given to send (refused ones too), on the calling thread.
    using Observer = std::function<void(const std::string& url)>;
    void setObserver(Observer observer) { observer_ = std::move(observer); }
    // When set, only URLs it accepts go out; the others are refused like a non-http URL (harnesses that
    // must not reach the network set it).
    using Gate = std::function<bool(const std::string& url)>;
    void setGate(Gate gate) { gate_ = std::move(gate); }

private:
    Observer observer_;
    Gate gate_;
};

}  // namespace eng
