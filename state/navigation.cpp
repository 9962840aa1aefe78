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

template <class Factory, class... Args>
Navigation::Prepared build(const Factory& factory, const char* what, SceneTransition transition, Args... args) {
    if (!factory) {
        eng::log::error("navigation", std::string("no factory for the ") + what);
        return {};
    }
    std::shared_ptr<eng::Scene> next = factory(args...);
    if (!next) eng::log::error("navigation", std::string("the ") + what + " could not be built; staying");
    return {std::move(next), transition};
}

}  // namespace

void Navigation::setScenes(Scenes installed) { scenes() = std::move(installed); }

Navigation::Prepared Navigation::prepareTitle(SceneTransition transition) {
    return build(scenes().title, "title", transition);
}

Navigation::Prepared Navigation::prepareSelectLevel(SceneTransition transition) {
    return build(scenes().selectLevel, "level selection", transition);
}

Navigation::Prepared Navigation::prepareLevel(int level, SceneTransition transition) {
    return build(scenes().play, "play scene", transition, level);
}

bool Navigation::start(Prepared next) {
    if (!next) return false;
    replaceWith(std::move(next.scene), next.transition);
    return true;
}

bool Navigation::toTitle(SceneTransition transition) { return start(prepareTitle(transition)); }

bool Navigation::toSelectLevel(SceneTransition transition) { return start(prepareSelectLevel(transition)); }

bool Navigation::toLevel(int level, SceneTransition transition) { return start(prepareLevel(level, transition)); }
