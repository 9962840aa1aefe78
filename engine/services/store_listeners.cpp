// What the store's two backends (SQLite on the desktop, the page's IndexedDB records) keep alike: who hears
// that saving stopped or came back, and the game's merge rule (the page's saves merge by the same rule as they
// commit, web/saves.js).
#include <utility>

#include "engine/services/store.h"

namespace eng {

void Store::setMergeRule(MergeRule rule) {
    std::lock_guard lock(mutex_);
    mergeRule_ = std::move(rule);
}

int Store::addSavingListener(std::function<void(bool saving)> listener) {
    std::lock_guard lock(mutex_);
    const int id = nextListenerId_++;
    savingListeners_.emplace(id, std::move(listener));
    return id;
}

void Store::removeSavingListener(int id) {
    std::lock_guard lock(mutex_);
    savingListeners_.erase(id);
}

}  // namespace eng
