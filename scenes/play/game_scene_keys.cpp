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

bool GameScene::boardTakesKeys() const {
    return phase_.is(porcamo::play::Phase::Ready) && play_.end == rules::MoveEnd::Playing;
}

bool GameScene::onKey(const std::string& key) {
    if (key == "h") {
        askHint();
        return true;
    }
    if (key == "enter" || key == "space") {
        // Nothing has the focus (a touch took it away, or none came yet): the panel's own button.
        if (eng::MenuItem* button = panelDefaultButton()) {
            eng::MenuFocus::instance().focus(button);
            button->activate();
            return true;
        }
    }
    if (!boardTakesKeys()) return false;  // the pause menu's and the panels' buttons take the keys
    if (key == "left" || key == "right" || key == "up" || key == "down") {
        eng::Director::getInstance()->touchDispatcher().dropFocus();
        cursor_->move(key, play_.board);
        return true;
    }
    if ((key == "enter" || key == "space") && cursor_->shown() && cursor_->cell()) {
        tapCell(*cursor_->cell());
        return true;
    }
    return false;
}

void GameScene::askHint() {
    if (!phase_.is(porcamo::play::Phase::Ready) && !phase_.is(porcamo::play::Phase::Paused)) return;
    if (play_.end != rules::MoveEnd::Playing) return;
    hint_->ask(play_);
}

void GameScene::updateKeys() {
    if (hint_->update()) {
        if (!hint_->pulsing().empty() && paused()) {
            togglePause();                // the group pulses on the board: the pause menu gives way to it
            touchTakenByButton_ = false;  // no touch is on its way: the hint came frames after its button
        } else if (hint_->noWinShown()) {
            if (!paused()) togglePause();
            hint_->placeNoticeUnder(getChildByTag(porcamo::play::kPauseWindowTag));
            pointAtRetry();
        }
    }
    // The pause button acts in play, and after a clear while it leads to the banner's link; under the panels
    // it is locked, and so takes no focus.
    const bool banner = banner_.shown() && !review_.shown() && getChildByTag(porcamo::play::kBannerTag);
    hud_.nodes().pauseItem->setFocusable(phase_.is(porcamo::play::Phase::Ready) || banner);
    const bool keys = eng::Director::getInstance()->touchDispatcher().isKeyboardInUse();
    if (!moveInProgress()) cursor_->follow(play_.board);
    // A panel come to rest gives its button the focus, so a player on the keyboard sees where Enter goes.
    if (keys && !eng::MenuFocus::instance().focused())
        if (eng::MenuItem* button = panelDefaultButton()) eng::MenuFocus::instance().focus(button);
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

// On to the next level after a clear (back to the title after the last one, which has no next), the level
// afresh after a loss. The review window, while it is up, holds the panel's buttons and takes none.
eng::MenuItem* GameScene::panelDefaultButton() const {
    const auto& clear = clearPanel_.nodes();
    if (phase_.is(porcamo::play::Phase::Cleared) && !review_.shown())
        return level_ < Progress::kLevels ? clear.nextItem : clear.endItem;
    if (phase_.is(porcamo::play::Phase::NotCleared)) return notClearPanel_.nodes().retryItem;
    return nullptr;
}

// The back key leaves, as a phone's back does: both panels' way back is their title button. Over the clear
// panel the review window is what is on top, and the back key answers it "later".
bool GameScene::panelBackKey() {
    if (phase_.is(porcamo::play::Phase::Cleared)) {
        if (review_.shown()) {
            reviewLater();
        } else {
            endToTitle();
        }
        return true;
    }
    if (phase_.is(porcamo::play::Phase::NotCleared)) {
        titleAfterLoss();
        return true;
    }
    return false;
}
