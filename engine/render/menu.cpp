// Menus and their picture items: the menu claims a touch that begins on an item that can take it, shows the
// pressed picture while the finger stays on it, and fires the item when the touch ends on it.
#include "engine/render/menu.h"

#include <nlohmann/json.hpp>

#include "engine/core/director.h"
#include "engine/core/renderer.h"
#include "engine/render/menu_focus.h"
#include "engine/render/texture.h"

namespace eng {

MenuItem::MenuItem() { anchor_ = {0.5f, 0.5f}; }

std::shared_ptr<MenuItem> MenuItem::create(const std::string& normalImage, const std::string& pressedImage,
                                           Callback callback) {
    auto item = std::make_shared<MenuItem>();
    item->setNormalImage(normalImage);
    if (!pressedImage.empty()) item->setPressedImage(pressedImage);
    item->setCallback(std::move(callback));
    return item;
}

void MenuItem::setNormalImage(const std::string& path) {
    normalPath_ = path;
    normal_ = TextureCache::getInstance()->get(path);
    touched();
    setContentSize(normal_ ? normal_->contentSize() : Size{});
}

void MenuItem::setPressedImage(const std::string& path) {
    pressedPath_ = path;
    pressedTexture_ = TextureCache::getInstance()->get(path);
    // This picture is on show only while the item is pressed; otherwise the swap changes nothing
    // visible and the item need not be marked.
    if (pressed_) touched();
}

void MenuItem::setPressed(bool pressed) { assign(pressed_, pressed); }

// Checks only the enabled flag and the callback, not visibility or pause. The callers do that
// first: claimedTouchEnded through itemAt, the keyboard through MenuFocus::focused.
bool MenuItem::activate() {
    if (!enabled_ || !callback_) return false;
    // The callback may remove this item (and its menu) from the scene: keep both alive until it returns.
    auto keep = weak_from_this().lock();
    // Runs a copy, because the callback may call setCallback on this item and so replace the
    // function while it is still executing.
    Callback cb = callback_;
    cb(this);
    return true;
}

bool MenuItem::acceptsTouches() const { return enabled_ && !isPaused() && isEffectivelyVisible(); }

// Falls back to the normal picture when no pressed one was set or loaded; null when that is
// missing too, and draw then shows nothing.
Texture* MenuItem::shown() const {
    if (pressed_ && pressedTexture_) return pressedTexture_.get();
    return normal_.get();
}

void MenuItem::draw(Renderer& renderer, const Affine& toWorld, float opacity) {
    Texture* t = shown();
    if (!t) return;
    // The source rectangle is in the picture's own pixels, while the size drawn is in design
    // units.
    const Rect whole(0, 0, static_cast<float>(t->pixelWidth()), static_cast<float>(t->pixelHeight()));
    // The normal picture fills the item; a pressed picture of another size keeps its own, from the
    // bottom-left corner.
    const Size size = t == normal_.get() ? contentSize_ : t->contentSize();
    renderer.drawTexture(*t, toWorld, size, whole, getColor(), opacity);
    // The frame follows the item's box, not the picture on show, so it keeps its place when a
    // pressed picture of another size appears.
    if (focused_ && enabled_) drawFocusFrame(renderer, toWorld, contentSize_);
}

void MenuItem::dumpFields(nlohmann::json& out) const {
    out["image"] = pressed_ && pressedTexture_ ? pressedPath_ : normalPath_;
    if (focused_) out["focused"] = true;
}

Menu::Menu() {
    anchor_ = {0.0f, 0.0f};
    setContentSize(Director::getInstance()->getVisibleSize());
}

Menu::~Menu() {
    // Dispatcher and focus hold raw pointers to this menu, so one destroyed without onExit must
    // still take itself off both lists.
    if (!registered_) return;
    Director::getInstance()->touchDispatcher().removeClaimer(this);
    MenuFocus::instance().removeMenu(this);
}

std::shared_ptr<Menu> Menu::create(std::vector<std::shared_ptr<MenuItem>> items) {
    auto menu = std::make_shared<Menu>();
    for (auto& item : items) menu->addItem(std::move(item));
    return menu;
}

void Menu::addItem(std::shared_ptr<MenuItem> item) {
    // Both values are read before the move: within a single call the arguments have no fixed
    // order, and the pointer could already be empty. The item must not be null.
    const int z = item->getLocalZOrder();
    const int tag = item->getTag();
    addChild(std::move(item), z, tag);
}

void Menu::onEnter() {
    Node::onEnter();
    if (!registered_) {
        Director::getInstance()->touchDispatcher().addClaimer(this);
        MenuFocus::instance().addMenu(this);
        registered_ = true;
    }
}

void Menu::onExit() {
    if (registered_) {
        Director::getInstance()->touchDispatcher().removeClaimer(this);
        MenuFocus::instance().removeMenu(this);
        registered_ = false;
    }
    // Without this a menu that leaves mid-touch would come back with its item still pressed, and
    // claimTouchBegan would refuse new touches.
    release();
    Node::onExit();
}

bool Menu::acceptsTouches() const { return enabled_ && isRunning() && !isPaused() && isEffectivelyVisible(); }

MenuItem* Menu::itemAt(Vec2 scenePoint) const {
    const auto& kids = getChildren();
    // Walks the children from last to first, so the topmost match wins. An item that cannot take a
    // touch is passed over and does not shield the ones below it.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->acceptsTouches()) continue;
        // Testing in the item's own space lets the plain box from (0, 0) to its content size serve
        // for moved, scaled or turned items as well.
        const Vec2 local = item->convertToNodeSpace(scenePoint);
        const Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

void Menu::release() {
    // The cast holds because claimTouchBegan is the only place that sets selected_, and it stores
    // a MenuItem. An item destroyed meanwhile just fails to lock.
    if (auto held = selected_.lock()) static_cast<MenuItem*>(held.get())->setPressed(false);
    selected_.reset();
    touchId_ = -1;
}

bool Menu::claimTouchBegan(const Touch& touch) {
    // One touch at a time: a second finger is refused while an item is held. If the held item has
    // been destroyed, selected_ has expired and a new touch is accepted.
    if (!acceptsTouches() || !selected_.expired()) return false;
    MenuItem* item = itemAt(touch.location);
    if (!item) return false;
    selected_ = item->weak_from_this();
    touchId_ = touch.id;
    item->setPressed(true);
    return true;
}

void Menu::claimedTouchMoved(const Touch& touch) {
    auto held = selected_.lock();
    if (!held || touch.id != touchId_) return;
    auto* item = static_cast<MenuItem*>(held.get());
    // Sliding off the item shows it unpressed and sliding back presses it again; the touch stays
    // bound to the item it began on.
    item->setPressed(itemAt(touch.location) == item);
}

bool Menu::claimedTouchEnded(const Touch& touch) {
    if (touch.id != touchId_) return false;
    // Locked before release() clears selected_. Releasing before the callback runs means the item
    // is unpressed and the menu ready for a new touch, whatever the callback does.
    auto held = selected_.lock();
    release();
    if (!held) return false;
    auto* item = static_cast<MenuItem*>(held.get());
    // A menu paused or hidden while the touch was held does not fire.
    if (!acceptsTouches() || itemAt(touch.location) != item) return false;
    // activate() holds only the item; this holds the menu, which the callback may drop from the
    // scene while this method is still running.
    auto keepMenu = weak_from_this().lock();
    return item->activate();
}

void Menu::claimedTouchCancelled(const Touch& touch) {
    if (touch.id == touchId_) release();
}

}  // namespace eng
