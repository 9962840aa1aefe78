// The reference promotion server: answers the game's three requests and serves the banner picture, on a
// loopback port, to the game or to a page on any origin (CORS). Its values come from a small config file; tests may
// also script any path's reply (slow, cut off, oversized, wrong) to play a broken or hostile server.
// It is meant to stand behind a proxy or a CDN, or to have its replies exported as static files (README).
#pragma once
#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "http_listener.h"

namespace promoserver {

struct Config {
    int appCount = 1;        // apps the maker has published
    std::string bannerLink;  // opened when the banner is touched
    std::string iosLink = "NON";
    std::string androidLink = "NON";
    std::string appId = "25";   // replies go only to requests that name this app
    std::string bannerPicture;  // the picture's bytes, served as /banner.png
    // Where clients reach this server ("https://promo.example/"): the banner picture's address is built on it.
    // Empty: the address the client used when that names this machine (localhost, 127.x.x.x, [::1]), else
    // the loopback address the server listens on.
    std::string publicBase;
    int cacheSeconds = 300;  // how long a cache in front may keep a reply
    ListenLimits limits;
};

// Reads "key = value" lines ('#' starts a comment): app_count, banner_link, ios_link, android_link, app_id,
// public_base, cache_seconds, head_seconds, max_connections_per_client.
// False with the reason for an unknown key, a bad value or a line without '='.
bool parseConfig(const std::string& text, Config& out, std::string& why);

// One path's reply in place of the usual one.
struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    double secondsPerChunk = 0;            // > 0: the body goes out in small pieces this far apart
    size_t dropAfter = std::string::npos;  // close the connection after this many body bytes
    // Set: the body waits until the flag is raised (or the server stops), so a test decides when a reply
    // arrives instead of guessing how long its steps take on a loaded machine.
    std::shared_ptr<std::atomic<bool>> heldUntil = nullptr;
};

class Server {
public:
    explicit Server(Config config);
    ~Server();  // stops the server
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on 127.0.0.1 (port 0: any free port); false when it cannot bind.
    bool start(int port = 0);
    void stop();
    int port() const { return port_; }
    // "http://127.0.0.1:PORT/", the base the game is given.
    std::string base() const;

    // Scripts the reply of a path ("/getBannerURL.php"); later requests of that path get it.
    void script(const std::string& path, Reply reply);
    // Requests answered (or begun) so far for a path.
    int requests(const std::string& path) const;

    // The usual reply to a GET of `path` with this query ("/getBannerURL.php", aid=25), as the server would
    // send it to a client that reached it at `host` (no Host header when empty).
    Outgoing reply(const std::string& path, const std::map<std::string, std::string>& query,
                   const std::string& host) const;

private:
    Outgoing answer(const Request& request);
    bool scripted(const std::string& path, Reply& reply) const;

    Config config_;
    std::shared_ptr<const std::string> picture_;
    std::unique_ptr<HttpListener> http_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Reply> scripts_;
    std::map<std::string, int> counts_;
};

}  // namespace promoserver
