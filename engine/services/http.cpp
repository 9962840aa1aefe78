// Asynchronous HTTP GET: what every platform's transfers share. Refusals are delivered like any other end,
// and every completion runs on the frame thread, between frames, only while its owner lives.
#include "engine/services/http.h"

#include <atomic>
#include <cassert>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/services/http_backend.h"

namespace eng {
namespace {

constexpr const char* kTag = "http";
constexpr long kDefaultTimeoutSeconds = 10;

// Bumped by shutdown: completions of earlier requests, even those already queued, are dropped.
std::atomic<uint64_t> g_generation{1};

}  // namespace

void http_backend::deliver(HttpRequest&& request, HttpResponse&& response, uint64_t generation) {
    response.tag = request.tag;
    response.url = request.url;
    Director::getInstance()->runOnMainThread([onComplete = std::move(request.onComplete),
                                              owner = std::move(request.owner), hasOwner = request.hasOwner,
                                              response = std::move(response), generation]() {
        if (generation != g_generation.load()) return;  // abandoned by shutdown
        if (!response.succeeded) log::warn(kTag, "GET " + response.url + " failed: " + response.error);
        std::shared_ptr<void> alive;
        if (hasOwner) {
            alive = owner.lock();  // held for the call, so the owner cannot vanish while it runs
            if (!alive) return;
        }
        if (onComplete) onComplete(response);
    });
}

HttpClient* HttpClient::getInstance() {
    static HttpClient instance;
    return &instance;
}

void HttpClient::send(HttpRequest request) {
    if (observer_) observer_(request.url);
    assert(request.timeoutSeconds > 0 && "HttpRequest::timeoutSeconds must be positive (0 would mean no limit)");
    if (request.timeoutSeconds <= 0) request.timeoutSeconds = kDefaultTimeoutSeconds;

    std::string why;
    const bool gated = gate_ && !gate_(request.url);
    if (gated) why = "not let through";
    if (gated || !http_backend::checkUrl(request.url, why)) {
        HttpResponse refused;
        refused.error = "refused: " + why;
        http_backend::deliver(std::move(request), std::move(refused), g_generation.load());
        return;
    }
    http_backend::start(std::move(request), g_generation.load());
}

void HttpClient::shutdown() {
    ++g_generation;
    http_backend::stop();
}

size_t HttpClient::pendingRequests() const { return http_backend::pending(); }

}  // namespace eng
