// The keyboard's focus over the buttons of the running menus: reading order for Tab and left/right, the row
// above or below for up/down; only buttons that can take a touch, are focusable and stand on screen get it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/renderer.h"
#include "engine/core/touch.h"

namespace eng {

class Menu;
class MenuItem;
class Node;

class MenuFocus : public FocusRing {
public:
    // The one focus of the process; the first menu to enter puts it on the touch dispatcher.
    static MenuFocus& instance();
    void addMenu(Menu* menu);
    void removeMenu(Menu* menu);

    bool pressFocused() override;
    bool moveFocus(const std::string& key) override;
    void dropFocus() override;
    // The focused button, when it can still take the focus; null otherwise.
    MenuItem* focused() const;
    // Every button that can take the focus now, rows top down, each row left to right.
    std::vector<MenuItem*> readingOrder() const;
    // Puts the focus on this button (a scene's default one); null drops it.
    void focus(MenuItem* item);

private:
    std::vector<Menu*> menus_;
    std::weak_ptr<Node> focused_;
};

// A frame drawn around a focused item's box (in the item's own space).
void drawFocusFrame(Renderer& renderer, const Affine& toWorld, Size size);

}  // namespace eng
