// The how-to-play pages: four pictures over a dimming mask, paged with two arrows and closed with a button. The
// title and the play scene each hold one as a member; each scene decides when a tap on it may act and what
// closing it does beyond hiding it.
#pragma once
#include <functional>
#include <string>

#include "engine/base/types.h"

namespace eng {
class Label;
class Menu;
class Node;
class Sprite;
}  // namespace eng

class HelpOverlay {
public:
    struct Hooks {
        // Whether a tap on the arrows or the close button may act now (the scene's button lock).
        std::function<bool()> mayTap;
        // After the close button has hidden the overlay.
        std::function<void()> closed;
    };

    // The page picture of page 1 … 4 in the player's help language ("back/Gamesetumei/" + index + page).
    static std::string pagePicture(int page);

    // Where the page and the controls lie above the mask's z-order.
    static constexpr int kPageAbove = 1;
    static constexpr int kControlsAbove = 2;

    // Adds the hidden overlay to `layer`: the mask at z-order `z`, the page and the controls (arrows, labels,
    // close) above it; the page centred between the margins.
    void build(eng::Node& layer, eng::Size visible, float bottomMargin, float topMargin, int z, Hooks hooks);
    // Page 1 zooms in over the mask; the arrows, labels and close button show only once it is in. Until the
    // pages are hidden, the back key is the close button.
    void open();
    void hide();
    bool built() const { return mask_ != nullptr; }

    int page() const { return page_; }
    eng::Sprite* mask() const { return mask_; }
    eng::Sprite* image() const { return image_; }
    eng::Menu* backMenu() const { return backMenu_; }
    eng::Menu* nextMenu() const { return nextMenu_; }
    eng::Menu* closeMenu() const { return closeMenu_; }
    eng::Label* pageLabel() const { return pageLabel_; }

private:
    void openNow();

    // One page back (−1) or on (+1), with the button's sound; nothing at page 1 or 4.
    void turnPage(int step);
    void tapClose();
    void setControlsVisible(bool visible);

    Hooks hooks_;
    int page_ = 0;
    eng::Sprite* mask_ = nullptr;
    eng::Sprite* image_ = nullptr;
    eng::Menu* backMenu_ = nullptr;
    eng::Menu* nextMenu_ = nullptr;
    eng::Menu* closeMenu_ = nullptr;
    eng::Label* pageLabel_ = nullptr;
    eng::Label* totalLabel_ = nullptr;
};
