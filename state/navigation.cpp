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

// Turns a request for a scene into a director replacement. The shell's factories are installed
// first; each request then picks one, builds the scene with it and hands the result over, wrapped
// in the chosen transition. A missing factory or a null scene is logged and ends the request with
// false, before the director is touched.
Navigation::Scenes& scenes() {
    static Navigation::Scenes installed;
    return installed;
}

void replaceWith(std::shared_ptr<eng::Scene> next, SceneTransition transition) {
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
}

// Built now when its groups are in; else held as its factory until they are (the page is fetching them).
template <class Factory, class... Args>
Navigation::Prepared build(std::vector<std::string> groups, const Factory& factory, const char* what,
                           SceneTransition transition, Args... args) {
    if (!factory) {
        eng::log::error("navigation", std::string("no factory for the ") + what);
        return {};
    }
    Navigation::Prepared next;
    next.groups = std::move(groups);
    next.what = what;
    next.transition = transition;
    if (!eng::asset_groups::areIn(next.groups)) {
        next.later = [=] { return factory(args...); };
        return next;
    }
    next.scene = factory(args...);
    if (!next.scene) {
        eng::log::error("navigation", std::string("the ") + what + " could not be built; staying");
        return {};
    }
    return next;
}

}  // namespace

void Navigation::setScenes(Scenes installed) { scenes() = std::move(installed); }

Navigation::Prepared Navigation::prepareTitle(SceneTransition transition) {
    return build({"title"}, scenes().title, "title", transition);
}

Navigation::Prepared Navigation::prepareSelectLevel(SceneTransition transition) {
    return build({"select"}, scenes().selectLevel, "level selection", transition);
}

Navigation::Prepared Navigation::prepareLevel(int level, SceneTransition transition) {
    // A first game opens the how-to-play pages over the board.
    std::vector<std::string> groups{"play"};
    if (!Progress::howToPlaySeen()) groups.push_back("help");
    return build(std::move(groups), scenes().play, "play scene", transition, level);
}

bool Navigation::start(Prepared next) {
    if (!next) return false;
    // Through the one wait even when nothing is missing: a tap that needs nothing more wins over one waiting.
    std::vector<std::string> groups = std::move(next.groups);  // before the lambda takes `next`
    eng::asset_groups::whenIn(std::move(groups), [next = std::move(next)]() mutable {
        std::shared_ptr<eng::Scene> scene = next.scene ? std::move(next.scene) : next.later();
        if (!scene) {
            eng::log::error("navigation", std::string("the ") + next.what + " could not be built; staying");
            return;
        }
        replaceWith(std::move(scene), next.transition);
    });
    return true;
}

bool Navigation::toTitle(SceneTransition transition) { return start(prepareTitle(transition)); }

bool Navigation::toSelectLevel(SceneTransition transition) { return start(prepareSelectLevel(transition)); }

bool Navigation::toLevel(int level, SceneTransition transition) { return start(prepareLevel(level, transition)); }
