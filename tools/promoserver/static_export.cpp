// The replies as files (see static_export.h).
#include "static_export.h"

#include <filesystem>
#include <fstream>

namespace promoserver {

// Asks a Server that is never started for the replies the game would get, and writes each body to
// its own file under the request's name.
bool exportStatic(const Config& config, const std::string& dir, std::string& why) {
    const bool banner = !config.bannerPicture.empty() && !config.bannerLink.empty();
    if (banner && config.publicBase.empty()) {
        why = "the banner's address needs public_base, where the files will be served";
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    const Server server(config);
    const std::map<std::string, std::string> query{{"osid", "1"}, {"aid", config.appId}};
    for (const char* name : {"getNewRelease.php", "getTweetURL.php", "getBannerURL.php", "banner.png"}) {
        const Outgoing reply = server.reply(std::string("/") + name, query, "");
        // An "error" reply has status 200, so getBannerURL.php is written even without a banner.
        if (reply.status != 200) continue;  // no picture: nothing to serve
        const std::filesystem::path path = std::filesystem::path(dir) / name;
        // Whole or not at all: a host must never serve half a reply.
        const std::filesystem::path part = path.string() + ".part";
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reply.body->data(), static_cast<std::streamsize>(reply.body->size()));
        out.close();
        // Closing first flushes the data, so the stream's state covers open, write and close, and
        // the rename runs only if all succeeded. Files finished in earlier rounds stay.
        if (!out || (std::filesystem::rename(part, path, error), error)) {
            std::filesystem::remove(part, error);
            why = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

}  // namespace promoserver
