// Menus of picture buttons: a touch that begins and ends on an item fires its callback with the sender.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/touch.h"

namespace eng {

class Texture;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Node* sender)>;
    MenuItem();
    // Shows the normal picture, the pressed one while a touch is held on it.
    static std::shared_ptr<MenuItem> create(const std::string& normalImage, const std::string& pressedImage,
                                            Callback callback);
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    void setEnabled(bool e) { enabled_ = e; }
    void setNormalImage(const std::string& path);
    void setPressedImage(const std::string& path);
    const std::string& getImagePath() const { return normalPath_; }  // the normal picture
    bool isPressed() const { return pressed_; }
    void setPressed(bool pressed);
    // Calls the callback with this item as the sender (when enabled); whether it did.
    bool activate();
    // Enabled, visible up to the root and not paused: the item can take a touch.
    bool acceptsTouches() const;
    // Whether the keyboard's focus may land here (a button that can take a touch yet does nothing, such as a
    // closed level, says no). The focused item shows a frame around it.
    void setFocusable(bool f) { focusable_ = f; }
    bool isFocusable() const { return focusable_; }
    bool isFocused() const { return focused_; }
    void setFocused(bool focused) { assign(focused_, focused); }
    void draw(Renderer& renderer, const Affine& toWorld, float opacity) override;
    const char* dumpType() const override { return "menuitem"; }
    // "image": the picture on show (the pressed one while pressed).
    void dumpFields(nlohmann::json& out) const override;

private:
    Texture* shown() const;
    Callback callback_;
    std::shared_ptr<Texture> normal_;
    std::shared_ptr<Texture> pressedTexture_;
    std::string normalPath_, pressedPath_;
    bool enabled_ = true;
    bool pressed_ = false;
    bool focusable_ = true;
    bool focused_ = false;
};

// Holds menu items and claims touches for them. A paused or hidden menu or item takes no touches.
class Menu : public Node, public TouchClaimer {
public:
    Menu();
    ~Menu() override;
    static std::shared_ptr<Menu> create(std::vector<std::shared_ptr<MenuItem>> items = {});
    void addItem(std::shared_ptr<MenuItem> item);
    void setEnabled(bool e) { enabled_ = e; }
    void onEnter() override;
    void onExit() override;
    const char* dumpType() const override { return "menu"; }

    bool claimTouchBegan(const Touch& touch) override;
    void claimedTouchMoved(const Touch& touch) override;
    bool claimedTouchEnded(const Touch& touch) override;
    void claimedTouchCancelled(const Touch& touch) override;
    Node* claimerNode() override { return this; }

    // Enabled, running, not paused and visible: its items can take touches and the focus.
    bool acceptsTouches() const;

private:
    // The topmost item under the point that can take a touch, or null.
    MenuItem* itemAt(Vec2 scenePoint) const;
    void release();
    std::weak_ptr<Node> selected_;
    int touchId_ = -1;
    bool enabled_ = true;
    bool registered_ = false;
};

}  // namespace eng
