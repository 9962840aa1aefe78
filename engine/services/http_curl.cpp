// The desktop's transfers, on libcurl's multi interface: one worker thread drives every transfer at once, so
// a slow server holds up only its own request; a reply's prepare step runs on a thread of its own
// (http_prepare), so a slow step holds up no transfer.
#include "engine/services/http_backend.h"

#include <curl/curl.h>

#include <atomic>
#include <cassert>
#include <cctype>
#include <map>
#include <mutex>
#include <thread>

#include "engine/base/log.h"
#include "engine/services/http_prepare.h"

namespace eng {
namespace {

// One request on its way through the worker. libcurl keeps raw pointers to this object and its
// errorText, so it lives behind a unique_ptr and must not move in memory or die before its easy
// handle is cleaned up.
struct Transfer {
    HttpRequest request;
    CURL* easy = nullptr;
    std::vector<char> body;
    // Lets finish tell an abort by onBody from any other write error.
    bool overCap = false;
    uint64_t generation = 0;  // of the client when the request was sent
    char errorText[CURL_ERROR_SIZE] = {};
};

// The cap is enforced here as well as by CURLOPT_MAXFILESIZE, since a chunked reply announces no length.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // The stored body never exceeds the cap, so the subtraction cannot wrap, whereas adding the
    // sizes might. With a cap of 10 and 8 bytes stored, a chunk of 3 is refused because 3 > 2.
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
    // c_str() below would end at the NUL, and only the part before it would be checked.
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
    // Without flags libcurl does not guess a scheme, so "host/x" fails here.
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        why = "not an absolute URL";
    } else if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme ||
               (lower(scheme) != "http" && lower(scheme) != "https")) {
        why = "only http and https are allowed";
    } else if (lower(url).rfind(lower(scheme) + "://", 0) != 0) {
        why = "not an absolute URL";  // libcurl takes "http:/host" for "http://host"; the page's fetch does not
    } else if (curl_url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK || !host || !*host) {
        why = "URL has no host";
    } else {
        ok = true;
    }
    // Every branch comes through here; curl_free accepts the null left by a part that was not
    // fetched.
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(parsed);
    return ok;
}

class Worker {
public:
    ~Worker() { stop(); }

    void submit(std::unique_ptr<Transfer> transfer) {
        std::lock_guard lock(mutex_);
        // The thread starts with the first request, and again with the first one after a stop.
        if (!thread_.joinable()) start();
        incoming_.push_back(std::move(transfer));
        // Counted while the lock still keeps the worker from taking the transfer, so the decrement
        // in handOver cannot come first.
        ++pending_;
        curl_multi_wakeup(multi_);
    }

    void stop() {
        std::unique_lock lock(mutex_);
        if (!thread_.joinable()) return;
        stopping_ = true;
        curl_multi_wakeup(multi_);
        // Moved out so the join can happen without the lock: run needs mutex_ to see stopping_,
        // and joining with it held would deadlock.
        std::thread thread = std::move(thread_);
        lock.unlock();
        thread.join();
        lock.lock();
        // Each easy handle leaves the multi handle and is cleaned up before its Transfer is freed,
        // and the multi handle goes last.
        for (auto& [easy, transfer] : active_) {
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
        }
        active_.clear();
        incoming_.clear();
        curl_multi_cleanup(multi_);
        multi_ = nullptr;
        // Abandoned transfers never reach handOver, so the count is reset here.
        pending_ = 0;
    }

    size_t pending() const { return pending_.load(); }

private:
    // Called by submit with mutex_ held.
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
                // Taking the whole queue at once keeps the lock short; begin then runs without it.
                fresh.swap(incoming_);
            }
            for (auto& t : fresh) begin(std::move(t));
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                // finish gets copies of the handle and result, because removing the handle from
                // multi_ invalidates msg.
                if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
            }
            // Sleeps until there is socket activity, a wakeup or at most 1000 ms. A wakeup sent
            // before the poll begins still ends it, so a submit made since the swap is not left
            // waiting.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    // Ends with the transfer either in active_ or handed over as failed, so no request is lost
    // without a completion.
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
        // Keeps libcurl from using signals for time-outs, which do not suit a process with several
        // threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, timeout);
        // Covers the whole transfer, with connecting and redirects included.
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
        // Only the pointer moves, so the addresses given to libcurl above stay valid.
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
            // No whole reply: the status of one on the way (a redirect, a reply cut short) is not the answer,
            // and the page's fetch never shows it either.
            r.statusCode = 0;
            r.error = t->errorText[0] ? t->errorText : curl_easy_strerror(result);
        } else if (r.statusCode < 200 || r.statusCode > 299) {
            r.error = "HTTP status " + std::to_string(r.statusCode);
            r.body = std::move(t->body);
        } else {
            r.succeeded = true;
            r.body = std::move(t->body);
        }
        curl_easy_cleanup(easy);
        if (r.succeeded && t->request.prepare) {
            // Off this thread: a slow step would hold up every other transfer, and quitting, which joins it.
            http_prepare::submit(std::move(t->request), std::move(r), t->generation);
            --pending_;
            return;
        }
        handOver(std::move(*t), std::move(r));
    }

    void handOver(Transfer&& t, HttpResponse&& r) {
        // Delivered before the decrement, so pending() does not reach zero while a response has
        // yet to be handed on.
        http_backend::deliver(std::move(t.request), std::move(r), t.generation);
        --pending_;
    }

    std::mutex mutex_;
    std::thread thread_;
    CURLM* multi_ = nullptr;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Transfer>> incoming_;
    std::map<CURL*, std::unique_ptr<Transfer>> active_;  // touched only by the worker thread (and stop)
    std::atomic<size_t> pending_{0};
};

Worker& worker() {
    static Worker w;
    return w;
}

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

bool http_backend::checkUrl(const std::string& url, std::string& why) {
    // HttpClient::send checks each URL before it calls start, so libcurl's global setup is done
    // before the first handle is made.
    initCurlOnce();
    return isHttpUrl(url, why);
}

void http_backend::start(HttpRequest request, uint64_t generation) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->generation = generation;
    worker().submit(std::move(transfer));
}

void http_backend::stop() {
    worker().stop();
    http_prepare::abandon();
}

size_t http_backend::pending() { return worker().pending() + http_prepare::pending(); }

}  // namespace eng
