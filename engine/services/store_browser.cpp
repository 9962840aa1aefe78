// The store in a page, without SQLite: the page's saves (web/saves.js) hold every key in memory, read from
// IndexedDB before the game starts, and write each change through as its own IndexedDB transaction (a
// transaction's writes in one), merged with what other tabs of the page stored. Reads return at once; a write is
// on its way when it returns. The page says when its transactions abort or commit again (porcamoSavesChanged),
// and the store counts as not saving meanwhile.
#include <emscripten.h>

#include <cstdlib>
#include <map>
#include <utility>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/services/store.h"
#include "engine/services/store_browser.h"

namespace eng {
namespace {

constexpr const char* kTag = "store";

// clang-format off
EM_JS(int, savesGet, (const char* key, int fallback), {
    const saves = Module.porcamoSaves;
    return saves ? saves.get(UTF8ToString(key), fallback) : fallback;
});
EM_JS(void, savesWrite, (const char* changes), {
    if (Module.porcamoSaves) Module.porcamoSaves.write(UTF8ToString(changes));
});
EM_JS(int, savesSaving, (), {
    const saves = Module.porcamoSaves;
    return saves && saves.saving() ? 1 : 0;
});
EM_JS(char*, savesEntries, (), {
    const text = Module.porcamoSaves ? Module.porcamoSaves.entries() : "";
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
EM_JS(void, savesGrowing, (const char* prefixes), {
    if (Module.porcamoSaves) Module.porcamoSaves.growing = UTF8ToString(prefixes).split("\n").filter(Boolean);
});
// clang-format on

// Whether the listeners were last told that the store saves.
bool& toldSaving() {
    static bool saving = true;
    return saving;
}

// The page takes changes as "key\nvalue\n" each; a key that would break that is refused (the game's keys are
// upper-case words and digits).
bool addChange(std::string& out, const std::string& key, int32_t value) {
    if (key.empty() || key.find('\n') != std::string::npos || key.find('\0') != std::string::npos) {
        log::error(kTag, "a key with a line break or none at all is not stored");
        return false;
    }
    out += key;
    out += '\n';
    out += std::to_string(value);
    out += '\n';
    return true;
}

}  // namespace

Store* Store::getInstance() {
    static Store instance;
    return &instance;
}

Store::~Store() = default;

bool Store::open(const std::string& filePath) {
    onOwnThread();
    path_ = filePath.empty() ? "IndexedDB" : filePath;
    mode_ = Mode::File;
    return savesSaving() != 0;
}

// Every write is already on its way to IndexedDB.
void Store::close() { onOwnThread(); }

bool Store::isSaving() {
    onOwnThread();
    return savesSaving() != 0;
}

// The page's saves, not the store, know whether the browser takes their writes; the listeners hear it here.
void Store::checkSaving() {
    onOwnThread();
    const bool saving = savesSaving() != 0;
    if (saving == toldSaving()) return;
    toldSaving() = saving;
    if (saving) {
        log::write(log::Priority::Info, kTag, "the page's saves take changes again");
    } else {
        log::error(kTag,
                   "progress is not being saved: the browser took no change to the page's saves; every later "
                   "change tries again");
    }
    // Over a copy: a listener's node may be freed by what it does.
    const auto listeners = savingListeners_;
    for (const auto& [id, listener] : listeners) listener(saving);
}

// An open transaction's writes wait in kept_: its own reads see them, and they go to the page together at its
// commit.
int32_t Store::getIntegerForKey(const std::string& key, int32_t defaultValue) {
    onOwnThread();
    if (inTransaction()) {
        if (const auto kept = kept_.find(key)) return *kept;
    }
    return savesGet(key.c_str(), defaultValue);
}

void Store::setIntegerForKey(const std::string& key, int32_t value) {
    onOwnThread();
    std::string change;
    if (!addChange(change, key, value)) return;
    if (inTransaction()) {
        kept_.change(key, value);
        return;
    }
    savesWrite(change.c_str());
}

// Each write is its own transaction already; a change that waits is tried again with the next one.
void Store::flush() { onOwnThread(); }

Store::Transaction::Transaction(Store& store) : store_(store) {
    store_.onOwnThread();
    // Nested transactions are not supported, as on the desktop: an inner one would hand its outer one's writes
    // over early.
    if (store_.inTransaction()) return;
    open_ = true;
    store_.mode_ = Mode::InTransaction;
    store_.kept_.clear();
}

Store::Transaction::~Transaction() {
    if (!open_) return;
    store_.mode_ = Mode::File;
    store_.kept_.clear();
}

bool Store::Transaction::commit() {
    if (!open_) return false;
    open_ = false;
    store_.mode_ = Mode::File;
    std::string changes;
    for (const auto& [key, value] : store_.kept_.all()) addChange(changes, key, value);
    store_.kept_.clear();
    if (!changes.empty()) savesWrite(changes.c_str());
    // Durable once the page's transaction commits; known not to be while the page's saves are failing.
    return store_.isSaving();
}

std::map<std::string, int32_t> Store::allEntries() {
    onOwnThread();
    std::map<std::string, int32_t> out;
    char* text = savesEntries();
    std::string all(text);
    std::free(text);
    size_t at = 0;
    while (at < all.size()) {
        const size_t keyEnd = all.find('\n', at);
        if (keyEnd == std::string::npos) break;
        const size_t valueEnd = all.find('\n', keyEnd + 1);
        if (valueEnd == std::string::npos) break;
        out[all.substr(at, keyEnd - at)] = static_cast<int32_t>(std::strtol(all.c_str() + keyEnd + 1, nullptr, 10));
        at = valueEnd + 1;
    }
    return out;
}

namespace browser_store {

void setGrowingKeys(const std::vector<std::string>& prefixes) {
    std::string text;
    for (const std::string& prefix : prefixes) text += prefix + "\n";
    savesGrowing(text.c_str());
}

}  // namespace browser_store
}  // namespace eng

// The page calls this when its transactions start aborting or commit again. As a task, so that the loop at rest
// wakes to show the change.
extern "C" EMSCRIPTEN_KEEPALIVE void porcamoSavesChanged() {
    eng::Director::getInstance()->runOnMainThread([] { eng::Store::getInstance()->checkSaving(); });
}
