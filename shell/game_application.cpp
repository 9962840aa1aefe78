// Launch steps, and the music pause/resume around background periods that respects the sound setting.
#include "shell/game_application.h"

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/game_settings.h"
#include "engine/platform/runner.h"
#include "engine/services/audio.h"
#include "scenes/logo/logo_scene.h"
#include "scenes/play/game_scene.h"
#include "scenes/select_level/select_level_scene.h"
#include "scenes/title/title_scene.h"
#include "state/common_item.h"
#include "state/game_settings.h"
#include "state/navigation.h"

void GameApplication::initSurfaceAttributes() {
    eng::SurfaceAttributes attrs;
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    eng::Application::setSurfaceAttributes(attrs);
}

bool GameApplication::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    if (!director->getRenderView()) director->setRenderView(eng::RenderView::create("My Game"));
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);
    director->setContentScaleFactor(2.0f);
    director->getRenderView()->setDesignResolutionSize(480.0f, 960.0f, eng::ResolutionPolicy::FixedWidth);
    // The window's --server or the script's server line; without one the game asks no promotion server.
    porcamo::settings::setPromotionServerBase(eng::game_settings::value(porcamo::settings::kPromotionServerSetting));
    // The title leaves out its advertisement on its first appearance after a cold start.
    CommonItem::sharedCommonItem()->skipInterstitial = true;
    // The shell is the one part that knows every scene; the scenes reach each other through Navigation.
    Navigation::setScenes({
        .title = [] { return TitleScene::createScene(); },
        .selectLevel = [] { return SelectLevelScene::createScene(); },
        .play = [](int level) { return GameScene::createScene(level); },
    });
    director->runWithScene(LogoScene::createScene());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
    CommonItem* ci = CommonItem::sharedCommonItem();
    ci->skipInterstitial = false;
    if (ci->soundOff == 0) eng::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void GameApplication::applicationWillEnterForeground() {
    CommonItem* ci = CommonItem::sharedCommonItem();
    ci->skipInterstitial = false;
    eng::Director::getInstance()->startAnimation();
    // Under the open pause menu the music stays paused until the player goes back to the game.
    const GameScene* game = GameScene::running();
    const bool pausedInPlay = game && game->paused();
    if (ci->soundOff == 0 && !pausedInPlay) eng::AudioEngine::getInstance()->resumeBackgroundMusic();
}
