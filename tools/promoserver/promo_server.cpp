// The reference promotion server on cpp-httplib.
#include "promo_server.h"

#include "request_origin.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <sstream>

namespace promoserver {
namespace {

// The "\r" matters for files with Windows line endings, since std::getline strips only the "\n".
// Blank input returns early, so e is always a valid position below.
std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

// Values go straight into out line by line: a key the text leaves out keeps what out already held,
// a repeated key takes its last value, and after a failure the lines before the bad one have been
// applied.
bool parseConfig(const std::string& text, Config& out, std::string& why) {
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Without a '#', find gives npos and substr keeps the whole line. A '#' starts a comment
        // wherever it stands, so no value can contain one.
        const std::string content = trim(line.substr(0, line.find('#')));
        if (content.empty()) continue;
        // Splits at the first '=' only, so a link ending in "?id=5" keeps its own '='.
        const size_t eq = content.find('=');
        if (eq == std::string::npos) {
            why = "line " + std::to_string(number) + ": want key = value";
            return false;
        }
        const std::string key = trim(content.substr(0, eq));
        const std::string value = trim(content.substr(eq + 1));
        if (key == "app_count") {
            // The end pointer must reach the end of the value: "12x" parses as 12 but stops at the
            // x and is refused, and an empty value fails with an error code.
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), out.appCount);
            if (error != std::errc() || end != value.data() + value.size()) {
                why = "line " + std::to_string(number) + ": app_count wants a whole number, not \"" + value + "\"";
                return false;
            }
        } else if (key == "banner_link") {
            out.bannerLink = value;
        } else if (key == "ios_link") {
            out.iosLink = value;
        } else if (key == "android_link") {
            out.androidLink = value;
        } else if (key == "app_id") {
            out.appId = value;
        } else {
            why = "line " + std::to_string(number) + ": unknown key \"" + key + "\"";
            return false;
        }
    }
    return true;
}

Server::Server(Config config) : config_(std::move(config)), http_(std::make_unique<httplib::Server>()) {}

// A std::thread destroyed while still joinable terminates the program, so the destructor joins
// through stop(), which does no harm when called a second time.
Server::~Server() { stop(); }

// Routes are registered before the port opens, so no request can arrive ahead of its handler.
// Binding runs on the caller's thread so that a failure can be returned; only the accept loop
// moves to thread_.
bool Server::start(int port) {
    route();
    if (port == 0) {
        port_ = http_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return false;
    } else {
        if (!http_->bind_to_port("127.0.0.1", port)) return false;
        port_ = port;
    }
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    return true;
}

void Server::stop() {
    // Set before the join: replies that are held or pausing poll this flag, and the listening
    // thread could otherwise wait on them.
    stopping_ = true;
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string Server::base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void Server::script(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    scripts_[path] = std::move(reply);
}

// Counts scripted and refused requests too, since the handlers count before deciding on a reply.
int Server::requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
}

// Copies the reply out under the lock, so a slow send never holds the mutex.
bool Server::scripted(const std::string& path, Reply& reply) const {
    std::lock_guard lock(mutex_);
    auto it = scripts_.find(path);
    if (it == scripts_.end()) return false;
    reply = it->second;
    return true;
}

