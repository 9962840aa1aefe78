// The host-call report: one observer, swapped under a lock, called outside it.
#include "engine/services/host_calls.h"

#include <mutex>

namespace eng::host_calls {
namespace {

std::mutex& observerMutex() {
    static std::mutex m;
    return m;
}
HostCallObserver& observerSlot() {
    static HostCallObserver o;
    return o;
}

}  // namespace

void setHostCallObserver(HostCallObserver observer) {
    std::lock_guard lock(observerMutex());
    observerSlot() = std::move(observer);
}

void reportHostCall(const std::string& method, const std::vector<std::string>& args) {
    HostCallObserver observer;
    {
        std::lock_guard lock(observerMutex());
        observer = observerSlot();
    }
    if (observer) observer(method, args);
}

}  // namespace eng::host_calls
