// The play scene's factories, its build from its parts (each button an input of the table), the start of a
// level, the how-to-play pages of a first play, entering and leaving.
#include <random>
#include <string>

#include "engine/armature/armature.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/platform/driver.h"
#include "levels/level_data.h"
#include "scenes/play/game_scene.h"
#include "scenes/play/play_nodes.h"
#include "scenes/play/play_tags.h"
#include "state/common_item.h"
#include "state/progress.h"
#include "state/sound_effect.h"

namespace {

// Animation data of the confetti, the parent cat, the cats and the five sushi kinds, in load order.
constexpr const char* kArmatureFiles[] = {
    "Conplete/Blue/Blue.ExportJson",           "Conplete/Green/Green.ExportJson",
    "Conplete/Orenge/Orenge.ExportJson",       "Conplete/Pink/Pink.ExportJson",
    "Conplete/Purple/Purple.ExportJson",       "Conplete/Yellow/Yellow.ExportJson",
    "back/Animation/Oya/Oya.ExportJson",       "back/Animation/Nekodassyutu/Nekodassyutu.ExportJson",
    "back/Animation/sushi0/sushi0.ExportJson", "back/Animation/sushi1/sushi1.ExportJson",
    "back/Animation/sushi2/sushi2.ExportJson", "back/Animation/sushi3/sushi3.ExportJson",
    "back/Animation/sushi4/sushi4.ExportJson",
};

}  // namespace

std::shared_ptr<eng::Scene> GameScene::createScene(int level) { return eng::sceneWith(create(level)); }

std::shared_ptr<GameScene> GameScene::create(int level) { return eng::createLayer<GameScene>(level); }

// The touch listener and back key handler registered in init capture this raw pointer, so they are
// removed here, before a later event could call into a destroyed scene.
GameScene::~GameScene() { eng::Director::getInstance()->touchDispatcher().removeListenersFor(this); }

bool GameScene::init() {
    if (!eng::Layer::init()) return false;
    CommonItem* ci = CommonItem::sharedCommonItem();

    screen_ = ScreenLayout::current();
    const eng::Size visible = screen_.visible;
    totalStars_ = Progress::totalStars();

    for (const char* file : kArmatureFiles) eng::ArmatureDataCache::getInstance()->addFile(file);

    auto listener = eng::TouchListener::create();
    listener->onTouchesEnded = [this](const std::vector<eng::Touch>& touches) { onTouchesEnded(touches); };
    // A button pressed by a key leaves no touch on its way to the board: a new touch starts clean.
    listener->onTouchesBegan = [this](const std::vector<eng::Touch>&) { touchTakenByButton_ = false; };
    eng::Director::getInstance()->touchDispatcher().addListener(listener, this);
    eng::Director::getInstance()->touchDispatcher().addBackKeyHandler([this] { onBackKey(); }, this);
    if (eng::driver::sessionRunning()) {
        confetti_.seed(static_cast<std::mt19937::result_type>(eng::driver::seed()));
    } else {
        confetti_.seed(std::random_device{}());
    }

    boardView_ = std::make_unique<porcamo::play::BoardView>(*this, screen_);
    buildKeys();
    play_ = porcamo::rules::Play::start(porcamo::rules::boardFromLayout(porcamo::levels::layout(level_ - 1)),
                                        porcamo::levels::moveLimit(level_ - 1));
    boardView_->layOut(play_.board);

    hud_.build(
        *this, visible, boardView_->fieldTop(),
        {.language = ci->imageLanguage(), .level = level_, .catCount = play_.catCount, .movesLeft = play_.movesLeft},
        [this] { act(Input::PauseButton); });
    clearPanel_.build(*this, visible, screen_.playBanner, level_,
                      {.end = [this] { act(Input::ClearEnd); },
                       .share = [this] { act(Input::ClearShare); },
                       .next = [this] { act(Input::ClearNext); }});
    review_.build(*this, visible,
                  {.now = [this] { act(Input::ReviewNow); }, .later = [this] { act(Input::ReviewLater); }});
    notClearPanel_.build(*this, visible, ci->imageLanguage(),
                         {.retry = [this] { act(Input::LossRetry); }, .title = [this] { act(Input::LossTitle); }});
    pauseMenu_ = std::make_unique<porcamo::play::PauseMenu>(
        *this, visible,
        porcamo::play::PauseMenu::Taps{.back = [this] { act(Input::PauseBack); },
                                       .retry = [this] { act(Input::PauseRetry); },
                                       .giveUp = [this] { act(Input::PauseGiveUp); },
                                       .hint = [this] { act(Input::PauseHint); }});

    if (!Progress::howToPlaySeen()) {
        // Closed for good by its close button: the board waits until then.
        help_.build(
            *this, visible, screen_.bottomMargin, 0, porcamo::play::z::kHelp,
            {.mayTap = [this] { return takes(Input::HelpPage); }, .closed = [this] { act(Input::HelpClosed); }});
        act(Input::FirstPlay);
    }

    porcamo::music::start("sound/game.ogg", 1.0f);
    porcamo::music::readyEffects();

    reviewDone_ = Progress::reviewDone();
    if (screen_.playBanner) banner_.fetch(visible);
    return true;
}

// Replaces the play and then refreshes what shows it: pieces, freed cats, cat total and moves. It
// changes neither level_ nor the phase, so the caller handles those, as nextLevel does around
// restartLevel.
void GameScene::startLevel(const porcamo::rules::Board& board, int moves) {
    play_ = porcamo::rules::Play::start(board, moves);
    // A hint refers to cells of the old board, so it ends before the new pieces are laid out.
    if (hint_) hint_->dismiss();
    boardView_->layOut(play_.board);
    hud_.setCatsFreed(0);
    hud_.setCatCount(play_.catCount);
    hud_.setMovesLeft(play_.movesLeft);
}

// Reads level_ as it stands, so nextLevel raises it first: going from 5 to 6 loads index 5.
void GameScene::restartLevel() {
    startLevel(porcamo::rules::boardFromLayout(porcamo::levels::layout(level_ - 1)),
               porcamo::levels::moveLimit(level_ - 1));
}

void GameScene::openHelp(const InputArgs&) {
    phase_.go(Phase::HelpOpen);
    help_.open();
}

void GameScene::closeHelp(const InputArgs&) {
    Progress::setHowToPlaySeen();
    phase_.go(Phase::Ready);
}

void GameScene::leaveFor(Navigation::Prepared next) {
    if (!next) return;  // logged; the phase, and what takes a tap, stay as they were
    // Late banner replies must not reach a scene on its way out (they ask the phase).
    phase_.go(Phase::Leaving);
    Navigation::start(std::move(next));
}

void GameScene::onEnter() {
    eng::Layer::onEnter();
    scheduleUpdate();
}

// Only the per-frame update is scheduled again by onEnter; other callbacks dropped here are not
// restored.
void GameScene::onExit() {
    eng::Layer::onExit();
    unscheduleUpdate();
    unscheduleAllCallbacks();
    cleanup();
}

void GameScene::update(float) { updateKeys(); }
