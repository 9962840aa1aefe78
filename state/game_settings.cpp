// The promotion server base: set once at launch from the run's setting, read by every request.
#include "state/game_settings.h"

namespace porcamo::settings {
namespace {

std::string g_serverBase;

}  // namespace

std::string promotionServerRefusal(const std::string& base) {
    if (base.rfind("http://", 0) == 0 || base.rfind("https://", 0) == 0) return {};
    return "wants an http or https URL";
}

const std::string& promotionServerBase() { return g_serverBase; }

bool setPromotionServerBase(const std::string& base) {
    g_serverBase.clear();
    if (!promotionServerRefusal(base).empty()) return base.empty();
    g_serverBase = base;
    if (g_serverBase.back() != '/') g_serverBase += '/';
    return true;
}

}  // namespace porcamo::settings
