// The server's replies written as files, for a static host or a CDN to serve in its place: the replies
// depend on nothing but their address, so many players' promotion traffic never needs this server.
#pragma once
#include <string>

#include "promo_server.h"

namespace promoserver {

// Writes "getNewRelease.php", "getTweetURL.php", "getBannerURL.php" (the picture's address on the config's
// public base, which it then needs) and "banner.png" (when there is a picture) into `dir`, each file the body of
// the server's reply to the game's request. False with the reason when the base is missing or a file cannot be
// written.
bool exportStatic(const Config& config, const std::string& dir, std::string& why);

}  // namespace promoserver
