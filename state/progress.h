// The one owner of what the game remembers between runs: best ratings, opened levels, the settings flags. The stored
// keys and their formats are fixed (installed games hold them); every read of a missing key is 0.
#pragma once
#include <string>

class Progress {
public:
    Progress() = delete;

    static constexpr int kLevels = 100;
    static constexpr int kLevelsPerPage = 20;

    // The per-level key: prefix ("UDSTAR", "SOPEN", "LEVEL") and the level padded to three digits.
    static std::string key(const char* prefix, int level);

    // Best rating of a level, 0 … 3: a damaged or hand-edited value is read as the nearest of those, so it can neither
    // inflate the total nor overflow it.
    static int stars(int level);
    // The sum of stars() over all levels, 0 … 300.
    static int totalStars();
    // The stored open flag of a level; level 1 is always open. The page gates are not applied here.
    static bool isOpen(int level);
    // Page 1 … 5 of a level, and the star total that the first level of a page asks for (0 for page 1).
    static int pageOf(int level) { return (level - 1) / kLevelsPerPage + 1; }
    static int starsForPage(int page) { return 40 * (page - 1); }
    // Saves a clear of level (1 … 100) rated stars: a better rating, the "LEVEL" mark of level + 1 and, below the last
    // level, the next level opened, all in one transaction. False when nothing was saved.
    static bool recordClear(int level, int stars);

    // "SOUNDFLG": 1 = sound off.
    static int soundFlag();
    static void setSoundFlag(int off);
    // "UDHOWTOPLAY": the how-to-play pages have been seen.
    static bool howToPlaySeen();
    static void setHowToPlaySeen();
    // "REVIEW": the player chose to write a review (not flushed: the next write or checkpoint keeps it).
    static int reviewDone();
    static void setReviewDone();
    // "APPCNT": the count of the maker's apps last acknowledged, 0 for none.
    static int appCount();
    static void setAppCount(int count);
};
