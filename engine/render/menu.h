// Menus of picture buttons: a touch that begins and ends on an item fires its callback with the sender.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/touch.h"

namespace eng {

class Sprite;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Node* sender)>;
    MenuItem();
    // Shows the normal picture, the pressed one while a touch is held on it.
    static std::shared_ptr<MenuItem> create(const std::string& normalImage, const std::string& pressedImage,
                                            Callback callback);
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void setNormalImage(const std::string& path);
    void setPressedImage(const std::string& path);
    bool isPressed() const { return pressed_; }
    void setPressed(bool pressed);
    void activate();
    const char* dumpType() const override { return "menuitem"; }
    void dumpFields(nlohmann::json& out) const override;

private:
    Callback callback_;
    Sprite* normal_ = nullptr;
    Sprite* pressed_sprite_ = nullptr;
    std::string normalPath_, pressedPath_;
    bool enabled_ = true;
    bool pressed_ = false;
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
    void claimedTouchEnded(const Touch& touch) override;
    void claimedTouchCancelled(const Touch& touch) override;
    Node* claimerNode() override { return this; }

private:
    MenuItem* itemAt(Vec2 scenePoint) const;
    MenuItem* selected_ = nullptr;
    bool enabled_ = true;
};

}  // namespace eng
