// The pause menu's nodes.
#include "scenes/play/pause_menu.h"

#include <string>

#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "scenes/play/play_nodes.h"
#include "scenes/play/play_tags.h"

namespace porcamo::play {

// Puts a window with four buttons over a stopped scene and undoes both again. open pauses the
// scene's children, then adds the window under a tag and the button menus with pointers in nodes_;
// close resumes the scene, removes them and clears the pointers. The button callbacks reach taps_
// through this object, so it must outlive the open menu.
PauseMenu::PauseMenu(eng::Node& scene, eng::Size visible, Taps taps)
    : scene_(scene), visible_(visible), taps_(std::move(taps)) {}

void PauseMenu::open(int language) {
    const float w = visible_.width;
    const float h = visible_.height;
    // This comes before the window and the buttons are added, or they would be paused along with
    // the rest.
    for (const auto& child : scene_.getChildren()) child->pause();
    const std::string lang = std::to_string(language);

    auto window = eng::Sprite::create("back/Window.png");
    window->setPosition(w / 2, h / 2);
    scene_.addChild(window, z::kPauseWindow, kPauseWindowTag);
    const eng::Size windowSize = window->getContentSize();

    auto back = eng::MenuItem::create("back/b_gback.png", "back/b_gback_p.png", [this](eng::Node*) { taps_.back(); });
    back->setPosition(window->getPositionX() + windowSize.width / 2 - 40,
                      window->getPositionY() + windowSize.height / 2 - 40);
    nodes_.backMenu = addButton(scene_, back, z::kPauseButtons);

    // The hint sits in the window's other top corner, the back button's mirror.
    auto hint = eng::MenuItem::create("back/b_hint.png", "back/b_hint_p.png", [this](eng::Node*) { taps_.hint(); });
    hint->setPosition(window->getPositionX() - windowSize.width / 2 + 40,
                      window->getPositionY() + windowSize.height / 2 - 40);
    nodes_.hintMenu = addButton(scene_, hint, z::kPauseButtons);

    auto retry = eng::MenuItem::create("back/Retry" + lang + ".png", "back/Retry_Push" + lang + ".png",
                                       [this](eng::Node*) { taps_.retry(); });
    // Retry and give up leave a gap of 30 around the screen's middle: with pictures 60 high, retry
    // is centred 45 below it and give up 45 above.
    retry->setPosition(w / 2, h / 2 - retry->getContentSize().height / 2 - 15);
    nodes_.retryMenu = addButton(scene_, retry, z::kPauseButtons);

    auto giveUp = eng::MenuItem::create("back/Giveup" + lang + ".png", "back/Giveup_Push" + lang + ".png",
                                        [this](eng::Node*) { taps_.giveUp(); });
    giveUp->setPosition(w / 2, h / 2 + giveUp->getContentSize().height / 2 + 15);
    nodes_.giveUpMenu = addButton(scene_, giveUp, z::kPauseGiveUp);
}

void PauseMenu::close() {
    scene_.resume();
    for (const auto& child : scene_.getChildren()) child->resume();
    scene_.removeChildByTag(kPauseWindowTag);
    // Without an open menu these pointers are null and are passed over.
    for (eng::Menu* menu : {nodes_.backMenu, nodes_.giveUpMenu, nodes_.retryMenu, nodes_.hintMenu})
        if (menu) scene_.removeChild(menu);
    // Left set, they would point at removed nodes, and isOpen, which reads backMenu, would still
    // say the menu is up.
    nodes_.backMenu = nodes_.giveUpMenu = nodes_.retryMenu = nodes_.hintMenu = nullptr;
}

}  // namespace porcamo::play
