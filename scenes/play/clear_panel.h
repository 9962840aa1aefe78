// The clear panel: the backing, the score plate with the level and three star slots, the earned stars, and
// the end, share and next buttons. Built one screen width to the right of its place, so showing it is one
// move by that width; its buttons' taps are the scene's to decide.
#pragma once
#include <array>
#include <functional>

#include "engine/base/types.h"

namespace eng {
class Label;
class Menu;
class MenuItem;
class Node;
class Sprite;
}  // namespace eng

namespace porcamo::play {

class ClearPanel {
public:
    struct Taps {
        std::function<void()> end;
        std::function<void()> share;
        std::function<void()> next;
    };

    // `bannerRoom`: the plate sits lower to leave the banner its room at the top.
    void build(eng::Node& scene, eng::Size visible, bool bannerRoom, int level, Taps taps);

    // Every node but the next button slides in after the clear picture has landed; the next button with
    // them when there is a next level.
    void slideIn(bool withNext);
    // The stars spin into their slots one after another, each with its sound.
    void spinStars(int stars);
    // The stars simply appear.
    void showStars(int stars);
    // Slides away to the right; `gone` runs once the backing is out, and the panel is back on its build
    // place, its stars hidden, when it has gone.
    void slideOut(std::function<void()> gone);
    void setLevel(int level);

    eng::Sprite* back() const { return back_; }
    eng::Sprite* plate() const { return plate_; }
    eng::Label* levelLabel() const { return level_; }
    eng::Sprite* starSlot(int k) const { return slots_[static_cast<std::size_t>(k)]; }
    eng::Sprite* starMark(int k) const { return marks_[static_cast<std::size_t>(k)]; }
    const std::array<eng::Sprite*, 3>& starMarks() const { return marks_; }
    eng::MenuItem* endItem() const { return endItem_; }
    eng::Menu* endMenu() const { return endMenu_; }
    eng::MenuItem* shareItem() const { return shareItem_; }
    eng::Menu* shareMenu() const { return shareMenu_; }
    eng::MenuItem* nextItem() const { return nextItem_; }
    eng::Menu* nextMenu() const { return nextMenu_; }

private:
    // Puts every node back on its place one screen width to the right.
    void reset();
    void spinStar(int index);

    eng::Node* scene_ = nullptr;
    eng::Size visible_;
    float plateY_ = 0;
    eng::Sprite* back_ = nullptr;
    eng::Sprite* plate_ = nullptr;
    eng::Label* level_ = nullptr;
    std::array<eng::Sprite*, 3> slots_{};
    std::array<eng::Sprite*, 3> marks_{};
    eng::MenuItem* endItem_ = nullptr;
    eng::MenuItem* shareItem_ = nullptr;
    eng::MenuItem* nextItem_ = nullptr;
    eng::Menu* endMenu_ = nullptr;
    eng::Menu* shareMenu_ = nullptr;
    eng::Menu* nextMenu_ = nullptr;
};

}  // namespace porcamo::play
