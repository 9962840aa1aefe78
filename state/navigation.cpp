// Scene changes: builds the next scene through the shell's factory and replaces
// the running one.
#include "state/navigation.h"

#include <string>
#include <utility>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/transitions.h"
#include "state/common_item.h"

namespace {

Navigation::Scenes& scenes() {
    static Navigation::Scenes installed;
    return installed;
}

bool replaceWith(const Navigation::Factory& factory, const char* what, int sceneId, SceneTransition transition) {
    if (!factory) {
        eng::log::error("navigation", std::string("no factory for the ") + what);
        return false;
    }
    std::shared_ptr<eng::Scene> next = factory();
    if (!next) {
        eng::log::error("navigation", std::string("the ") + what + " could not be built; staying");
        return false;
    }
    CommonItem::sharedCommonItem()->sceneId = sceneId;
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

}  // namespace

void Navigation::setScenes(Scenes installed) { scenes() = std::move(installed); }

bool Navigation::toTitle(SceneTransition transition) { return replaceWith(scenes().title, "title", 0, transition); }

bool Navigation::toSelectLevel(SceneTransition transition) {
    return replaceWith(scenes().selectLevel, "level selection", 1, transition);
}

bool Navigation::toLevel(int level, SceneTransition transition) {
    // The play scene's build reads the level, so it is set first and put back
    // when the build fails.
    CommonItem* ci = CommonItem::sharedCommonItem();
    const int previous = ci->level;
    ci->level = level;
    if (replaceWith(scenes().play, "play scene", 2, transition)) return true;
    ci->level = previous;
    return false;
}