void Server::route() {
    // A page on any origin may read every reply (they are public and no request carries credentials), so
    // a game in a browser can use this server wherever the page is served from.
    http_->set_default_headers({{"Access-Control-Allow-Origin", "*"}});
    http_->Options(".*", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, OPTIONS");
        const std::string names = requestedHeaderNames(req.get_header_value("Access-Control-Request-Headers"));
        if (!names.empty()) res.set_header("Access-Control-Allow-Headers", names);
        // Lets a browser reuse this preflight answer for up to ten minutes.
        res.set_header("Access-Control-Max-Age", "600");
    });
    // A scripted reply: slow pieces and a cut-off connection go through a content provider, whose false
    // return makes the server drop the connection mid-body.
    auto send = [this](const Reply& reply, httplib::Response& res) {
        res.status = reply.status;
        if (reply.secondsPerChunk <= 0 && reply.dropAfter == std::string::npos && !reply.heldUntil) {
            res.set_content(reply.body, reply.contentType);
            return;
        }
        // The provider runs after the handler has returned and its Reply is gone, so it shares
        // ownership of a copy of the body.
        auto body = std::make_shared<std::string>(reply.body);
        const double pause = reply.secondsPerChunk;
        const size_t dropAfter = reply.dropAfter;
        const std::shared_ptr<std::atomic<bool>> held = reply.heldUntil;
        res.set_content_provider(
            body->size(), reply.contentType,
            [this, body, pause, dropAfter, held](size_t offset, size_t length, httplib::DataSink& sink) {
                while (held && !*held && !stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                // The full body size was announced, so stopping here leaves the client with a
                // truncated reply. A dropAfter of 0 sends no body at all.
                if (offset >= dropAfter || stopping_) return false;
                // With a 40-byte body and dropAfter 20, the pieces are 16 and 4 bytes, and the
                // next call, at offset 20, drops the connection. With npos the last term never
                // limits the piece.
                const size_t piece = std::min({length, size_t{16}, dropAfter - offset});
                // The pause comes before each piece, the first included, and is slept in 5 ms
                // slices so that stop() is noticed quickly.
                const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(pause);
                while (!stopping_ && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                sink.write(body->data() + offset, piece);
                return !stopping_.load();
            });
    };
    // Counts the request and sends its scripted reply when there is one, else the usual one. `forApp`: the
    // request names the app it asks for (the picture's address does not).
    auto handle = [this, send](const std::string& path, auto usual, bool forApp = true) {
        return [this, send, path, usual, forApp](const httplib::Request& req, httplib::Response& res) {
            {
                // The block releases the mutex before scripted() locks it again; handlers may run
                // on several threads at once.
                std::lock_guard lock(mutex_);
                ++counts_[path];
            }
            Reply reply;
            // Looked up before the app check, so a scripted reply goes out whatever aid the
            // request carries.
            if (scripted(path, reply)) {
                send(reply, res);
                return;
            }
            // The server answers only this app; anything else gets the protocol's "nothing to report".
            if (forApp && req.get_param_value("aid") != config_.appId) {
                res.set_content("error", "text/plain");
                return;
            }
            usual(req, res);
        };
    };
    http_->Get("/getNewRelease.php",
               handle("/getNewRelease.php", [this](const httplib::Request&, httplib::Response& res) {
                   res.set_content(std::to_string(config_.appCount), "text/plain");
               }));
    http_->Get("/getTweetURL.php", handle("/getTweetURL.php", [this](const httplib::Request&, httplib::Response& res) {
                   res.set_content(config_.iosLink + "|" + config_.androidLink, "text/plain");
               }));
    http_->Get(
        "/getBannerURL.php", handle("/getBannerURL.php", [this](const httplib::Request& req, httplib::Response& res) {
            // Needs both the picture and its link; with either missing the client gets the same
            // "error" as a request for another app.
            if (config_.bannerPicture.empty() || config_.bannerLink.empty()) {
                res.set_content("error", "text/plain");
                return;
            }
            // The picture's address as the client reached this server (a name on the network, a
            // proxy in front), when its Host says so plainly; else the loopback address it listens on.
            std::string from = baseFromHost(req.get_header_value("Host"), req.get_header_value("X-Forwarded-Proto"));
            // base() ends in a slash, which is why the picture's name is appended without one.
            if (from.empty()) from = base();
            res.set_content(from + "banner.png|" + config_.bannerLink, "text/plain");
        }));
    http_->Get("/banner.png", handle(
                                  "/banner.png",
                                  [this](const httplib::Request&, httplib::Response& res) {
                                      if (config_.bannerPicture.empty()) {
                                          res.status = 404;
                                          return;
                                      }
                                      res.set_content(config_.bannerPicture, "image/png");
                                  },
                                  false));
}

}  // namespace promoserver
