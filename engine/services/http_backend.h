// The platform's transfers behind HttpClient (engine-internal): libcurl's on the desktop (http_curl.cpp),
// the browser's fetch in a page (http_fetch.cpp). The client keeps the rules common to both: the observer,
// the gate, the URL check's refusals, the owner check and delivery on the frame thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/services/http.h"

namespace eng::http_backend {

// False, with the reason, unless `url` is an absolute http or https URL with a host.
bool checkUrl(const std::string& url, std::string& why);
// Starts one GET within the request's time-out and body cap; its end (success or not) goes to deliver().
void start(HttpRequest request, uint64_t generation);
// Abandons every transfer in flight; none of them is delivered.
void stop();
// Started and not yet handed to deliver().
size_t pending();

// Hands a finished request to the frame thread (callable from any thread); dropped there when a shutdown
// came after `generation`, or when the request's owner is gone.
void deliver(HttpRequest&& request, HttpResponse&& response, uint64_t generation);

}  // namespace eng::http_backend
