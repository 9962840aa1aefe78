// Saved progress and settings on the engine's persistent store.
#include "state/progress.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/services/store.h"
#include "state/common_item.h"

namespace {

// Progress only grows: a value written back from memory (after another writer held the file) keeps the best
// rating and every level opened or flag set that the file holds; settings and counts take the newer value.
int32_t mergeKept(const std::string& key, int32_t inFile, int32_t kept) {
    for (const char* grows : {"UDSTAR", "SOPEN", "LEVEL", "UDHOWTOPLAY", "REVIEW"}) {
        if (key.rfind(grows, 0) == 0) return std::max(inFile, kept);
    }
    return kept;
}

eng::Store* store() {
    static eng::Store* const instance = [] {
        eng::Store* s = eng::Store::getInstance();
        s->setMergeRule(mergeKept);
        return s;
    }();
    return instance;
}

}  // namespace

// Level 7 with "SOPEN" gives "SOPEN007".
std::string Progress::key(const char* prefix, int level) { return prefix + CommonItem::digitString(level, 3); }

int Progress::stars(int level) { return std::clamp(store()->getIntegerForKey(key("UDSTAR", level), 0), 0, 3); }

int Progress::totalStars() {
    int total = 0;
    for (int n = 1; n <= kLevels; ++n) total += stars(n);
    return total;
}

bool Progress::isOpen(int level) { return level == 1 || store()->getIntegerForKey(key("SOPEN", level), 0) != 0; }

bool Progress::recordClear(int level, int rating) {
    eng::Store* s = store();
    bool saved = false;
    {
        // Stars saved with the next level left shut (a kill between the writes) would strand the player.
        eng::Store::Transaction transaction(*s);
        const std::string ratingKey = key("UDSTAR", level);
        // Only a higher rating is written, so replaying a level with fewer stars keeps the best
        // one.
        if (s->getIntegerForKey(ratingKey, 0) < rating) s->setIntegerForKey(ratingKey, rating);
        s->setIntegerForKey(key("LEVEL", level + 1), 1);
        // Clearing level 100 still writes the "LEVEL" mark for 101, but there is no level 101 to
        // open.
        if (level != kLevels) s->setIntegerForKey(key("SOPEN", level + 1), 1);
        saved = transaction.commit();
    }
    if (!saved) eng::log::error("progress", "the clear of level " + std::to_string(level) + " was not saved");
    // The flush comes after the transaction's scope has closed, so it acts on a settled result.
    s->flush();
    return saved;
}

int Progress::soundFlag() { return store()->getIntegerForKey("SOUNDFLG", 0); }

void Progress::setSoundFlag(int off) {
    store()->setIntegerForKey("SOUNDFLG", off);
    store()->flush();
}

bool Progress::howToPlaySeen() { return store()->getIntegerForKey("UDHOWTOPLAY", 0) != 0; }

void Progress::setHowToPlaySeen() {
    store()->setIntegerForKey("UDHOWTOPLAY", 1);
    store()->flush();
}

int Progress::reviewDone() { return store()->getIntegerForKey("REVIEW", 0); }

void Progress::setReviewDone() { store()->setIntegerForKey("REVIEW", 1); }

int Progress::appCount() { return store()->getIntegerForKey("APPCNT", 0); }

void Progress::setAppCount(int count) { store()->setIntegerForKey("APPCNT", count); }
