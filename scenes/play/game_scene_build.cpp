// The play scene's factories, its build, the layout of a level, entering and leaving, and the per-frame
// update that hands a move from one phase to the next.
#include <cassert>
#include <string>

#include "engine/armature/armature.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/platform/driver.h"
#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "engine/services/audio.h"
#include "levels/level_data.h"
#include "scenes/play/game_scene.h"
#include "scenes/shared/screen_layout.h"
#include "state/common_item.h"
#include "state/progress.h"
#include "state/sound_effect.h"

namespace {

constexpr const char* kFont = "Font/nikumaru.otf";
constexpr eng::Color3B kCounterBrown{119, 92, 47};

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

std::shared_ptr<eng::Label> makeLabel(const std::string& text, float size, eng::Color3B colour) {
    auto label = eng::Label::createWithTTF(text, kFont, size);
    label->setTextColor(colour);
    return label;
}

}  // namespace

std::shared_ptr<eng::Scene> GameScene::createScene(int level) { return eng::sceneWith(create(level)); }

std::shared_ptr<GameScene> GameScene::create(int level) { return eng::createLayer<GameScene>(level); }

GameScene::~GameScene() { eng::Director::getInstance()->touchDispatcher().removeListenersFor(this); }

bool GameScene::init() {
    if (!eng::Layer::init()) return false;
    CommonItem* ci = CommonItem::sharedCommonItem();

    const ScreenLayout screen = ScreenLayout::current();
    visibleSize = screen.visible;
    const float w = visibleSize.width;
    bottomMargin = screen.bottomMargin;
    topMargin = 0;
    tallScreen = screen.tall;
    bannerEnabled = screen.playBanner;

    recountStars();

    for (const char* file : kArmatureFiles) eng::ArmatureDataCache::getInstance()->addFile(file);

    auto listener = eng::TouchListener::create();
    listener->onTouchesEnded = [this](const std::vector<eng::Touch>& touches) { onTouchesEnded(touches); };
    // A button pressed by a key leaves no touch on its way to the board: a new touch starts clean.
    listener->onTouchesBegan = [this](const std::vector<eng::Touch>&) { touchTakenByButton_ = false; };
    eng::Director::getInstance()->touchDispatcher().addListener(listener, this);
    eng::Director::getInstance()->touchDispatcher().addBackKeyHandler([this] { onBackKey(); }, this);
    if (eng::driver::sessionRunning()) {
        confettiRandom.seed(static_cast<std::mt19937::result_type>(eng::driver::seed()));
    } else {
        confettiRandom.seed(std::random_device{}());
    }

    auto back = eng::Sprite::create("back/gback.png");
    back->setAnchorPoint({0.5f, 0.0f});
    back->setPosition(w / 2, bottomMargin);
    addChild(back, 1);
    if (tallScreen) {
        auto strip = eng::Sprite::create("back/back1.png");
        strip->setAnchorPoint({0.5f, 0.0f});
        strip->setPosition(w / 2, 0);
        addChild(strip, 1);
    }
    auto field = eng::Sprite::create("back/field.png");
    field->setAnchorPoint({0.5f, 0.0f});
    field->setPosition(w / 2, bottomMargin);
    fieldSprite = field.get();
    addChild(field, 2);

    boardView_ = std::make_unique<porcamo::play::BoardView>(*this, bottomMargin, fieldTop());
    buildKeys();
    play_ = porcamo::rules::Play::start(porcamo::rules::boardFromLayout(porcamo::levels::layout(level - 1)),
                                        porcamo::levels::moveLimit(level - 1));
    boardView_->layOut(play_.board);

    buildHud();
    buildClearPanel();
    buildReviewWindow();
    buildNotClearPanel();

    if (!Progress::howToPlaySeen()) {
        // Closed for good by its close button: the board waits until then.
        help.build(*this, visibleSize, bottomMargin, topMargin, porcamo::play::z::kHelp,
                   {.mayTap = [this] { return phase_.is(porcamo::play::Phase::HelpOpen); },
                    .closed =
                        [this] {
                            Progress::setHowToPlaySeen();
                            phase_.go(porcamo::play::Phase::Ready);
                        }});
        phase_ = porcamo::play::PhaseMachine(porcamo::play::Phase::HelpOpen);
        help.open();
    }

    if (ci->soundOff == 0) {
        eng::AudioEngine* audio = eng::AudioEngine::getInstance();
        audio->setBackgroundMusicVolume(1.0f);
        audio->preloadBackgroundMusic("sound/game.ogg");
        audio->playBackgroundMusic("sound/game.ogg", true);
        audio->setEffectsVolume(1.0f);
    }

    reviewDone = Progress::reviewDone();
    if (bannerEnabled) bannerFetcher.fetch(visibleSize);
    return true;
}

