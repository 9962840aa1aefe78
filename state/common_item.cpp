// The shared game state: lazy creation with its defaults, store addresses and the language.
#include "state/common_item.h"

#include <cstdio>

#include "engine/platform/application.h"
#include "state/game_settings.h"

// Builds the shared state on first request, filling in its defaults, store addresses and device
// language, and hands out that same object until a test reset. It also formats zero-padded
// numbers.
CommonItem* CommonItem::m_mySingleton = nullptr;

CommonItem* CommonItem::sharedCommonItem() {
    if (m_mySingleton) return m_mySingleton;
    m_mySingleton = new CommonItem();
    CommonItem* ci = m_mySingleton;
    ci->soundOff = 0;
    ci->skipInterstitial = false;
    ci->packageId = porcamo::settings::kPackageId;
    const std::string host = porcamo::settings::kStoreHost;
    // A plain '&': an address is no HTML text, and "&amp;" would reach the store as a parameter "amp;hl".
    ci->reviewUrl = host + "/store/apps/details?id=" + ci->packageId + "&hl=ja";
    ci->developerUrl = host + "/store/apps/developer?" + porcamo::settings::kDeveloperQuery;
    ci->language = porcamo::languageOfCode(eng::Application::currentLanguageCode());
    return ci;
}

std::string CommonItem::digitString(int32_t value, int32_t width) {
    // An int32_t needs at most 11 characters and the terminator, so the text is not cut.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    std::string result = buffer;
    while (static_cast<int32_t>(result.size()) < width) result.insert(result.begin(), '0');
    return result;
}

void CommonItem::resetForTesting() {
    // Pointers obtained earlier from sharedCommonItem() dangle from here on; callers must ask for
    // the object again.
    delete m_mySingleton;
    m_mySingleton = nullptr;
}
