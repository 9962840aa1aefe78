// The one pending wait for asset groups, and the source that says which groups are in.
#include "engine/services/asset_groups.h"

#include <algorithm>
#include <utility>

namespace eng::asset_groups {
namespace {

struct State {
    Source source;
    std::vector<std::string> groups;  // of the wait pending
    std::function<void()> then;       // empty when none is
};

State& state() {
    static State s;
    return s;
}

void tellWaiting(const std::vector<std::string>& groups) {
    if (state().source.waiting) state().source.waiting(groups);
}

}  // namespace

void setSource(Source source) { state().source = std::move(source); }

bool areIn(const std::vector<std::string>& groups) {
    const Source& source = state().source;
    return !source.isIn || std::all_of(groups.begin(), groups.end(), source.isIn);
}

bool whenIn(std::vector<std::string> groups, std::function<void()> then) {
    State& s = state();
    if (areIn(groups)) {
        if (s.then) {
            // A tap that needs nothing more than is here wins over one still waiting.
            s.then = nullptr;
            s.groups.clear();
            tellWaiting({});
        }
        then();
        return true;
    }
    s.groups = std::move(groups);
    s.then = std::move(then);
    tellWaiting(s.groups);
    return false;
}

void filesArrived() {
    State& s = state();
    if (!s.then || !areIn(s.groups)) return;
    // Taken out before it runs: what it runs may start a wait of its own.
    std::function<void()> then = std::exchange(s.then, nullptr);
    s.groups.clear();
    tellWaiting({});
    then();
}

bool waiting() { return static_cast<bool>(state().then); }

bool expectedPictureSize(const std::string& path, int& width, int& height) {
    const Source& source = state().source;
    return source.pictureSize && source.pictureSize(path, width, height) && width > 0 && height > 0;
}

}  // namespace eng::asset_groups
