// The shared game state that outlives the scenes: scene hand-over, language, settings and the level table.
#pragma once
#include <cstdint>
#include <string>

class CommonItem {
public:
    // Creates the singleton on the first call (defaults, language, level table); never returns null.
    static CommonItem* sharedCommonItem();
    // Decimal text of value padded with leading zeros to at least width characters; never cut.
    static std::string digitString(int32_t value, int32_t width);
    // Copies the 81 codes of a layout into panel[level]; level is the index 0 … 99.
    static void makePanel(int32_t level, const int32_t* cells);

    // Frees the singleton so that the next call builds a fresh one, as a new process would. Tests only:
    // in-process headless sessions must not inherit the previous session's language or level.
    static void resetForTesting();

    int32_t sceneId = 0;        // 0 title, 1 level selection, 2 play
    int32_t imageLanguage = 1;  // 0 Japanese, 1 any other language
    int32_t helpLanguage = 1;   // 0 Japanese, 2 Chinese, 1 any other language
    std::string tweetUrl;
    int32_t level = 1;
    int32_t panel[100][81] = {};
    int32_t moveLimit[100] = {};
    bool skipInterstitial = false;
    int32_t soundOff = 0;  // 0 sound on, 1 sound off
    std::string packageId;
    std::string reviewUrl;
    std::string developerUrl;

    static CommonItem* m_mySingleton;

private:
    CommonItem() = default;
    void setLanguages(const std::string& code);
};
