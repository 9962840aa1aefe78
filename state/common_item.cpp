// The shared game state: lazy creation with its defaults, store addresses, languages and the level table.
#include "state/common_item.h"

#include <cassert>
#include <cstdio>

#include "engine/platform/application.h"
#include "levels/level_data.h"
#include "state/game_settings.h"

CommonItem* CommonItem::m_mySingleton = nullptr;

CommonItem* CommonItem::sharedCommonItem() {
    if (m_mySingleton) return m_mySingleton;
    m_mySingleton = new CommonItem();
    CommonItem* ci = m_mySingleton;
    ci->soundOff = 0;
    ci->level = 1;
    ci->sceneId = 0;
    ci->skipInterstitial = false;
    ci->packageId = porcamo::settings::kPackageId;
    const std::string host = porcamo::settings::kStoreHost;
    ci->reviewUrl = host + "/store/apps/details?id=" + ci->packageId + "&amp;hl=ja";
    ci->developerUrl = host + "/store/apps/developer?" + porcamo::settings::kDeveloperQuery;
    ci->setLanguages(eng::Application::currentLanguageCode());
    porcamo::levels::buildTable(&CommonItem::makePanel, ci->moveLimit);
    return ci;
}

void CommonItem::setLanguages(const std::string& code) {
    // Only the language matters, not the region ("zh-TW" is Chinese); the whole code is compared, so a
    // three-letter code that merely starts with "ja" or "zh" is another language.
    const std::string lang = code.substr(0, code.find_first_of("-_"));
    if (lang == "ja") {
        imageLanguage = 0;
        helpLanguage = 0;
    } else if (lang == "zh") {
        imageLanguage = 1;
        helpLanguage = 2;
    } else {
        imageLanguage = 1;
        helpLanguage = 1;
    }
}

std::string CommonItem::digitString(int32_t value, int32_t width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    std::string result = buffer;
    while (static_cast<int32_t>(result.size()) < width) result.insert(result.begin(), '0');
    return result;
}

void CommonItem::makePanel(int32_t level, const int32_t* cells) {
    CommonItem* ci = m_mySingleton;
    assert(ci && "makePanel fills the singleton's table: only sharedCommonItem's first call builds it");
    assert(level >= 0 && level < 100 && cells && "makePanel takes a level index 0 … 99 and 81 codes");
    for (int k = 0; k < 81; ++k) ci->panel[level][k] = cells[k];
}

void CommonItem::resetForTesting() {
    delete m_mySingleton;
    m_mySingleton = nullptr;
}
