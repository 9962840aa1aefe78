// Asynchronous HTTP GET on libcurl's multi interface: one worker thread drives every transfer at once, so a
// slow server holds up only its own request; completions go to the main thread through the director.
#include "engine/services/http.h"

#include <curl/curl.h>

#include <atomic>
#include <cassert>
#include <cctype>
#include <map>
#include <mutex>
#include <thread>

#include "engine/base/log.h"
#include "engine/core/director.h"

namespace eng {
namespace {

constexpr const char* kTag = "http";
constexpr long kDefaultTimeoutSeconds = 10;

struct Transfer {
    HttpRequest request;
    CURL* easy = nullptr;
    std::vector<char> body;
    bool overCap = false;
    uint64_t generation = 0;  // of the worker when the request was sent
    char errorText[CURL_ERROR_SIZE] = {};
};

// The cap is enforced here as well as by CURLOPT_MAXFILESIZE, since a chunked reply announces no length.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (n > t->request.maxBodyBytes - t->body.size()) {
        t->overCap = true;
        return 0;  // aborts the transfer
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

std::string lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Only absolute http and https URLs with a host go out; anything else is refused before any network use.
bool isHttpUrl(const std::string& url, std::string& why) {
    if (url.find('\0') != std::string::npos) {
        why = "URL contains a NUL byte";
        return false;
    }
    CURLU* parsed = curl_url();
    if (!parsed) {
        why = "out of memory";
        return false;
    }
    bool ok = false;
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        why = "not an absolute URL";
    } else if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme ||
               (lower(scheme) != "http" && lower(scheme) != "https")) {
        why = "only http and https are allowed";
    } else if (curl_url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK || !host || !*host) {
        why = "URL has no host";
    } else {
        ok = true;
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(parsed);
    return ok;
}

// Hands a finished request to the main thread. The generation tells whether shutdown abandoned it since.
void deliver(HttpRequest&& request, HttpResponse&& response, uint64_t generation, const std::atomic<uint64_t>& current);

class Worker {
public:
    ~Worker() { stop(); }

    void submit(std::unique_ptr<Transfer> transfer) {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) start();
        transfer->generation = generation_.load();
        incoming_.push_back(std::move(transfer));
        ++pending_;
        curl_multi_wakeup(multi_);
    }

    void stop() {
        std::unique_lock lock(mutex_);
        ++generation_;  // completions already queued on the main thread are dropped too
        if (!thread_.joinable()) return;
        stopping_ = true;
        curl_multi_wakeup(multi_);
        std::thread thread = std::move(thread_);
        lock.unlock();
        thread.join();
        lock.lock();
        for (auto& [easy, transfer] : active_) {
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
        }
        active_.clear();
        incoming_.clear();
        curl_multi_cleanup(multi_);
        multi_ = nullptr;
        pending_ = 0;
    }

    size_t pending() const { return pending_.load(); }
    uint64_t generation() const { return generation_.load(); }
    const std::atomic<uint64_t>& generationRef() const { return generation_; }

private:
    void start() {
        multi_ = curl_multi_init();
        stopping_ = false;
        thread_ = std::thread([this] { run(); });
    }

    void run() {
        while (true) {
            std::vector<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                fresh.swap(incoming_);
            }
            for (auto& t : fresh) begin(std::move(t));
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
            }
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    void begin(std::unique_ptr<Transfer> t) {
        t->easy = curl_easy_init();
        if (!t->easy) {
            HttpResponse failed;
            failed.error = "cannot start a transfer";
            handOver(std::move(*t), std::move(failed));
            return;
        }
        const long timeout = t->request.timeoutSeconds;
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");  // no file:// behind a redirect
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, timeout);
        curl_easy_setopt(e, CURLOPT_TIMEOUT, timeout);
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->request.maxBodyBytes));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "porcamo");
        if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
            curl_easy_cleanup(e);
            t->easy = nullptr;
            HttpResponse failed;
            failed.error = "cannot start a transfer";
            handOver(std::move(*t), std::move(failed));
            return;
        }
        active_[e] = std::move(t);
    }

    void finish(CURL* easy, CURLcode result) {
        auto it = active_.find(easy);
        if (it == active_.end()) return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        active_.erase(it);
        curl_multi_remove_handle(multi_, easy);

        HttpResponse r;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.statusCode);
        if (t->overCap || result == CURLE_FILESIZE_EXCEEDED) {
            r.error = "body over " + std::to_string(t->request.maxBodyBytes) + " bytes";
        } else if (result != CURLE_OK) {
            r.error = t->errorText[0] ? t->errorText : curl_easy_strerror(result);
        } else if (r.statusCode < 200 || r.statusCode > 299) {
            r.error = "HTTP status " + std::to_string(r.statusCode);
            r.body = std::move(t->body);
        } else {
            r.succeeded = true;
            r.body = std::move(t->body);
        }
        curl_easy_cleanup(easy);
        if (r.succeeded && t->request.prepare) t->request.prepare(r);
        handOver(std::move(*t), std::move(r));
    }

    void handOver(Transfer&& t, HttpResponse&& r) {
        deliver(std::move(t.request), std::move(r), t.generation, generation_);
        --pending_;
    }

    std::mutex mutex_;
    std::thread thread_;
    CURLM* multi_ = nullptr;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Transfer>> incoming_;
    std::map<CURL*, std::unique_ptr<Transfer>> active_;  // touched only by the worker thread (and stop)
    std::atomic<size_t> pending_{0};
    std::atomic<uint64_t> generation_{1};
};

Worker& worker() {
    static Worker w;
    return w;
}

void deliver(HttpRequest&& request, HttpResponse&& response, uint64_t generation,
             const std::atomic<uint64_t>& current) {
    response.tag = request.tag;
    response.url = request.url;
    Director::getInstance()->runOnMainThread([onComplete = std::move(request.onComplete),
                                              owner = std::move(request.owner), hasOwner = request.hasOwner,
                                              response = std::move(response), generation, &current]() {
        if (generation != current.load()) return;  // abandoned by shutdown
        if (!response.succeeded) log::warn(kTag, "GET " + response.url + " failed: " + response.error);
        std::shared_ptr<void> alive;
        if (hasOwner) {
            alive = owner.lock();  // held for the call, so the owner cannot vanish while it runs
            if (!alive) return;
        }
        if (onComplete) onComplete(response);
    });
}

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpClient* HttpClient::getInstance() {
    static HttpClient instance;
    return &instance;
}

void HttpClient::send(HttpRequest request) {
    initCurlOnce();
    if (observer_) observer_(request.url);
    assert(request.timeoutSeconds > 0 && "HttpRequest::timeoutSeconds must be positive (0 would mean no limit)");
    if (request.timeoutSeconds <= 0) request.timeoutSeconds = kDefaultTimeoutSeconds;

    std::string why;
    const bool gated = gate_ && !gate_(request.url);
    if (gated) why = "not let through";
    if (gated || !isHttpUrl(request.url, why)) {
        HttpResponse refused;
        refused.error = "refused: " + why;
        Worker& w = worker();
        deliver(std::move(request), std::move(refused), w.generation(), w.generationRef());
        return;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    worker().submit(std::move(transfer));
}

void HttpClient::shutdown() { worker().stop(); }

size_t HttpClient::pendingRequests() const { return worker().pending(); }

}  // namespace eng
