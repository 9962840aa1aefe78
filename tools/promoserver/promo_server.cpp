// The reference promotion server: its replies, on the one-thread HTTP listener.
#include "promo_server.h"

#include "request_origin.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace promoserver {
namespace {

// Reads the server's values from a small text config and answers every request from them. The
// listener hands each request to answer, which settles preflights and refused methods first, then
// counts a known path, then takes a scripted reply if there is one and otherwise calls reply. The
// usual replies depend only on the config, the request and the port, so reply also works with no
// listener running. Scripts and counts are shared between callers and the listener's handler, so
// they are touched only under mutex_.
std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

// Values go straight into out as lines are read: a key that is absent keeps what out already held,
// a repeated key takes its last value, and after a false return the earlier lines' values remain.
// Blank and comment lines still count towards the line number in why.
bool parseConfig(const std::string& text, Config& out, std::string& why) {
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The cut at the first '#' comes before the split into key and value, so no value can hold
        // a '#'.
        const std::string content = trim(line.substr(0, line.find('#')));
        if (content.empty()) continue;
        // Only the first '=' splits, so a link may hold more of them: "banner_link = x?a=1" gives
        // the value "x?a=1".
        const size_t eq = content.find('=');
        if (eq == std::string::npos) {
            why = "line " + std::to_string(number) + ": want key = value";
            return false;
        }
        const std::string key = trim(content.substr(0, eq));
        const std::string value = trim(content.substr(eq + 1));
        if (key == "app_count") {
            // from_chars stops at the first character that does not fit, so the end must be
            // checked as well: "12x" parses as 12 with end at the 'x' and is refused.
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
        } else if (key == "public_base") {
            if (!isPublicBase(value)) {
                why = "line " + std::to_string(number) +
                      ": public_base wants an http:// or https:// address ending in /, not \"" + value + "\"";
                return false;
            }
            out.publicBase = value;
        } else if (key == "cache_seconds" || key == "head_seconds" || key == "max_connections_per_client") {
            int v = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), v);
            // Zero passes only for cache_seconds, where it turns caching off: outgoing then sends
            // no-store.
            if (error != std::errc() || end != value.data() + value.size() || v < 0 || v > 86400 ||
                (v == 0 && key != "cache_seconds")) {
                why = "line " + std::to_string(number) + ": " + key + " wants a whole number 1 … 86400, not \"" +
                      value + "\"";
                return false;
            }
            if (key == "cache_seconds") out.cacheSeconds = v;
            // One key sets both time limits, so they cannot be configured apart.
            if (key == "head_seconds") out.limits.headSeconds = out.limits.stalledSeconds = v;
            if (key == "max_connections_per_client") out.limits.maxConnectionsPerClient = v;
        } else {
            why = "line " + std::to_string(number) + ": unknown key \"" + key + "\"";
            return false;
        }
    }
    return true;
}

// picture_ is built from config_, not from the moved-from parameter, so config_ must stay declared
// before picture_ in the class.
Server::Server(Config config)
    : config_(std::move(config)), picture_(std::make_shared<const std::string>(config_.bannerPicture)) {}

// The listener's handler uses this object, so it is stopped before the scripts, counts and mutex
// are destroyed.
Server::~Server() { stop(); }

bool Server::start(int port) {
    http_ = std::make_unique<HttpListener>(config_.limits, [this](const Request& r) { return answer(r); });
    if (!http_->bind(port)) {
        // Dropping the listener leaves stop() with nothing to do after a failed start.
        http_.reset();
        return false;
    }
    // With port 0 the real port is known only after bind. It is stored before the listener starts
    // because replies build base() from it.
    port_ = http_->port();
    http_->start();
    return true;
}

void Server::stop() {
    if (http_) http_->stop();
}

// Before a successful start port_ is 0, so the base is of use only afterwards.
std::string Server::base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void Server::script(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    scripts_[path] = std::move(reply);
}

int Server::requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    // A find, not operator[], so asking about an unrequested path gives 0 and adds no entry.
    auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
}

// The reply is copied out under the lock, so the caller may move from it and the script serves
// later requests too. The copies share one heldUntil flag, so raising it releases them all.
bool Server::scripted(const std::string& path, Reply& reply) const {
    std::lock_guard lock(mutex_);
    auto it = scripts_.find(path);
    if (it == scripts_.end()) return false;
    reply = it->second;
    return true;
}

