// The HTTP suite over the browser's fetch: a page of its own runs every case from its animation frames and
// leaves the results in window.httpSuite for the browser test; the server's address comes from ?server=URL.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "http_cases.h"

EM_JS(void, publishResults, (const char* json), { window.httpSuite = JSON.parse(UTF8ToString(json)); });
EM_JS(void, publishNoServer, (), { window.httpSuite = {error : "no server given"}; });

namespace {

std::string g_server;
std::vector<std::string> g_names;
size_t g_next = 0;
std::unique_ptr<http_suite::Run> g_run;
std::string g_json = "[";

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char ch : s) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (static_cast<unsigned char>(ch) < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", ch);
            out += esc;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

const char* outcomeName(http_suite::Result::Outcome o) {
    switch (o) {
        case http_suite::Result::Outcome::passed:
            return "passed";
        case http_suite::Result::Outcome::failed:
            return "failed";
        case http_suite::Result::Outcome::skipped:
            return "skipped";
    }
    return "failed";
}

void record(const http_suite::Result& r) {
    std::printf("%s %s%s%s\n", outcomeName(r.outcome), r.name.c_str(), r.detail.empty() ? "" : ": ", r.detail.c_str());
    if (g_json.size() > 1) g_json += ",";
    g_json += "{\"name\":" + quoted(r.name) + ",\"outcome\":" + quoted(outcomeName(r.outcome)) +
              ",\"detail\":" + quoted(r.detail) + "}";
}

// One step of the current case per animation frame; the page's event loop, and so its transfers, runs between.
void frame() {
    if (g_run && g_run->tick()) return;
    if (g_run) record(g_run->result());
    g_run.reset();
    if (g_next == g_names.size()) {
        emscripten_cancel_main_loop();
        const std::string done = g_json + "]";
        publishResults(done.c_str());
        return;
    }
    g_run = std::make_unique<http_suite::Run>(g_names[g_next++], g_server, http_suite::Backend::fetch);
}

}  // namespace

int main() {
    g_server = emscripten_run_script_string("new URLSearchParams(location.search).get('server') || ''");
    if (g_server.empty()) {
        std::printf("no server: open this page with ?server=URL\n");
        EM_ASM({ window.httpSuite = {error : "no server given"}; });
        return 0;
    }
    g_names = http_suite::caseNames();
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
