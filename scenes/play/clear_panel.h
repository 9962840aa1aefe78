// The clear panel: the backing, the score plate with the level and three star slots, the earned stars, and
// the end, share and next buttons. Built one screen width to the right of its place, so showing it is one
// move by that width; its buttons' taps are the scene's to decide.
#pragma once
#include <array>
#include <functional>

#include "engine/base/types.h"
#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"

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

    // What the panel is made of, for the scene's tests and the driver's dump.
    struct Nodes {
        eng::Sprite* back = nullptr;
        eng::Sprite* plate = nullptr;
        eng::Label* level = nullptr;
        std::array<eng::Sprite*, 3> slots{};
        std::array<eng::Sprite*, 3> marks{};  // the earned stars
        eng::MenuItem* endItem = nullptr;
        eng::MenuItem* shareItem = nullptr;
        eng::MenuItem* nextItem = nullptr;
        eng::Menu* endMenu = nullptr;
        eng::Menu* shareMenu = nullptr;
        eng::Menu* nextMenu = nullptr;
    };
    const Nodes& nodes() const { return nodes_; }

private:
    // Puts every node back on its place one screen width to the right.
    void reset();
    void spinStar(int index);

    eng::Node* scene_ = nullptr;
    eng::Size visible_;
    float plateY_ = 0;
    Nodes nodes_;
};

}  // namespace porcamo::play