namespace {

// Every reply may be read by a page on any origin (they are public and no request carries credentials), so a
// game in a browser can use this server wherever the page is served from. A cache in front keeps a reply for
// its address alone unless Vary names more; errors are never kept.
Outgoing outgoing(int status, std::string body, const std::string& type, int cacheSeconds) {
    Outgoing o;
    o.status = status;
    o.headers = {{"Content-Type", type},
                 {"Cache-Control", status == 200 && cacheSeconds > 0 ? "public, max-age=" + std::to_string(cacheSeconds)
                                                                     : std::string("no-store")},
                 {"Vary", "Origin"},
                 {"Access-Control-Allow-Origin", "*"}};
    o.body = std::make_shared<const std::string>(std::move(body));
    return o;
}

// Replaces a header outgoing already set, so that no name is sent twice; names are compared
// exactly, case included.
void setHeader(Outgoing& o, const std::string& name, const std::string& value) {
    for (auto& h : o.headers)
        if (h.first == name) {
            h.second = value;
            return;
        }
    o.headers.emplace_back(name, value);
}

std::string queryValue(const std::map<std::string, std::string>& query, const std::string& name) {
    auto it = query.find(name);
    return it == query.end() ? std::string() : it->second;
}

}  // namespace

Outgoing Server::reply(const std::string& path, const std::map<std::string, std::string>& query,
                       const std::string& host) const {
    const int keep = config_.cacheSeconds;
    // The picture comes before the aid check because the address handed out for it carries no
    // query.
    if (path == "/banner.png") {
        if (config_.bannerPicture.empty()) return outgoing(404, "", "text/plain", keep);
        Outgoing o = outgoing(200, "", "image/png", keep);
        // The body points at the shared picture, so its bytes are not copied for each request.
        o.body = picture_;
        return o;
    }
    if (path != "/getNewRelease.php" && path != "/getTweetURL.php" && path != "/getBannerURL.php")
        return outgoing(404, "", "text/plain", keep);
    // The server answers only this app; anything else gets the protocol's "nothing to report".
    if (queryValue(query, "aid") != config_.appId) return outgoing(200, "error", "text/plain", keep);
    if (path == "/getNewRelease.php") return outgoing(200, std::to_string(config_.appCount), "text/plain", keep);
    if (path == "/getTweetURL.php")
        return outgoing(200, config_.iosLink + "|" + config_.androidLink, "text/plain", keep);
    if (config_.bannerPicture.empty() || config_.bannerLink.empty()) return outgoing(200, "error", "text/plain", keep);
    // The picture's address: on the public base when there is one; else as the client reached this machine
    // (a name for loopback, another port in front), which only such a client sees, so no cache keeps it.
    std::string from = config_.publicBase;
    bool fromHost = false;
    if (from.empty()) {
        // The client's port is kept: a host of "localhost:9000" puts port 9000 into the picture's
        // address, whatever port_ is.
        from = loopbackBaseFromHost(host);
        fromHost = !from.empty();
        if (!fromHost) from = base();
    }
    Outgoing o = outgoing(200, from + "banner.png|" + config_.bannerLink, "text/plain", keep);
    if (fromHost) {
        setHeader(o, "Cache-Control", "no-store");
        setHeader(o, "Vary", "Origin, Host");
    }
    return o;
}

Outgoing Server::answer(const Request& req) {
    if (req.method == "OPTIONS") {
        Outgoing o = outgoing(204, "", "text/plain", config_.cacheSeconds);  // a 204 is never kept: no-store
        std::erase_if(o.headers, [](const auto& h) { return h.first == "Content-Type"; });  // no body, no type
        setHeader(o, "Vary", "Origin, Access-Control-Request-Method, Access-Control-Request-Headers");
        o.headers.emplace_back("Access-Control-Allow-Methods", "GET, OPTIONS");
        const std::string names = requestedHeaderNames(req.header("access-control-request-headers"));
        // One malformed name empties the whole list, and the preflight then allows no extra
        // headers.
        if (!names.empty()) o.headers.emplace_back("Access-Control-Allow-Headers", names);
        o.headers.emplace_back("Access-Control-Max-Age", "600");
        return o;
    }
    if (req.method != "GET" && req.method != "HEAD") {
        Outgoing o = outgoing(405, "", "text/plain", 0);
        o.headers.emplace_back("Allow", "GET, HEAD, OPTIONS");
        return o;
    }
    const bool known = req.path == "/getNewRelease.php" || req.path == "/getTweetURL.php" ||
                       req.path == "/getBannerURL.php" || req.path == "/banner.png";
    // The count rises before the reply is made, so a test can see a held request has begun. The
    // block must end before scripted is called, which locks the same non-recursive mutex.
    if (known) {
        std::lock_guard lock(mutex_);
        ++counts_[req.path];
    }
    Reply scriptedReply;
    if (known && scripted(req.path, scriptedReply)) {
        // Zero cache seconds makes a scripted reply no-store, so a cache does not go on serving it
        // after the script changes.
        Outgoing o = outgoing(scriptedReply.status, std::move(scriptedReply.body), scriptedReply.contentType, 0);
        o.secondsPerChunk = scriptedReply.secondsPerChunk;
        o.dropAfter = scriptedReply.dropAfter;
        o.heldUntil = scriptedReply.heldUntil;
        return o;
    }
    return reply(req.path, req.query, req.header("host"));
}

}  // namespace promoserver
