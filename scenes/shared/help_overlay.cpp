// The how-to-play overlay shared by the title and the play scene.
#include "scenes/shared/help_overlay.h"

#include <memory>
#include <utility>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "engine/services/asset_groups.h"
#include "state/common_item.h"
#include "state/sound_effect.h"

namespace {

// Builds the overlay's nodes once, hidden, and afterwards only shows, hides and re-textures them.
// build() must run before open() or hide(), which use the node pointers unchecked. open() waits
// for the pictures and openNow() zooms in page 1, then shows the controls; the arrows go through
// turnPage(), while the close button and the back key share tapClose(). The node pointers do not
// own their nodes; the layer does.
constexpr const char* kButtonSound = "sound/button1.ogg";

// Starts hidden like the other parts, so that setControlsVisible() decides when it appears.
std::shared_ptr<eng::Label> outlinedLabel(const std::string& text) {
    auto label = eng::Label::createWithTTF(text, "Font/nikumaru.otf", 22);
    label->setTextColor(eng::colors::kWhite);
    label->enableOutline({90, 61, 27, 255}, 3);
    label->setVisible(false);
    return label;
}

}  // namespace

// The language index and the page are joined with nothing between them: index 1 and page 3 give
// "back/Gamesetumei/13.png".
std::string HelpOverlay::pagePicture(int page) {
    return "back/Gamesetumei/" + std::to_string(CommonItem::sharedCommonItem()->helpLanguage()) + std::to_string(page) +
           ".png";
}

void HelpOverlay::build(eng::Node& layer, eng::Size visible, float bottomMargin, float topMargin, int z, Hooks hooks) {
    hooks_ = std::move(hooks);
    const float w = visible.width;
    const float h = visible.height;
    page_ = 1;

    auto mask = eng::Sprite::create("back/BG_Mask.png");
    mask->setPosition(w / 2, h / 2);
    mask->setVisible(false);
    mask_ = mask.get();
    layer.addChild(mask, z);

    auto image = eng::Sprite::create(pagePicture(1));
    image->setPosition(w / 2, bottomMargin + (h - topMargin - bottomMargin) / 2);
    image->setVisible(false);
    image_ = image.get();
    layer.addChild(image, z + kPageAbove);
    const eng::Vec2 p = image->getPosition();
    // The arrows and the close button are placed from the size of page 1's picture and do not move
    // when another page is shown.
    const eng::Size ps = image->getContentSize();

    // Each button gets its own menu at the origin, so it can be shown or hidden separately and its
    // position reads in the layer's coordinates.
    auto addMenu = [&layer, z](std::shared_ptr<eng::MenuItem> item) {
        auto menu = eng::Menu::create({std::move(item)});
        menu->setPosition(0, 0);
        menu->setVisible(false);
        layer.addChild(menu, z + kControlsAbove);
        return menu.get();
    };
    auto left = eng::MenuItem::create("back/Gamesetumei/Hidari.png", "back/Gamesetumei/Hidari_p.png",
                                      [this](eng::Node*) { turnPage(-1); });
    const eng::Size ls = left->getContentSize();
    // With a 600 by 800 page centred at (320, 568) and an arrow 60 by 60, this gives x = 320 - 300
    // + 15 + 30 + 20 = 85 and y = 568 - 400 + 30 + 30 = 228.
    left->setPosition(p.x - ps.width / 2 + 15 + ls.width / 2 + 20, p.y - ps.height / 2 + 30 + ls.height / 2);
    backMenu_ = addMenu(left);

    auto right = eng::MenuItem::create("back/Gamesetumei/Migi.png", "back/Gamesetumei/Migi_p.png",
                                       [this](eng::Node*) { turnPage(+1); });
    const eng::Size rs = right->getContentSize();
    const float arrowY = p.y - ps.height / 2 + 30 + rs.height / 2;
    right->setPosition(p.x + ps.width / 2 - 15 - rs.width / 2 - 20, arrowY);
    nextMenu_ = addMenu(right);

    auto pageLabel = outlinedLabel("1");
    pageLabel->setPosition(w / 2 - 15 - 18, arrowY);
    pageLabel_ = pageLabel.get();
    layer.addChild(pageLabel, z + kControlsAbove);
    auto totalLabel = outlinedLabel("       /  4");
    totalLabel->setPosition(w / 2 - 10, arrowY);
    totalLabel_ = totalLabel.get();
    layer.addChild(totalLabel, z + kControlsAbove);

    auto close = eng::MenuItem::create("back/Gamesetumei/Tojiru.png", "back/Gamesetumei/Tojiru_p.png",
                                       [this](eng::Node*) { tapClose(); });
    close->setPosition(p.x + ps.width / 2 - 40, p.y + ps.height / 2 - 40);
    closeMenu_ = addMenu(close);
}

