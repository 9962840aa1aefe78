// The desktop's prepare steps (engine-internal): a reply's slow work on its body (decoding a picture) runs on
// a thread of its own, so that it holds up neither the transfers of other requests nor quitting.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/services/http.h"

namespace eng::http_prepare {

// Runs request.prepare on the response on the prepare thread, then hands both to http_backend::deliver.
void submit(HttpRequest&& request, HttpResponse&& response, uint64_t generation);
// Drops every step still waiting and never waits for the one under way: its thread finishes it alone, and
// its result is dropped. A later submit starts a fresh thread.
void abandon();
// Submitted and not yet handed to deliver (or dropped).
size_t pending();

}  // namespace eng::http_prepare
