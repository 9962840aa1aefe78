// Scene changes: builds the next scene through the shell's factory and replaces
// the running one.
#include "state/navigation.h"

#include <string>
#include <utility>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/transitions.h"

namespace {

// Turns a request for a scene into a director replacement. The shell's factories are installed
// first; each request then picks one, builds the scene with it and hands the result over, wrapped
// in the chosen transition. A missing factory or a null scene is logged and ends the request with
// false, before the director is touched.
Navigation::Scenes& scenes() {
    static Navigation::Scenes installed;
    return installed;
}

bool replaceWith(std::shared_ptr<eng::Scene> next, const char* what, SceneTransition transition) {
    // A factory reports failure by returning null; stopping here keeps the running scene.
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

template <class Factory, class... Args>
bool build(const Factory& factory, const char* what, SceneTransition transition, Args... args) {
    // Calling an empty std::function would throw, so a destination that was not installed is
    // reported instead.
    if (!factory) {
        eng::log::error("navigation", std::string("no factory for the ") + what);
        return false;
    }
    return replaceWith(factory(args...), what, transition);
}

}  // namespace

void Navigation::setScenes(Scenes installed) { scenes() = std::move(installed); }

bool Navigation::toTitle(SceneTransition transition) { return build(scenes().title, "title", transition); }

bool Navigation::toSelectLevel(SceneTransition transition) {
    return build(scenes().selectLevel, "level selection", transition);
}

bool Navigation::toLevel(int level, SceneTransition transition) {
    // The level travels through build's argument pack to the factory; the other two destinations
    // pass none.
    return build(scenes().play, "play scene", transition, level);
}
