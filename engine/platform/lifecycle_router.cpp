// Routes the window's lifecycle events through the host when it asks for that.
#include <functional>
#include <utility>

#include "engine/platform/runner.h"

namespace eng {
namespace {
std::function<void(bool)>& router() {
    static std::function<void(bool)> r;
    return r;
}
}  // namespace

void setLifecycleRouter(std::function<void(bool toBackground)> r) { router() = std::move(r); }

void reportLifecycleEvent(bool toBackground) {
    if (router()) {
        router()(toBackground);
    } else if (toBackground) {
        notifyEnterBackground();
    } else {
        notifyEnterForeground();
    }
}

}  // namespace eng
