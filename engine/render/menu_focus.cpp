// The keyboard's focus over menu buttons: which buttons may take it, their reading order, and the frame.
#include "engine/render/menu_focus.h"

#include <algorithm>
#include <cmath>

#include "engine/core/director.h"
#include "engine/render/menu.h"

namespace eng {
namespace {

struct Placed {
    MenuItem* item;
    Vec2 centre;  // in world space
    float height;
};

Placed place(MenuItem* item) {
    const Size s = item->getContentSize();
    const Vec2 centre = item->convertToWorldSpace({s.width / 2, s.height / 2});
    const Vec2 top = item->convertToWorldSpace({s.width / 2, s.height});
    return {item, centre, std::abs(top.y - centre.y) * 2};
}

// Rows top down, each left to right: a button joins a row when its centre lies within half its height of the
// row's first centre.
std::vector<std::vector<Placed>> rowsOf(std::vector<Placed> placed) {
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.centre.y > b.centre.y; });
    std::vector<std::vector<Placed>> rows;
    for (const Placed& p : placed) {
        if (rows.empty() || std::abs(rows.back().front().centre.y - p.centre.y) >= std::max(p.height, 1.0f) / 2)
            rows.emplace_back();
        rows.back().push_back(p);
    }
    for (auto& row : rows)
        std::stable_sort(row.begin(), row.end(),
                         [](const Placed& a, const Placed& b) { return a.centre.x < b.centre.x; });
    return rows;
}

// A button waiting off screen (a panel that slides in later) can take a touch nobody can give it: the focus
// skips it too, like a hidden one.
bool onScreen(const MenuItem& item) {
    const Size s = item.getContentSize();
    const Vec2 centre = item.convertToWorldSpace({s.width / 2, s.height / 2});
    const Size visible = Director::getInstance()->getVisibleSize();
    return centre.x >= 0 && centre.y >= 0 && centre.x <= visible.width && centre.y <= visible.height;
}

bool canTakeFocus(const MenuItem& item) { return item.isFocusable() && item.acceptsTouches() && onScreen(item); }

}  // namespace

MenuFocus& MenuFocus::instance() {
    static MenuFocus focus;
    return focus;
}

void MenuFocus::addMenu(Menu* menu) {
    Director::getInstance()->touchDispatcher().setFocusRing(this);
    if (std::find(menus_.begin(), menus_.end(), menu) == menus_.end()) menus_.push_back(menu);
}

void MenuFocus::removeMenu(Menu* menu) { std::erase(menus_, menu); }

std::vector<MenuItem*> MenuFocus::readingOrder() const {
    std::vector<Placed> placed;
    for (Menu* menu : menus_) {
        if (!menu->acceptsTouches()) continue;
        for (const auto& child : menu->getChildren()) {
            auto* item = dynamic_cast<MenuItem*>(child.get());
            if (item && canTakeFocus(*item)) placed.push_back(place(item));
        }
    }
    std::vector<MenuItem*> order;
    for (const auto& row : rowsOf(std::move(placed)))
        for (const Placed& p : row) order.push_back(p.item);
    return order;
}

MenuItem* MenuFocus::focused() const {
    auto held = focused_.lock();
    if (!held) return nullptr;
    const auto order = readingOrder();
    auto* item = static_cast<MenuItem*>(held.get());
    return std::find(order.begin(), order.end(), item) != order.end() ? item : nullptr;
}

void MenuFocus::focus(MenuItem* item) {
    if (auto held = focused_.lock()) static_cast<MenuItem*>(held.get())->setFocused(false);
    focused_.reset();
    if (!item) return;
    focused_ = item->weak_from_this();
    item->setFocused(true);
}

void MenuFocus::dropFocus() { focus(nullptr); }

bool MenuFocus::pressFocused() {
    MenuItem* item = focused();
    if (!item) {
        dropFocus();  // it went out of reach (hidden, locked, gone): the next key starts afresh
        return false;
    }
    item->activate();
    return true;
}

bool MenuFocus::moveFocus(const std::string& key) {
    const bool forward = key == "tab" || key == "right" || key == "down";
    if (!forward && key != "backtab" && key != "left" && key != "up") return false;
    std::vector<Placed> placed;
    for (MenuItem* item : readingOrder()) placed.push_back(place(item));
    if (placed.empty()) {
        dropFocus();
        return false;
    }
    const auto rows = rowsOf(placed);
    std::vector<MenuItem*> order;
    for (const auto& row : rows)
        for (const Placed& p : row) order.push_back(p.item);
    MenuItem* current = focused();
    const auto at = std::find(order.begin(), order.end(), current);
    if (!current || at == order.end()) {
        focus(forward ? order.front() : order.back());
        return true;
    }
    const int n = static_cast<int>(order.size());
    const int i = static_cast<int>(at - order.begin());
    if (key == "up" || key == "down") {
        // The nearest button by its centre's column in the row above or below; at the edge the focus stays.
        std::size_t r = 0;
        while (std::none_of(rows[r].begin(), rows[r].end(), [&](const Placed& p) { return p.item == current; })) ++r;
        const std::size_t target = key == "up" ? r - 1 : r + 1;
        if ((key == "up" && r == 0) || target >= rows.size()) return true;
        const float x = place(current).centre.x;
        const auto nearest = std::min_element(
            rows[target].begin(), rows[target].end(),
            [&](const Placed& a, const Placed& b) { return std::abs(a.centre.x - x) < std::abs(b.centre.x - x); });
        focus(nearest->item);
        return true;
    }
    focus(order[static_cast<std::size_t>((i + (forward ? 1 : n - 1)) % n)]);
    return true;
}

void drawFocusFrame(Renderer& renderer, const Affine& toWorld, Size size) {
    // A dark band with a bright one inside it: seen on light and dark pictures alike.
    const struct {
        float margin, width;
        Color4B color;
    } bands[] = {{10, 8, {60, 36, 12, 230}}, {8, 4, {255, 214, 64, 255}}};
    for (const auto& b : bands) {
        const float x0 = -b.margin, y0 = -b.margin;
        const float w = size.width + 2 * b.margin, h = size.height + 2 * b.margin;
        renderer.fillRect(toWorld, Rect(x0, y0, w, b.width), b.color);
        renderer.fillRect(toWorld, Rect(x0, y0 + h - b.width, w, b.width), b.color);
        renderer.fillRect(toWorld, Rect(x0, y0, b.width, h), b.color);
        renderer.fillRect(toWorld, Rect(x0 + w - b.width, y0, b.width, h), b.color);
    }
}

}  // namespace eng
