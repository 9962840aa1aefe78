// The play scene by keyboard and its hint: H (or the pause menu's hint button) asks for the move to make;
// the arrows move the board cursor and Enter or Space taps the piece under it. A tap, by key or touch, drops
// a hint still being searched for: the player's own move always goes first.
#include <string>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/render/menu.h"
#include "engine/render/menu_focus.h"
#include "engine/render/sprite.h"
#include "scenes/play/game_scene.h"
#include "scenes/play/play_tags.h"
#include "state/progress.h"

namespace rules = porcamo::rules;

void GameScene::buildKeys() {
    const eng::Sprite* field = boardView_->field();
    const eng::Vec2 fieldCentre{screen_.visible.width / 2, field->getPositionY() + field->getContentSize().height / 2};
    hint_ =
        std::make_unique<porcamo::play::HintGuide>(*this, *boardView_, fieldCentre, porcamo::play::z::kPauseGiveUp + 1);
    cursor_ = std::make_unique<porcamo::play::BoardCursor>(*this, *boardView_, porcamo::play::z::kFlyingCopy);
    eng::Director::getInstance()->touchDispatcher().addKeyHandler([this](const std::string& key) { return onKey(key); },
                                                                  this);
}

bool GameScene::boardTakesKeys() const { return takes(Input::CursorMove) && play_.end == rules::MoveEnd::Playing; }

bool GameScene::onKey(const std::string& key) {
    if (key == "h") {
        act(Input::Hint);
        return true;
    }
    const bool press = key == "enter" || key == "space";
    // Nothing has the focus (a touch took it away, or none came yet): the panel's own button.
    if (press && act(Input::PanelKey, InputArgs::pressing())) return true;
    if (!boardTakesKeys()) return false;  // the pause menu's and the panels' buttons take the keys
    if (key == "left" || key == "right" || key == "up" || key == "down")
        return act(Input::CursorMove, InputArgs::ofKey(key));
    if (press && cursor_->shown() && cursor_->cell()) return act(Input::CursorPress);
    return false;
}

void GameScene::moveCursor(const InputArgs& args) {
    eng::Director::getInstance()->touchDispatcher().dropFocus();
    cursor_->move(args.key, play_.board);
}

void GameScene::pressCursor(const InputArgs&) { tapCell(*cursor_->cell()); }

void GameScene::askHint(const InputArgs&) {
    if (play_.end != rules::MoveEnd::Playing) return;
    hint_->ask(play_);
}

void GameScene::tapPauseHint(const InputArgs& args) {
    soundPlay("sound/button1.ogg");
    askHint(args);
}

void GameScene::updateKeys() {
    if (hint_->update()) {
        if (!hint_->pulsing().empty()) {
            act(Input::HintFound);  // the group pulses on the board: the pause menu gives way to it
        } else if (hint_->noWinShown()) {
            act(Input::NoWinFound);
            hint_->placeNoticeUnder(getChildByTag(porcamo::play::kPauseWindowTag));
            pointAtRetry();
        }
    }
    // The pause button acts in play, and after a clear while it leads to the banner's link; under the panels
    // it is locked, and so takes no focus.
    const bool banner = bannerTakesTaps() && getChildByTag(porcamo::play::kBannerTag);
    hud_.nodes().pauseItem->setFocusable(takes(Input::BoardTouch) || banner);
    const bool keys = eng::Director::getInstance()->touchDispatcher().isKeyboardInUse();
    if (!moveInProgress()) cursor_->follow(play_.board);
    // A panel come to rest gives its button the focus, so a player on the keyboard sees where Enter goes.
    if (keys && !eng::MenuFocus::instance().focused()) act(Input::PanelKey);
    // A focused button is where Enter goes: the cursor steps aside until an arrow brings it back.
    const bool buttonFocused = eng::MenuFocus::instance().focused() != nullptr;
    cursor_->setShown(keys && !buttonFocused && boardTakesKeys() && cursor_->cell().has_value());
}

void GameScene::pointAtRetry() {
    eng::Menu* menu = pauseMenu_->nodes().retryMenu;
    if (!menu || menu->getChildren().empty()) return;
    eng::Node* retry = menu->getChildren().front().get();
    retry->runAction(eng::RepeatForever::create(
        eng::sequence({eng::ScaleTo::create(0.25, 1.1f), eng::ScaleTo::create(0.25, 1.0f)})));
}
