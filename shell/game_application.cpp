// Launch steps, and the music pause/resume around background periods that respects the sound setting.
#include "shell/game_application.h"

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/run_settings.h"
#include "engine/platform/runner.h"
#include "engine/services/audio.h"
#include "scenes/logo/logo_scene.h"
#include "scenes/play/game_scene.h"
#include "scenes/select_level/select_level_scene.h"
#include "scenes/title/title_scene.h"
#include "state/common_item.h"
#include "state/game_settings.h"
#include "state/navigation.h"
#include "state/running_layer.h"

namespace {

// A new screen shape (a window resized, a phone turned) lays the title and level selection out anew at
// once: a fresh copy of either loses nothing. A level keeps its shape, letterboxed, until it is left, since a
// fresh copy would lose its moves; so does the logo, whose time runs on. The scene after them is laid out
// anew once it is on show.
void layOutForScreen() {
    eng::Director* d = eng::Director::getInstance();
    if (d->frameVisibleSize() == d->getVisibleSize() || d->isInTransition() || d->isSceneChangePending()) return;
    if (porcamo::runningLayer<TitleScene>()) {
        d->fitVisibleToFrame();
        // The same title again, not a new visit: no advertisement.
        CommonItem::sharedCommonItem()->skipInterstitial = true;
        d->replaceScene(TitleScene::createScene());
    } else if (const SelectLevelScene* shown = porcamo::runningLayer<SelectLevelScene>()) {
        const int page = shown->currentPage;
        d->fitVisibleToFrame();
        auto again = SelectLevelScene::create();
        if (!again) return;
        if (page != again->currentPage) again->showPage(page);  // the page the player was looking at
        d->replaceScene(eng::sceneWith(again));
    }
}

}  // namespace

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
    porcamo::settings::setPromotionServerBase(eng::run_settings::value(porcamo::settings::kPromotionServerSetting));
    // The title leaves out its advertisement on its first appearance after a cold start.
    CommonItem::sharedCommonItem()->skipInterstitial = true;
    // The shell is the one part that knows every scene; the scenes reach each other through Navigation.
    Navigation::setScenes({
        .title = [] { return TitleScene::createScene(); },
        .selectLevel = [] { return SelectLevelScene::createScene(); },
        .play = [](int level) { return GameScene::createScene(level); },
    });
    static bool layoutHooked = false;  // the director keeps its hooks for the life of the process
    if (!layoutHooked) director->addSceneChangeHook(&layOutForScreen);
    layoutHooked = true;
    director->runWithScene(LogoScene::createScene());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
    CommonItem* ci = CommonItem::sharedCommonItem();
    ci->skipInterstitial = false;
    if (ci->soundOff == 0) eng::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void GameApplication::applicationScreenChanged() { layOutForScreen(); }

void GameApplication::applicationWillEnterForeground() {
    CommonItem* ci = CommonItem::sharedCommonItem();
    ci->skipInterstitial = false;
    eng::Director::getInstance()->startAnimation();
    // Under the open pause menu the music stays paused until the player goes back to the game.
    const GameScene* game = GameScene::running();
    const bool pausedInPlay = game && game->paused();
    if (ci->soundOff == 0 && !pausedInPlay) eng::AudioEngine::getInstance()->resumeBackgroundMusic();
}
