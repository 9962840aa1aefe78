// The how-to-play overlay of a first play: four pages over a dimming mask, opened by the build, closed for
// good by the close button.
#include <string>

#include "app/common_item.h"
#include "app/progress.h"
#include "engine/core/actions.h"
#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "game/game_scene.h"

namespace {

// The language number and the page number are joined with nothing between them: language 1, page 2
// gives "back/Gamesetumei/12.png".
std::string pagePicture(int page) {
    return "back/Gamesetumei/" + std::to_string(CommonItem::sharedCommonItem()->helpLanguage) + std::to_string(page) +
           ".png";
}

std::shared_ptr<eng::Label> outlinedLabel(const std::string& text) {
    auto label = eng::Label::createWithTTF(text, "Font/nikumaru.otf", 22);
    label->setTextColor(eng::colors::kWhite);
    label->enableOutline({90, 61, 27, 255}, 3);
    label->setVisible(false);
    return label;
}

}  // namespace

void GameScene::buildHelpOverlay() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    // Draw order is mask 19, page 20, controls 21. The help members are raw pointers that own
    // nothing, so they are good only while the nodes stay in the scene.
    auto mask = eng::Sprite::create("back/BG_Mask.png");
    mask->setPosition(w / 2, h / 2);
    mask->setVisible(false);
    helpMask = mask.get();
    addChild(mask, 19);

    auto image = eng::Sprite::create(pagePicture(1));
    // Centres the page between the two margins, not on the screen: with h 1000, top 100 and bottom
    // 200 the centre is 200 + 700 / 2 = 550.
    image->setPosition(w / 2, bottomMargin + (h - topMargin - bottomMargin) / 2);
    image->setVisible(false);
    helpImage = image.get();
    addChild(image, 20);
    // The controls are placed once from page 1's position and size; turning a page swaps the
    // texture and moves none of them.
    const eng::Vec2 p = image->getPosition();
    const eng::Size ps = image->getContentSize();

    // Each button gets its own menu so it can be shown or hidden alone. The menu sits at the
    // origin, so an item's position can be worked out in scene coordinates.
    auto addMenu = [this](std::shared_ptr<eng::MenuItem> item) {
        auto menu = eng::Menu::create({std::move(item)});
        menu->setPosition(0, 0);
        menu->setVisible(false);
        addChild(menu, 21);
        return menu.get();
    };
    auto left = eng::MenuItem::create("back/Gamesetumei/Hidari.png", "back/Gamesetumei/Hidari_p.png",
                                      [this](eng::Node* sender) { tapBack(sender); });
    const eng::Size ls = left->getContentSize();
    // Puts the arrow's left edge 35 inside the page and its lower edge 30 above the page's bottom:
    // page centre 320, page width 600, arrow width 80 gives x = 20 + 15 + 40 + 20 = 95.
    left->setPosition(p.x - ps.width / 2 + 15 + ls.width / 2 + 20, p.y - ps.height / 2 + 30 + ls.height / 2);
    helpBackMenu = addMenu(left);

    auto right = eng::MenuItem::create("back/Gamesetumei/Migi.png", "back/Gamesetumei/Migi_p.png",
                                       [this](eng::Node* sender) { tapNext(sender); });
    const eng::Size rs = right->getContentSize();
    const float arrowY = p.y - ps.height / 2 + 30 + rs.height / 2;
    right->setPosition(p.x + ps.width / 2 - 15 - rs.width / 2 - 20, arrowY);
    helpNextMenu = addMenu(right);

    auto pageLabel = outlinedLabel("1");
    pageLabel->setPosition(w / 2 - 15 - 18, arrowY);
    helpPageLabel = pageLabel.get();
    addChild(pageLabel, 21);
    // The leading spaces leave room for the separate page number label. The 4 is fixed text and
    // must agree with the limit in tapNext.
    auto totalLabel = outlinedLabel("       /  4");
    totalLabel->setPosition(w / 2 - 10, arrowY);
    helpTotalLabel = totalLabel.get();
    addChild(totalLabel, 21);

    auto close = eng::MenuItem::create("back/Gamesetumei/Tojiru.png", "back/Gamesetumei/Tojiru_p.png",
                                       [this](eng::Node* sender) { tapClose(sender); });
    close->setPosition(p.x + ps.width / 2 - 40, p.y + ps.height / 2 - 40);
    helpCloseMenu = addMenu(close);
}

// Input stays locked from here until tapClose releases it. Page, label and picture are all set
// back to 1, since tapClose leaves them where the player stopped.
void GameScene::openHelpOverlay() {
    inputLocked = true;
    helpPage = 1;
    helpPageLabel->setString("1");
    helpImage->setTexture(pagePicture(1));
    // Scaled to nothing before it is made visible, so the full-size page does not show ahead of
    // the zoom.
    helpImage->setScale(0);
    helpImage->setVisible(true);
    helpMask->setVisible(true);
    // The controls come up only once the page has zoomed in, so they cannot be tapped before.
    helpImage->runAction(eng::sequence(
        {eng::ScaleTo::create(0.1, 1.0f), eng::CallFunc::create([this] { setHelpControlsVisible(true); })}));
}

// The mask is not covered here: openHelpOverlay shows it before the zoom and tapClose hides it.
void GameScene::setHelpControlsVisible(bool visible) {
    helpImage->setVisible(visible);
    helpBackMenu->setVisible(visible);
    helpNextMenu->setVisible(visible);
    helpCloseMenu->setVisible(visible);
    helpPageLabel->setVisible(visible);
    helpTotalLabel->setVisible(visible);
}

void GameScene::tapBack(eng::Node*) {
    if (buttonLocked) return;
    buttonLocked = true;
    // On page 1 the tap changes nothing and makes no sound, which keeps helpPage from falling
    // below 1.
    if (helpPage > 1) {
        helpPage -= 1;
        helpPageLabel->setString(std::to_string(helpPage));
        helpImage->setTexture(pagePicture(helpPage));
        soundPlay("sound/button1.ogg");
    }
    buttonLocked = false;
}

void GameScene::tapNext(eng::Node*) {
    if (buttonLocked) return;
    buttonLocked = true;
    // Page 3 moves to 4; on page 4 the tap is ignored, so no picture past the last is asked for.
    if (helpPage < 4) {
        helpPage += 1;
        helpPageLabel->setString(std::to_string(helpPage));
        helpImage->setTexture(pagePicture(helpPage));
        soundPlay("sound/button1.ogg");
    }
    buttonLocked = false;
}

void GameScene::tapClose(eng::Node*) {
    if (buttonLocked) return;
    buttonLocked = true;
    soundPlay("sound/button1.ogg");
    helpMask->setVisible(false);
    setHelpControlsVisible(false);
    // Recorded only on closing, so turning the pages alone does not mark the help as seen.
    Progress::setHowToPlaySeen();
    inputLocked = false;
    buttonLocked = false;
}
