// What the store's two backends (SQLite on the desktop, the page's IndexedDB records) keep alike: the thread it
// belongs to, who hears that saving stopped or came back, and the game's merge rule (the page's saves merge by
// the same rule as they commit, web/saves.js).
#include <cassert>
#include <utility>

#include "engine/services/store.h"

namespace eng {

// The store's thread is the one that makes it: the game's singleton is made by its first use, on the main thread.
Store::Store() : owner_(std::this_thread::get_id()) {}

void Store::onOwnThread() const {
    assert(std::this_thread::get_id() == owner_ &&
           "the store has no lock: call it on the main thread (hand work over with Director::runOnMainThread)");
}

void Store::tellIfChanged(bool wasSaving) {
    if (saving() == wasSaving) return;
    // Over a copy: a listener may add or remove listeners, or free its own.
    const auto listeners = savingListeners_;
    for (const auto& [id, listener] : listeners) listener(!wasSaving);
}

void Store::setMergeRule(MergeRule rule) {
    onOwnThread();
    mergeRule_ = std::move(rule);
}

int Store::addSavingListener(std::function<void(bool saving)> listener) {
    onOwnThread();
    const int id = nextListenerId_++;
    savingListeners_.emplace(id, std::move(listener));
    return id;
}

void Store::removeSavingListener(int id) {
    onOwnThread();
    savingListeners_.erase(id);
}

}  // namespace eng
