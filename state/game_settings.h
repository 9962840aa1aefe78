// The game's settings, the one place each is set: the store's addresses, the maker's home page and the
// promotion server (its base address, and the app id and platform code sent to it).
#pragma once
#include <string>

namespace porcamo::settings {

// The store's web host; every store address the game hands to the host activity starts with it.
inline constexpr const char* kStoreHost = "https://play.google.com";
// The application's store identifier.
inline constexpr const char* kPackageId = "net.velkora.tamblin";
// The maker's developer page query (the store's page in Japanese).
inline constexpr const char* kDeveloperQuery = "id=brisvane&hl=ja";
// The maker's home page, named at the end of the Japanese share texts.
inline constexpr const char* kHomePage = "https://velkora.net/";

// What the game tells the promotion server about itself: "aid" and "osid".
inline constexpr const char* kAppId = "25";
inline constexpr const char* kPlatformCode = "1";

// The run setting that gives the promotion server's base: "--server URL" on the command line, "server URL" in
// a driver script.
inline constexpr const char* kPromotionServerSetting = "server";
// Why a value cannot be the promotion server's base (empty when it can: an http or https address).
std::string promotionServerRefusal(const std::string& base);

// The promotion server's base address, ending with a slash; empty (the default) when there is none, and
// then no request is sent, as if the server could not be reached.
const std::string& promotionServerBase();
// Sets the base from the run's setting; a missing final slash is added. Anything but an http or https
// address leaves no server (false).
bool setPromotionServerBase(const std::string& base);

}  // namespace porcamo::settings
