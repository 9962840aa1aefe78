// The how-to-play pages: four pictures over a dimming mask, paged with two arrows and closed with a button. The
// title and the play scene each hold one (as a base, so the members are the scene's own); each scene keeps its
// own button lock and decides what opening and closing store.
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
    using Tap = std::function<void(eng::Node* sender)>;
    struct Taps {
        Tap back;
        Tap next;
        Tap close;
    };

    // The page picture of page 1 … 4 in the player's help language ("back/Gamesetumei/" + index + page).
    static std::string helpPicture(int page);

    // Adds the hidden overlay to `layer`: the mask at z-order `z`, the page at z + 1, arrows, labels and close
    // at z + 2; the page centred between the margins.
    void buildHelpOverlay(eng::Node& layer, eng::Size visible, float bottomMargin, float topMargin, int z, Taps taps);
    // Page 1 zooms in over the mask; the arrows, labels and close button show only once it is in.
    void openHelpOverlay();
    // One page back (−1) or on (+1); false, with nothing changed, at page 1 or 4.
    bool turnHelpPage(int step);
    void hideHelpOverlay();
    bool helpOverlayBuilt() const { return helpMask != nullptr; }

    int helpPage = 0;
    eng::Sprite* helpMask = nullptr;
    eng::Sprite* helpImage = nullptr;
    eng::Menu* helpBackMenu = nullptr;
    eng::Menu* helpNextMenu = nullptr;
    eng::Menu* helpCloseMenu = nullptr;
    eng::Label* helpPageLabel = nullptr;
    eng::Label* helpTotalLabel = nullptr;

private:
    void setHelpControlsVisible(bool visible);
};
