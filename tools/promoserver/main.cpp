// porcamo_promoserver: the reference promotion server on a loopback port, until interrupted; or, with --export,
// its replies written as files for a static host.
// Usage: porcamo_promoserver [--config FILE] [--banner PNG] [--port N] [--export DIR]
#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "promo_server.h"
#include "static_export.h"

namespace {

// Set by the signal handlers and polled by main(); volatile sig_atomic_t is the type a handler may
// portably write.
volatile std::sig_atomic_t g_stop = 0;

// Reads in binary, so a picture's bytes arrive unchanged. An empty file counts as read and gives
// an empty string; if the file cannot be opened, `out` keeps its old value.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

}  // namespace

// Checks the options, loads the inputs, then either exports or serves. Exit status 2 stands for
// bad options or input files, 1 for a failed export or listen, 0 for success.
int main(int argc, char** argv) {
    std::string configPath, bannerPath, exportDir;
    int port = 8125;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option in last place has no value and falls through to the usage message. When an
        // option is repeated, the last value wins.
        if ((a == "--config" || a == "--banner" || a == "--port" || a == "--export") && i + 1 < argc) {
            const std::string v = argv[++i];
            if (a == "--config") configPath = v;
            if (a == "--banner") bannerPath = v;
            if (a == "--export") exportDir = v;
            if (a == "--port") {
                try {
                    port = std::stoi(v);
                } catch (...) {
                    // stoi throws on text that is no number and on one too large for int; -1 sends
                    // both to the range check below.
                    port = -1;
                }
                if (port < 0 || port > 65535) {
                    std::cerr << "porcamo_promoserver: --port wants 0 … 65535, not \"" << v << "\"\n";
                    return 2;
                }
            }
        } else {
            std::cerr << "usage: porcamo_promoserver [--config FILE] [--banner PNG] [--port N] [--export DIR]\n";
            return 2;
        }
    }
    promoserver::Config config;
    if (!configPath.empty()) {
        std::string text, why;
        if (!readFile(configPath, text)) {
            std::cerr << "porcamo_promoserver: cannot read " << configPath << "\n";
            return 2;
        }
        if (!promoserver::parseConfig(text, config, why)) {
            std::cerr << "porcamo_promoserver: " << configPath << ": " << why << "\n";
            return 2;
        }
    }
    // Loaded after the configuration, so that a picture given by --banner replaces any that
    // parseConfig() set.
    if (!bannerPath.empty() && !readFile(bannerPath, config.bannerPicture)) {
        std::cerr << "porcamo_promoserver: cannot read " << bannerPath << "\n";
        return 2;
    }
    // Exporting ends the program here; no server is created and the port goes unused.
    if (!exportDir.empty()) {
        std::string why;
        if (!promoserver::exportStatic(config, exportDir, why)) {
            std::cerr << "porcamo_promoserver: " << why << "\n";
            return 1;
        }
        std::cout << "replies written to " << exportDir << std::endl;
        return 0;
    }
    promoserver::Server server(config);
    if (!server.start(port)) {
        std::cerr << "porcamo_promoserver: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::cout << "promotion server at " << server.base() << std::endl;
    // A handler may do very little, so it only raises the flag. The loop below notices it within
    // about 100 ms, and the server is stopped from the main thread.
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    return 0;
}
