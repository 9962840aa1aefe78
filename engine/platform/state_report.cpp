// The state is one JSON object replaced whole (written beside, then renamed), so a reader never sees half of
// one: "reports" counts the writes, "transition" says whether a scene transition runs, and the game's dump
// sections say which scene is showing and what it holds.
#include "engine/platform/state_report.h"

#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/platform/internal.h"

namespace eng::state_report {
namespace {

constexpr double kInterval = 0.1;

std::string g_path;
double g_lastBuilt = -1.0;
nlohmann::json g_last;
int g_reports = 0;

void write(const nlohmann::json& state) {
    const std::string partial = g_path + ".partial";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        if (!out) {
            log::error("Window", "cannot write the state file " + partial);
            return;
        }
    }
    if (std::rename(partial.c_str(), g_path.c_str()) != 0) log::error("Window", "cannot replace " + g_path);
}

}  // namespace

void setPath(const std::string& path) { g_path = path; }

void afterFrame(double now, bool resting) {
    if (g_path.empty() || (!resting && g_lastBuilt >= 0.0 && now - g_lastBuilt < kInterval)) return;
    g_lastBuilt = now;
    nlohmann::json state;
    state["transition"] = Director::getInstance()->isInTransition();
    driver::detail::appendSections(state);
    if (state == g_last) return;
    g_last = state;
    state["reports"] = ++g_reports;
    write(state);
}

}  // namespace eng::state_report
