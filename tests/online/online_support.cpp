// Waiting for the promotion server's replies, and reading the test's files.
#include "online_support.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/services/http.h"

namespace porcamo::test {

void runUntilQuiet(PlaySession& play, const std::function<bool()>& done) {
    for (int i = 0; i < 5000; ++i) {
        play.advanceFrames(1);
        if (done()) return;
        if (eng::HttpClient::getInstance()->pendingRequests() == 0 && i > 3) {
            play.advanceFrames(2);  // the last completions run between these frames
            // A completion may have sent the next request (the address reply asks for the picture).
            if (eng::HttpClient::getInstance()->pendingRequests() == 0) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::vector<nlohmann::json> dialogs(PlaySession& play) {
    std::vector<nlohmann::json> out;
    for (const auto& call : play.recorded("host"))
        if (call.value("method", "") == "onOpenTweetDialog") out.push_back(call);
    return out;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace porcamo::test
