// The shared game state that outlives the scenes: the player's language, the sound setting, the store
// addresses, the store links for the share texts and the interstitial's first-title skip. What is owned
// elsewhere is read there: the level table from `levels`, the current level from the play scene, which
// scene is current from the director.
#pragma once
#include <cstdint>
#include <string>

#include "state/language.h"

class CommonItem {
public:
    // Creates the singleton on the first call (defaults, language, store addresses); never returns null.
    static CommonItem* sharedCommonItem();
    // Decimal text of value padded with leading zeros to at least width characters; never cut.
    static std::string digitString(int32_t value, int32_t width);

    // Frees the singleton so that the next call builds a fresh one, as a new process would. Tests only:
    // in-process headless sessions must not inherit the previous session's language or settings.
    static void resetForTesting();

    // The index of the player's language in picture names (0 Japanese, 1 any other) and in the how-to-play
    // pages' names (0 Japanese, 2 Chinese, 1 any other).
    int32_t imageLanguage() const { return porcamo::pictureIndex(language); }
    int32_t helpLanguage() const { return porcamo::helpPageIndex(language); }

    porcamo::Language language = porcamo::Language::Other;
    std::string tweetUrl;
    bool skipInterstitial = false;
    int32_t soundOff = 0;  // 0 sound on, 1 sound off
    std::string packageId;
    std::string reviewUrl;
    std::string developerUrl;

    static CommonItem* m_mySingleton;

private:
    CommonItem() = default;
};