void HelpOverlay::open() {
    // A page may still be fetching the pages: they open as they arrive, unless the overlay is gone by then.
    std::weak_ptr<eng::Node> alive = mask_->shared_from_this();
    // The callback may run later and holds a raw this. The overlay is a plain member with no
    // shared ownership, so the mask's weak pointer stands in for its lifetime.
    eng::asset_groups::whenIn({"help"}, [this, alive] {
        if (!alive.expired()) openNow();
    });
}

void HelpOverlay::openNow() {
    page_ = 1;
    pageLabel_->setString("1");
    image_->setTexture(pagePicture(1));
    // The zoom starts from nothing on each opening, since the last one left the scale at 1.
    image_->setScale(0);
    image_->setVisible(true);
    mask_->setVisible(true);
    // The controls come up only once the page has zoomed in, so they cannot be tapped before.
    image_->stopAllActions();
    image_->runAction(
        eng::sequence({eng::ScaleTo::create(0.1, 1.0f), eng::CallFunc::create([this] { setControlsVisible(true); })}));
    // While the pages are up the back key closes them, as their close button does; the handler belongs to the
    // mask, so it takes over from the scene's own until the pages are hidden again.
    eng::TouchDispatcher& dispatcher = eng::Director::getInstance()->touchDispatcher();
    // Cleared first, so that opening twice in a row does not leave two back key handlers on the
    // mask.
    dispatcher.removeListenersFor(mask_);
    dispatcher.addBackKeyHandler([this] { tapClose(); }, mask_);
}

void HelpOverlay::turnPage(int step) {
    // Without a mayTap hook, taps are allowed.
    if (hooks_.mayTap && !hooks_.mayTap()) return;
    const int page = page_ + step;
    if (page < 1 || page > 4) return;
    page_ = page;
    pageLabel_->setString(std::to_string(page_));
    image_->setTexture(pagePicture(page_));
    porcamo::playSoundEffect(kButtonSound);
}

// Also runs for the back key, so mayTap can hold that off too. The closed hook comes last and
// finds the overlay already hidden.
void HelpOverlay::tapClose() {
    if (hooks_.mayTap && !hooks_.mayTap()) return;
    porcamo::playSoundEffect(kButtonSound);
    hide();
    if (hooks_.closed) hooks_.closed();
}

void HelpOverlay::hide() {
    eng::Director::getInstance()->touchDispatcher().removeListenersFor(mask_);
    // If closed during the zoom, the pending callback would otherwise bring the controls back
    // after they were hidden.
    image_->stopAllActions();
    mask_->setVisible(false);
    setControlsVisible(false);
}

// Covers the page picture as well as the controls; the mask is switched separately by openNow()
// and hide().
void HelpOverlay::setControlsVisible(bool visible) {
    image_->setVisible(visible);
    backMenu_->setVisible(visible);
    nextMenu_->setVisible(visible);
    closeMenu_->setVisible(visible);
    pageLabel_->setVisible(visible);
    totalLabel_->setVisible(visible);
}
