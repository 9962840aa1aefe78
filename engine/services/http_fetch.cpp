// The browser's transfers, through emscripten's fetch (the page's XMLHttpRequest): no threads; each ends in a
// callback on the page's one thread, which hands it to the frame like the desktop's worker does. The page's
// origin rules apply on top (another origin must send CORS headers).
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cctype>
#include <cstring>
#include <map>

#include "engine/services/http_backend.h"

namespace eng {
namespace {

struct Transfer {
    HttpRequest request;
    uint64_t generation = 0;
    emscripten_fetch_t* fetch = nullptr;
    double startedMs = 0;  // the page's clock when it went out
};

// Emscripten's close frees the fetch but leaves its XMLHttpRequest running, whose later events would write into
// the freed fetch and keep downloading what was refused. Stopped first, with its handlers cleared, the request
// ends for good and its connection with it.
EM_JS(void, abortRequest, (unsigned id), {
    var xhr = Fetch.xhrs[id - 1];
    if (!xhr) return;
    xhr.onload = xhr.onerror = xhr.ontimeout = xhr.onprogress = xhr.onreadystatechange = null;
    xhr.abort();
});

// What the page's XMLHttpRequest would take: one it cannot parse (a port out of range) makes emscripten's fetch
// throw out of the call that starts it, ending the page's code.
EM_JS(int, browserTakesUrl, (const char* url), {
    try {
        var parsed = new URL(UTF8ToString(url));
        return (parsed.protocol == "http:" || parsed.protocol == "https:") && parsed.hostname != "" ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

// Only once the transfer has left active(): close reports an unfinished fetch as an error, which must find
// nothing to deliver.
void closeFetch(emscripten_fetch_t* fetch) {
    abortRequest(fetch->id);
    emscripten_fetch_close(fetch);
}

// By fetch id; a transfer that is no longer here (abandoned, or already ended) is ignored when its callback
// comes late.
std::map<unsigned, Transfer>& active() {
    static std::map<unsigned, Transfer> m;
    return m;
}

void end(emscripten_fetch_t* fetch, HttpResponse&& r) {
    auto it = active().find(fetch->id);
    if (it == active().end()) return;
    Transfer t = std::move(it->second);
    active().erase(it);
    closeFetch(fetch);
    if (r.succeeded && t.request.prepare) t.request.prepare(r);
    http_backend::deliver(std::move(t.request), std::move(r), t.generation);
}

size_t capOf(emscripten_fetch_t* fetch) {
    auto it = active().find(fetch->id);
    return it == active().end() ? 0 : it->second.request.maxBodyBytes;
}

HttpResponse overCap(emscripten_fetch_t* fetch, size_t cap) {
    HttpResponse r;
    r.statusCode = fetch->status;
    r.error = "body over " + std::to_string(cap) + " bytes";
    return r;
}

long timeoutOf(emscripten_fetch_t* fetch) {
    auto it = active().find(fetch->id);
    return it == active().end() ? 0 : it->second.request.timeoutSeconds;
}

// The request tells a time-out from any other failure by no field of its own: a failure that came once the
// time-out had passed is the time-out.
bool timedOut(emscripten_fetch_t* fetch) {
    auto it = active().find(fetch->id);
    if (it == active().end()) return false;
    return emscripten_get_now() - it->second.startedMs >= it->second.request.timeoutSeconds * 1000.0 - 1.0;
}

void onSuccess(emscripten_fetch_t* fetch) {
    const size_t cap = capOf(fetch);
    HttpResponse r;
    r.statusCode = fetch->status;
    if (fetch->numBytes > cap) {
        r = overCap(fetch, cap);
    } else if (r.statusCode < 200 || r.statusCode > 299) {
        r.error = "HTTP status " + std::to_string(r.statusCode);
        r.body.assign(fetch->data, fetch->data + fetch->numBytes);
    } else {
        r.succeeded = true;
        r.body.assign(fetch->data, fetch->data + fetch->numBytes);
    }
    end(fetch, std::move(r));
}

void onError(emscripten_fetch_t* fetch) {
    HttpResponse r;
    r.statusCode = fetch->status;
    if (fetch->status != 0) {
        r.error = "HTTP status " + std::to_string(fetch->status);
        if (fetch->data && fetch->numBytes <= capOf(fetch)) r.body.assign(fetch->data, fetch->data + fetch->numBytes);
    } else if (timedOut(fetch)) {
        r.error = "timed out after " + std::to_string(timeoutOf(fetch)) + " s";
    } else {
        r.error = "no reply (network error, or refused by the page's origin rules)";
    }
    end(fetch, std::move(r));
}

// A reply that announces, or has already sent, more than the cap is stopped before it all arrives.
void onProgress(emscripten_fetch_t* fetch) {
    const size_t cap = capOf(fetch);
    if (fetch->totalBytes > cap || fetch->dataOffset + fetch->numBytes > cap) end(fetch, overCap(fetch, cap));
}

std::string lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

}  // namespace

bool http_backend::checkUrl(const std::string& url, std::string& why) {
    if (url.find('\0') != std::string::npos) {
        why = "URL contains a NUL byte";
        return false;
    }
    const size_t colon = url.find("://");
    if (colon == std::string::npos) {
        why = "not an absolute URL";
        return false;
    }
    const std::string scheme = lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https") {
        why = "only http and https are allowed";
        return false;
    }
    std::string authority = url.substr(colon + 3, url.find_first_of("/?#", colon + 3) - (colon + 3));
    if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    const std::string host = authority.substr(0, authority[0] == '[' ? authority.find(']') + 1 : authority.find(':'));
    if (host.empty() || host.find_first_of(" \t\r\n") != std::string::npos) {
        why = "URL has no host";
        return false;
    }
    if (!browserTakesUrl(url.c_str())) {
        why = "not a valid URL";
        return false;
    }
    return true;
}

void http_backend::start(HttpRequest request, uint64_t generation) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(request.timeoutSeconds) * 1000u;
    attr.onsuccess = onSuccess;
    attr.onerror = onError;
    attr.onprogress = onProgress;
    const std::string url = request.url;
    // The callbacks come later, from the page's event loop, never inside this call.
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (!fetch) {
        HttpResponse failed;
        failed.error = "cannot start a transfer";
        deliver(std::move(request), std::move(failed), generation);
        return;
    }
    active()[fetch->id] = Transfer{std::move(request), generation, fetch, emscripten_get_now()};
}

void http_backend::stop() {
    // Closing a fetch in flight aborts it; a callback still to come finds nothing here any more.
    std::map<unsigned, Transfer> abandoned;
    abandoned.swap(active());
    for (auto& [id, t] : abandoned) closeFetch(t.fetch);
}

size_t http_backend::pending() { return active().size(); }

}  // namespace eng
