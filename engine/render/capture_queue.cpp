// The queue of screen captures waiting for the end of the frame.
#include "engine/render/capture_queue.h"

#include <utility>
#include <vector>

#include "engine/base/log.h"

namespace eng::capture {
namespace {

// Holds capture requests in one process-wide list until a drawn frame can be read, then saves that
// frame to each requested path and reports each result to its callback.
struct Request {
    std::string path;
    Done done;
};

std::vector<Request>& queue() {
    static std::vector<Request> q;
    return q;
}

}  // namespace

void request(std::string fullPath, Done done) { queue().push_back({std::move(fullPath), std::move(done)}); }

bool hasPending() { return !queue().empty(); }

void completePending(const std::function<bool(image::Pixels&)>& read) {
    if (queue().empty()) return;
    std::vector<Request> now;
    // The queue is emptied before any callback runs, so a request made from a callback goes into
    // queue() and cannot resize the vector being walked.
    now.swap(queue());
    image::Pixels pixels;
    const bool haveFrame = read(pixels);
    if (!haveFrame) log::error("Capture", "cannot read the drawn frame");
    std::vector<bool> written;
    written.reserve(now.size());
    for (const Request& r : now) written.push_back(haveFrame && image::savePngWithoutAlpha(pixels, r.path));
    for (size_t i = 0; i < now.size(); ++i) {
        if (now[i].done) now[i].done(written[i], now[i].path);
    }
}

void dropPending() { queue().clear(); }

}  // namespace eng::capture
