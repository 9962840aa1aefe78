// One prepare thread at a time, fed by a queue. Each thread holds its own share of the queue's state: an
// abandoned thread keeps that state alive until it has finished its step, while a fresh thread serves the
// requests sent after the shutdown.
#include "engine/services/http_prepare.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/base/heap.h"
#include "engine/services/http_backend.h"

namespace eng::http_prepare {
namespace {

struct Step {
    HttpRequest request;
    HttpResponse response;
    uint64_t generation = 0;
};

struct Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Step> steps;
    bool abandoned = false;
    std::atomic<size_t> pending{0};  // waiting or under way; an abandoned queue's no longer count
};

void run(std::shared_ptr<Queue> queue) {
    std::unique_lock lock(queue->mutex);
    while (true) {
        queue->wake.wait(lock, [&] { return queue->abandoned || !queue->steps.empty(); });
        if (queue->abandoned) return;
        Step step = std::move(queue->steps.front());
        queue->steps.pop_front();
        lock.unlock();
        const size_t bodyBytes = step.response.body.size();
        step.request.prepare(step.response);
        // A large body, copied and dropped by its step, leaves freed heap in this thread's arena.
        heap::giveBackAfter(bodyBytes);
        lock.lock();
        if (queue->abandoned) return;  // shutdown came meanwhile: the step is dropped, and was not counted
        http_backend::deliver(std::move(step.request), std::move(step.response), step.generation);
        --queue->pending;
    }
}

// The queue of the live thread; guarded by its own lock (the threads never take it).
std::mutex g_liveMutex;
std::shared_ptr<Queue>& live() {
    static auto* queue = new std::shared_ptr<Queue>();  // never destroyed: a thread may outlive the statics
    return *queue;
}

}  // namespace

void submit(HttpRequest&& request, HttpResponse&& response, uint64_t generation) {
    std::lock_guard liveLock(g_liveMutex);
    std::shared_ptr<Queue>& queue = live();
    if (!queue) {
        queue = std::make_shared<Queue>();
        std::thread(run, queue).detach();
    }
    std::lock_guard lock(queue->mutex);
    queue->steps.push_back({std::move(request), std::move(response), generation});
    ++queue->pending;
    queue->wake.notify_one();
}

void abandon() {
    std::shared_ptr<Queue> queue;
    {
        std::lock_guard liveLock(g_liveMutex);
        queue = std::move(live());
    }
    if (!queue) return;
    std::deque<Step> dropped;
    {
        std::lock_guard lock(queue->mutex);
        queue->abandoned = true;
        dropped.swap(queue->steps);
    }
    queue->wake.notify_one();
}

size_t pending() {
    std::lock_guard liveLock(g_liveMutex);
    const std::shared_ptr<Queue>& queue = live();
    return queue ? queue->pending.load() : 0;
}

}  // namespace eng::http_prepare
