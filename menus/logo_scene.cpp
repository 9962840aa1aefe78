// PLACEHOLDER logo scene: shows nothing and replaces itself with the title in its first frame, without a
// transition, as the real one does when its animation ends.
#include "menus/logo_scene.h"

#include "app/navigation.h"

std::shared_ptr<eng::Scene> LogoScene::createScene() { return eng::sceneWith(create()); }

std::shared_ptr<LogoScene> LogoScene::create() { return eng::createLayer<LogoScene>(); }

bool LogoScene::init() { return eng::Layer::init(); }

void LogoScene::onEnter() {
    eng::Layer::onEnter();
    scheduleOnce([] { Navigation::toTitle(SceneTransition::None); }, 0.0f, "toTitle");
}
