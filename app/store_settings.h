// Fixed addresses of the Android store: the one place the store's host is set.
#pragma once

namespace porcamo::settings {

// The store's web host; every store address the game hands to the host activity starts with it.
inline constexpr const char* kStoreHost = "https://play.google.com";
// The application's store identifier.
inline constexpr const char* kPackageId = "net.velkora.tamblin";
// The maker's developer page query, "&amp;" kept as five characters: the host activity receives it as is.
inline constexpr const char* kDeveloperQuery = "id=brisvane&amp;hl=ja";

}  // namespace porcamo::settings
