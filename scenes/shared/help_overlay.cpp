// The how-to-play overlay shared by the title and the play scene.
#include "scenes/shared/help_overlay.h"

#include <memory>
#include <utility>

#include "engine/core/actions.h"
#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "state/common_item.h"

namespace {

std::shared_ptr<eng::Label> outlinedLabel(const std::string& text) {
    auto label = eng::Label::createWithTTF(text, "Font/nikumaru.otf", 22);
    label->setTextColor(eng::colors::kWhite);
    label->enableOutline({90, 61, 27, 255}, 3);
    label->setVisible(false);
    return label;
}

}  // namespace

std::string HelpOverlay::helpPicture(int page) {
    return "back/Gamesetumei/" + std::to_string(CommonItem::sharedCommonItem()->helpLanguage) + std::to_string(page) +
           ".png";
}

void HelpOverlay::buildHelpOverlay(eng::Node& layer, eng::Size visible, float bottomMargin, float topMargin, int z,
                                   Taps taps) {
    const float w = visible.width;
    const float h = visible.height;
    helpPage = 1;

    auto mask = eng::Sprite::create("back/BG_Mask.png");
    mask->setPosition(w / 2, h / 2);
    mask->setVisible(false);
    helpMask = mask.get();
    layer.addChild(mask, z);

    auto image = eng::Sprite::create(helpPicture(1));
    image->setPosition(w / 2, bottomMargin + (h - topMargin - bottomMargin) / 2);
    image->setVisible(false);
    helpImage = image.get();
    layer.addChild(image, z + 1);
    const eng::Vec2 p = image->getPosition();
    const eng::Size ps = image->getContentSize();

    auto addMenu = [&layer, z](std::shared_ptr<eng::MenuItem> item) {
        auto menu = eng::Menu::create({std::move(item)});
        menu->setPosition(0, 0);
        menu->setVisible(false);
        layer.addChild(menu, z + 2);
        return menu.get();
    };
    auto left =
        eng::MenuItem::create("back/Gamesetumei/Hidari.png", "back/Gamesetumei/Hidari_p.png", std::move(taps.back));
    const eng::Size ls = left->getContentSize();
    left->setPosition(p.x - ps.width / 2 + 15 + ls.width / 2 + 20, p.y - ps.height / 2 + 30 + ls.height / 2);
    helpBackMenu = addMenu(left);

    auto right =
        eng::MenuItem::create("back/Gamesetumei/Migi.png", "back/Gamesetumei/Migi_p.png", std::move(taps.next));
    const eng::Size rs = right->getContentSize();
    const float arrowY = p.y - ps.height / 2 + 30 + rs.height / 2;
    right->setPosition(p.x + ps.width / 2 - 15 - rs.width / 2 - 20, arrowY);
    helpNextMenu = addMenu(right);

    auto pageLabel = outlinedLabel("1");
    pageLabel->setPosition(w / 2 - 15 - 18, arrowY);
    helpPageLabel = pageLabel.get();
    layer.addChild(pageLabel, z + 2);
    auto totalLabel = outlinedLabel("       /  4");
    totalLabel->setPosition(w / 2 - 10, arrowY);
    helpTotalLabel = totalLabel.get();
    layer.addChild(totalLabel, z + 2);

    auto close =
        eng::MenuItem::create("back/Gamesetumei/Tojiru.png", "back/Gamesetumei/Tojiru_p.png", std::move(taps.close));
    close->setPosition(p.x + ps.width / 2 - 40, p.y + ps.height / 2 - 40);
    helpCloseMenu = addMenu(close);
}

void HelpOverlay::openHelpOverlay() {
    helpPage = 1;
    helpPageLabel->setString("1");
    helpImage->setTexture(helpPicture(1));
    helpImage->setScale(0);
    helpImage->setVisible(true);
    helpMask->setVisible(true);
    // The controls come up only once the page has zoomed in, so they cannot be tapped before.
    helpImage->stopAllActions();
    helpImage->runAction(eng::sequence(
        {eng::ScaleTo::create(0.1, 1.0f), eng::CallFunc::create([this] { setHelpControlsVisible(true); })}));
}

bool HelpOverlay::turnHelpPage(int step) {
    const int page = helpPage + step;
    if (page < 1 || page > 4) return false;
    helpPage = page;
    helpPageLabel->setString(std::to_string(helpPage));
    helpImage->setTexture(helpPicture(helpPage));
    return true;
}

void HelpOverlay::hideHelpOverlay() {
    helpImage->stopAllActions();
    helpMask->setVisible(false);
    setHelpControlsVisible(false);
}

void HelpOverlay::setHelpControlsVisible(bool visible) {
    helpImage->setVisible(visible);
    helpBackMenu->setVisible(visible);
    helpNextMenu->setVisible(visible);
    helpCloseMenu->setVisible(visible);
    helpPageLabel->setVisible(visible);
    helpTotalLabel->setVisible(visible);
}
