// The logo scene: plays "Rogo" once at 1.5 times its size in the middle of the screen; the animation's event
// replaces the scene by the title with no transition. Touches do nothing. A logo file that is missing or has no
// "Rogo" armature and movement would leave a black screen for good, so the scene then goes on to the title in
// its first frame and logs why.
#include "scenes/logo/logo_scene.h"

#include "engine/armature/armature.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "state/navigation.h"

namespace {
constexpr const char* kLogoFile = "Rogo/Rogo.ExportJson";
constexpr const char* kLogoName = "Rogo";
}  // namespace

std::shared_ptr<eng::Scene> LogoScene::createScene() { return eng::sceneWith(create()); }

std::shared_ptr<LogoScene> LogoScene::create() { return eng::createLayer<LogoScene>(); }

LogoScene::~LogoScene() = default;

bool LogoScene::init() {
    if (!eng::Layer::init()) return false;
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();

    eng::ArmatureDataCache* cache = eng::ArmatureDataCache::getInstance();
    cache->addFile(kLogoFile);
    auto armature = eng::Armature::create(kLogoName);
    if (!cache->find(kLogoName) || !armature->getAnimation()->hasMovement(kLogoName)) {
        eng::log::error("logo",
                        std::string("no \"") + kLogoName + "\" movement in " + kLogoFile + "; going on to the title");
        scheduleOnce([this] { toTitle(); }, 0.0f, "toTitle");
        return true;
    }
    logo = armature.get();
    logo->getAnimation()->play(kLogoName, -1, -1);
    logo->setScale(1.5f);
    // Registered after play(), so the start of the movement is not taken for its end.
    logo->getAnimation()->setMovementEventCallback(
        [this](eng::Armature*, eng::MovementEventType, const std::string&) { toTitle(); });
    logo->setPosition(visible.width / 2, visible.height / 2);
    addChild(armature);
    return true;
}

void LogoScene::toTitle() {
    if (leaving) return;
    leaving = true;
    Navigation::toTitle(SceneTransition::None);
}
