// Scene changes: builds the next scene through the shell's factory and replaces
// the running one, once the asset groups it shows are in place (a page may still be fetching them).
#include "state/navigation.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/transitions.h"
#include "engine/services/asset_groups.h"
#include "state/progress.h"

namespace {

Navigation::Scenes& scenes() {
    static Navigation::Scenes installed;
    return installed;
}

bool replaceWith(std::shared_ptr<eng::Scene> next, const char* what, SceneTransition transition) {
    if (!next) {
        eng::log::error("navigation", std::string("the ") + what + " could not be built; staying");
        return false;
    }
    eng::Director* director = eng::Director::getInstance();
    switch (transition) {
        case SceneTransition::None:
            director->replaceScene(std::move(next));
            break;
        case SceneTransition::Fade:
            director->replaceScene(eng::TransitionFade::create(Navigation::kTransitionSeconds, std::move(next)));
            break;
        case SceneTransition::TiledFade:
            director->replaceScene(eng::TransitionFadeTR::create(Navigation::kTransitionSeconds, std::move(next)));
            break;
    }
    return true;
}

// The scene is built only once its groups are in: at once on the desktop, else when the page has them.
template <class Factory, class... Args>
bool build(std::vector<std::string> groups, const Factory& factory, const char* what, SceneTransition transition,
           Args... args) {
    if (!factory) {
        eng::log::error("navigation", std::string("no factory for the ") + what);
        return false;
    }
    // Built now, its failure is the caller's to hear; built later, the tap has been taken.
    auto started = std::make_shared<bool>(true);
    const bool now = eng::asset_groups::whenIn(std::move(groups),
                                               [=] { *started = replaceWith(factory(args...), what, transition); });
    return !now || *started;
}

}  // namespace

void Navigation::setScenes(Scenes installed) { scenes() = std::move(installed); }

bool Navigation::toTitle(SceneTransition transition) { return build({"title"}, scenes().title, "title", transition); }

bool Navigation::toSelectLevel(SceneTransition transition) {
    return build({"select"}, scenes().selectLevel, "level selection", transition);
}

bool Navigation::toLevel(int level, SceneTransition transition) {
    // A first game opens the how-to-play pages over the board.
    std::vector<std::string> groups{"play"};
    if (!Progress::howToPlaySeen()) groups.push_back("help");
    return build(std::move(groups), scenes().play, "play scene", transition, level);
}