// Curtain, pause button, the four counters and the parent cat on the field's counter.
void GameScene::buildHud() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    CommonItem* ci = CommonItem::sharedCommonItem();

    auto curtain = eng::Sprite::create("back/Noren" + std::to_string(ci->imageLanguage()) + ".png");
    const float curtainLine = h - curtain->getContentSize().height / 2 - 5;
    curtain->setPosition(w / 2, curtainLine);
    addChild(curtain, 3);

    auto pauseItem = eng::MenuItem::create("back/Itijiteisi.png", "back/Itijiteisi_push.png",
                                           [this](eng::Node* sender) { tapStop(sender); });
    pauseItem->setPosition(42, h - 56);
    pauseItem->setScale(1.3f);
    pauseItem_ = pauseItem.get();
    auto pauseMenu = eng::Menu::create({pauseItem});
    pauseMenu->setPosition(0, 0);
    // Over the parent cat (5): on screens just taller than 3 : 4 the cat stands
    // where the button is and would hide it.
    addChild(pauseMenu, 6);

    auto freed = makeLabel("0", 18, kCounterBrown);
    freed->setPosition(142, curtainLine - 9);
    catsFreedLabel = freed.get();
    addChild(freed, 4);
    auto cats = makeLabel(std::to_string(play_.catCount), 18, kCounterBrown);
    cats->setPosition(175, curtainLine - 9);
    catCountLabel = cats.get();
    addChild(cats, 4);
    auto levelText = makeLabel(std::to_string(level), 28, eng::colors::kWhite);
    levelText->setAnchorPoint({1.0f, 0.5f});
    levelText->setPosition(310, curtainLine - 17);
    levelLabel = levelText.get();
    addChild(levelText, 4);
    auto moves = makeLabel(std::to_string(play_.movesLeft), 28, eng::colors::kWhite);
    moves->setAnchorPoint({1.0f, 0.5f});
    moves->setPosition(455, curtainLine - 17);
    movesLabel = moves.get();
    addChild(moves, 4);

    auto parent = eng::Armature::create("Oya");
    parent->getAnimation()->play("Oya");
    parent->setAnchorPoint({0.5f, 0.0f});
    parent->setPosition(75, fieldTop() - 26);
    addChild(parent, 5);
}

void GameScene::startLevel(const porcamo::rules::Board& board, int moves) {
    play_ = porcamo::rules::Play::start(board, moves);
    if (hint_) hint_->dismiss();
    boardView_->layOut(play_.board);
    catsFreedLabel->setString("0");
    catCountLabel->setString(std::to_string(play_.catCount));
    movesLabel->setString(std::to_string(play_.movesLeft));
}

float GameScene::fieldTop() const { return fieldSprite->getPositionY() + fieldSprite->getContentSize().height; }

void GameScene::onEnter() {
    eng::Layer::onEnter();
    scheduleUpdate();
}

void GameScene::onExit() {
    eng::Layer::onExit();
    unscheduleUpdate();
    unscheduleAllCallbacks();
    cleanup();
}

void GameScene::update(float) {
    if (whenBoardAtRest_ && boardView_->atRest()) {
        const std::function<void()> next = std::move(whenBoardAtRest_);
        whenBoardAtRest_ = nullptr;
        next();
    }
    updateKeys();
}

void GameScene::soundPlay(std::string path) { porcamo::playSoundEffect(path); }

void GameScene::after(double delay, std::function<void()> fn) {
    runAction(eng::sequence({eng::DelayTime::create(delay), eng::CallFunc::create(std::move(fn))}));
}
